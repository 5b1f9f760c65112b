#include "KbmMapping.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace {

bool readInt(std::istringstream& in, int low, int high, int& value)
{
    int number = 0;
    if (!(in >> number) || number < low || number > high) return false;
    value = number;
    return true;
}

}  // namespace

bool readKbmFile(const std::string& path, KbmMapping& map, int stepCount)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    return readKbmStream(file, map, stepCount);
}

bool readKbmStream(std::istream& file, KbmMapping& map, int stepCount)
{
    stepCount = std::max(stepCount, 1);
    map.mapping.clear();

    enum Field { kMapSize, kFirst, kLast, kMiddle, kReference, kFrequency, kOctave, kEntries };
    int field = kMapSize;
    std::string line;
    while (std::getline(file, line)) {
        // CR LF files: the CR belongs to the line end.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        std::istringstream in(line);
        char first = 0;
        if (!(in >> first)) return false;
        if (first == '!') continue;
        in.unget();
        switch (field) {
            case kMapSize:
                if (!readInt(in, 0, 128, map.mapSize)) return false;
                if (map.mapSize == 0) {
                    // Linear: one key per step, as many as one cycle of 128 keys holds.
                    map.mapSize = std::min(stepCount, 128);
                    map.formalOctaveDegree = stepCount;
                    for (int i = 0; i < map.mapSize; ++i) map.mapping.push_back(i);
                }
                break;
            case kFirst:
                if (!readInt(in, 0, 127, map.firstNote)) return false;
                break;
            case kLast:
                if (!readInt(in, 0, 127, map.lastNote)) return false;
                break;
            case kMiddle:
                if (!readInt(in, 0, 127, map.middleNote)) return false;
                break;
            case kReference:
                if (!readInt(in, 0, 127, map.referenceNote)) return false;
                break;
            case kFrequency: {
                double frequency = 0.0;
                if (!(in >> frequency) || !std::isfinite(frequency) || !(frequency > 0.0)) return false;
                map.referenceFrequency = frequency;
                break;
            }
            case kOctave:
                if (!readInt(in, 0, 2147483647, map.formalOctaveDegree)) return false;
                break;
            default:
                if (static_cast<int>(map.mapping.size()) < map.mapSize) {
                    int entry = -1;
                    if (first != 'x' && first != 'X' && !readInt(in, 0, 127, entry)) return false;
                    map.mapping.push_back(entry);
                }
                continue;
        }
        ++field;
    }
    if (field < kEntries) return false;
    map.mapping.resize(std::max<size_t>(map.mapping.size(), 128), -1);

    // Move the reference note down onto the nearest mapped key.
    const int size = map.mapSize;
    const auto mapped = [&](int key) {
        const int position = ((key - map.middleNote) % size + size) % size;
        return map.mapping[static_cast<size_t>(position)] != -1;
    };
    int key = map.referenceNote;
    bool restarted = false;
    while (!mapped(key)) {
        --key;
        if (key < 0) {
            if (restarted) return false;
            restarted = true;
            key = size - 1;
        }
    }
    map.referenceNote = key;
    return true;
}
