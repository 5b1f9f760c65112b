#pragma once
// A keyboard map read on its own from a Scala .kbm file, to apply to a
// scale with a given number of steps per period.
#include <iosfwd>
#include <string>
#include <vector>

struct KbmMapping {
    int mapSize = 0;
    int middleNote = 0;
    int referenceNote = 0;
    double referenceFrequency = 0.0;
    int formalOctaveDegree = 0;
    int firstNote = 0;
    int lastNote = 0;
    // Scale degree per map position, -1 = key not mapped; 128 entries after a read.
    std::vector<int> mapping;
};

// Strict reader: any value outside its range, a whitespace-only line or a
// file ending before the seven header values makes it return false. On
// success the reference note lies on a mapped key. stepCount is the
// number of steps per period of the scale the map is for.
bool readKbmFile(const std::string& path, KbmMapping& map, int stepCount);
// The same from text already open (tests, drag and drop data).
bool readKbmStream(std::istream& in, KbmMapping& map, int stepCount);
