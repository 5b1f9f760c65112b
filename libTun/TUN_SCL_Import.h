#pragma once
// Reader of Scala scale files (.scl) and of their keyboard maps (.kbm) for
// the tuning-file import. In a keyboard map a value outside its range is
// brought into it (map size, notes 0..127, a map size of 128 kept; reference
// frequency 0.001..100000; formal octave and entries 0..2047), a line that
// starts with no number reads as 0, entries the file leaves out are unmapped
// keys, and a map is refused whole with an error only for a header that ends
// early, a reference frequency of "nan", a first note not below the last one
// or data after the entries.
#include "TUN_Error.h"

#include <string>

namespace TUN {

class CStringParser;

class CSCL_Import : public CErrBase {
public:
    static constexpr long kMaxNotes = 2047;

    CSCL_Import();
    ~CSCL_Import() override = default;

    bool ReadSCLFile(const std::string& path);
    bool ReadSCL(CStringParser& parser);
    // Uses the note count of a preceding .scl read for a linear map. Mapping
    // entries are scale degrees 0..2047; unused ones are -1.
    bool ReadKBM(CStringParser& parser);
    // The map of a scale without a .kbm: the default middle note, reference
    // note and frequency, and one key per pitch (as a linear map).
    void UseDefaultKeyboardMap();
    // The map of a scale whose .kbm was refused: the middle note, reference
    // note and frequency read before the refusal (the defaults for those not
    // read), and one key per pitch.
    void FallBackToLinearMap();

    std::string description;
    std::string keyboardMapName;
    long lineNumber = 0;
    long noteCount = 128;
    // Entry 0 is 1/1; entries 1..noteCount are the pitch lines in file order
    // (entries above them are undefined).
    double numerators[kMaxNotes + 1];
    double denominators[kMaxNotes + 1];

    long mapSize = 12;
    long firstNote = 0;
    long lastNote = 127;
    long middleNote = 60;
    long referenceNote = 60;
    double referenceFrequency = 261.6255653005986;
    long formalOctaveDegree = 12;
    long mapping[128];

private:
    void ResetKeyboardMap();
    void MapLinearly();
    bool ReadPitch(const std::string& line, long index);
};

}  // namespace TUN
