#pragma once
// In-memory model of one AnaMark tuning map (.tun): the format declaration,
// the [Info] texts, the MIDI channel assignment, the keyboard mapping, the
// functional-tuning formulas and the frequencies of the 128 MIDI notes.
#include "TUN_Error.h"
#include "TUN_Formula.h"
#include "TUN_MIDIChannelRange.h"

#include <ostream>
#include <string>
#include <vector>

namespace TUN {

class CStringParser;

// Frequency of MIDI note 0 in 12-tone equal temperament with A4 = 440 Hz.
constexpr double kNote0Frequency = 8.175798915643707;
// 1200 / ln 2: turns the natural logarithm of a ratio into cents.
constexpr double kCentsPerNeper = 1731.2340490667561;

// The FormatSpecs value of files we write and of old-style files read.
extern const char* const kFormatSpecsAddress;

enum Section : int {
    kSectionNone = 0,
    kSectionScaleBegin,
    kSectionScaleEnd,
    kSectionInfo,
    kSectionEditorSpecifics,
    kSectionTuning,
    kSectionExactTuning,
    kSectionFunctionalTuning,
    kSectionMapping,
    kSectionAssignment,
    kSectionDataSet,
    kSectionCount
};

enum Key : int {
    kKeyNone = 0,
    kKeyFormat,
    kKeyFormatVersion,
    kKeyFormatSpecs,
    kKeyName,
    kKeyID,
    kKeyFilename,
    kKeyAuthor,
    kKeyLocation,
    kKeyContact,
    kKeyDate,
    kKeyEditor,
    kKeyEditorSpecs,
    kKeyDescription,
    kKeyKeyword,
    kKeyHistory,
    kKeyGeography,
    kKeyInstrument,
    kKeyComposition,
    kKeyComments,
    kKeyNote,
    kKeyBaseFreq,
    kKeyInitEqual,
    kKeyLoopSize,
    kKeyKeyboard,
    kKeyMIDIChannels,
    kKeyAllData,
    kKeyCount
};

const char* SectionName(int section);
const char* KeyName(int key);

class CSingleScale : public CErrBase {
public:
    CSingleScale() { Reset(); }
    ~CSingleScale() override = default;

    void Reset();
    // Equal temperament around baseNote = baseFrequency; drops the formulas.
    void InitEqual(long baseNote, double baseFrequency);
    bool ReadChannelList(const std::string& text);
    std::string ChannelListText() const;

    // 1 when a tuning was read, 0 when the file did not open or holds no
    // scale data set, -1 on an error; the reason is in err.
    long ReadFile(const std::string& path);
    long Read(CStringParser& parser);

    // Writes the sections of every format generation from lowestVersion to
    // highestVersion (0, 100, 200). False only for an empty version range.
    bool Write(std::ostream& out, long lowestVersion = 0, long highestVersion = 200);

    // The note that key i sounds through the keyboard mapping, in 0..127.
    long MappedNote(long key) const;

    int highestTuningSection = kSectionNone;

    std::string name, id, filename, author, location, contact, editor, editorSpecs, description;
    std::vector<std::string> keywords;
    std::string history, geography, instrument;
    std::vector<std::string> compositions;
    std::string comments;

    long lineNumber = 0;

    std::string format, formatSpecs;
    long formatVersion = 0;

    std::vector<CMIDIChannelRange> channels;

    std::string date;

    long baseNote = 69;
    double baseFrequency = 440.0;

    double frequencies[128] = {};

    std::vector<TuningFormula> formulas;

    long keyboardMapping[128] = {};
    long loopSize = 0;
};

}  // namespace TUN
