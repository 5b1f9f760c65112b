#include "KbmMapping.h"

#include "TUN_Number.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <istream>
#include <sstream>
#include <utility>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A whole number at the start of text within low..high; text after it is ignored.
bool readInt(const char* text, long low, long high, int& value)
{
    long number = 0;
    if (TUN::ParseLong(text, number) == text || number < low || number > high) return false;
    value = static_cast<int>(number);
    return true;
}

}  // namespace

bool readKbmFile(const std::string& path, KbmMapping& map, int stepCount)
{
    // Opened without waiting and checked as opened: only a regular file is
    // read (a pipe of that name would wait for a writer).
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return false;
    struct stat info {};
    std::string whole;
    bool read = ::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) && size_t(info.st_size) <= kMaxKbmFileBytes;
    // Read to its end, then checked again: the file may have grown since.
    char block[4096];
    while (read) {
        const ssize_t count = ::read(descriptor, block, sizeof block);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) {
            read = count == 0;
            break;
        }
        whole.append(block, size_t(count));
        read = whole.size() <= kMaxKbmFileBytes;
    }
    ::close(descriptor);
    if (!read) return false;
    std::istringstream text(std::move(whole));
    return readKbmStream(text, map, stepCount);
}

bool readKbmStream(std::istream& file, KbmMapping& map, int stepCount)
{
    stepCount = std::max(stepCount, 1);
    map.mapping.clear();

    enum Field { kMapSize, kFirst, kLast, kMiddle, kReference, kFrequency, kOctave, kEntries };
    int field = kMapSize;
    bool linear = false;
    std::string line;
    while (std::getline(file, line)) {
        // CR LF files: the CR belongs to the line end.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        const char* text = line.c_str();
        while (std::isspace(static_cast<unsigned char>(*text))) ++text;
        if (*text == '\0') return false;
        if (*text == '!') continue;
        switch (field) {
            case kMapSize:
                if (!readInt(text, 0, 128, map.mapSize)) return false;
                if (map.mapSize == 0) {
                    // Linear: one key per step, as many as one cycle of 128 keys holds.
                    linear = true;
                    map.mapSize = std::min(stepCount, 128);
                    map.formalOctaveDegree = stepCount;
                }
                break;
            case kFirst:
                if (!readInt(text, 0, 127, map.firstNote)) return false;
                break;
            case kLast:
                if (!readInt(text, 0, 127, map.lastNote)) return false;
                break;
            case kMiddle:
                if (!readInt(text, 0, 127, map.middleNote)) return false;
                break;
            case kReference:
                if (!readInt(text, 0, 127, map.referenceNote)) return false;
                break;
            case kFrequency: {
                double frequency = 0.0;
                if (TUN::ParseDouble(text, frequency) == text || !std::isfinite(frequency) || !(frequency > 0.0))
                    return false;
                map.referenceFrequency = frequency;
                break;
            }
            case kOctave:
                if (!readInt(text, 0, 2147483647, map.formalOctaveDegree)) return false;
                break;
            default:
                if (!linear && static_cast<int>(map.mapping.size()) < map.mapSize) {
                    int entry = -1;
                    if (*text != 'x' && *text != 'X' && !readInt(text, 0, 127, entry)) return false;
                    map.mapping.push_back(entry);
                }
                continue;
        }
        ++field;
    }
    if (field < kEntries) return false;
    if (linear) {
        // A scale of more than 128 steps fills the keyboard; the keys below the
        // middle note count down through the whole scale, not through 128 steps.
        for (int i = 0; i < map.mapSize; ++i)
            map.mapping.push_back(stepCount > 128 && i >= 128 - map.middleNote ? i + stepCount - 128 : i);
    }
    map.mapping.resize(std::max<size_t>(map.mapping.size(), 128), -1);

    // A reference note on an unmapped key moves down to the nearest mapped
    // key, which takes the reference frequency; below key 0 the search goes
    // on once from the top of the map's first cycle. Only a map without any
    // mapped key is refused.
    const int size = map.mapSize;
    const auto mapped = [&](int key) {
        return map.mapping[static_cast<size_t>(((key - map.middleNote) % size + size) % size)] != -1;
    };
    bool restarted = false;
    for (int key = map.referenceNote; !mapped(key); map.referenceNote = key) {
        if (--key < 0) {
            if (restarted) return false;
            restarted = true;
            key = size - 1;
        }
    }
    return true;
}
