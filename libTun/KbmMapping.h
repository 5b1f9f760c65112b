#pragma once
// A keyboard map read on its own from a Scala .kbm file, to apply to a
// scale with a given number of steps per period.
#include <cstddef>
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

// A real map is a few hundred bytes; a file larger than this is refused
// unread, so that a large file (or a device) named .kbm takes no memory.
inline constexpr size_t kMaxKbmFileBytes = 64 * 1024;

// Strict reader: the file must be a regular file of at most kMaxKbmFileBytes;
// any value outside its range, a whitespace-only line, a
// file ending before the seven header values or a map without any mapped key
// makes it return false. A reference note on an unmapped key moves down to
// the nearest mapped key (from below key 0 on from the top of the map's
// first cycle). Numbers are read the same under every locale. stepCount is
// the number of steps per period of the scale the map is for; a linear map
// (size 0) of more than 128 steps maps the keys below the middle note to the
// last steps of the scale, one period down.
bool readKbmFile(const std::string& path, KbmMapping& map, int stepCount);
// The same from text already open (tests, drag and drop data).
bool readKbmStream(std::istream& in, KbmMapping& map, int stepCount);
