/*
 * Names the section and key indices of the tuning format, and gives a single scale its reset, an
 * equal-tempered table, the reading and printing of its MIDI channel list and a key-to-note
 * lookup. Reset clears the descriptive fields and channels, sets the table to twelve-tone equal
 * temperament with note 69 at 440 Hz, and sets an identity keyboard map with no loop.
 */
#include "TUN_Scale.h"

#include "TUN_StringParser.h"
#include "TUN_StringTools.h"

#include <cmath>

namespace TUN {

// Where the format's author describes the format: written into every file
// header so that a reader of the file can find how to read it.
const char* const kFormatSpecsAddress = "http://www.mark-henning.de/eternity/tuningspecs.html";

const char* SectionName(int section)
{
    static const char* const names[kSectionCount] = {
        "",         "Scale Begin",  "Scale End",         "Info",    "Editor Specifics",
        "Tuning",   "Exact Tuning", "Functional Tuning", "Mapping", "Assignment",
        "_DataSet_"};
    // An index outside the table gives the empty name, the same as index 0.
    return section >= 0 && section < kSectionCount ? names[section] : "";
}

const char* KeyName(int key)
{
    static const char* const names[kKeyCount] = {
        "",         "Format",    "FormatVersion", "FormatSpecs", "Name",         "ID",          "Filename",
        "Author",   "Location",  "Contact",       "Date",        "Editor",       "EditorSpecs", "Description",
        "Keyword",  "History",   "Geography",     "Instrument",  "Composition",  "Comments",    "Note",
        "BaseFreq", "InitEqual", "LoopSize",      "Keyboard",    "MIDIChannels", "AllData"};
    return key >= 0 && key < kKeyCount ? names[key] : "";
}

void CSingleScale::Reset()
{
    name.clear();
    id.clear();
    filename.clear();
    author.clear();
    location.clear();
    contact.clear();
    editor.clear();
    editorSpecs.clear();
    description.clear();
    keywords.clear();
    history.clear();
    geography.clear();
    instrument.clear();
    compositions.clear();
    comments.clear();
    format.clear();
    formatSpecs.clear();
    formatVersion = 0;
    channels.clear();
    date.clear();
    InitEqual(69, 440.0);
    for (long i = 0; i < 128; ++i) keyboardMapping[i] = i;
    loopSize = 0;
}

void CSingleScale::InitEqual(long note, double frequency)
{
    baseNote = note;
    baseFrequency = frequency;
    for (int i = 0; i < 128; ++i)
        frequencies[i] = frequency * std::pow(2.0, (static_cast<double>(i) - static_cast<double>(note)) / 12.0);
    formulas.clear();
}

bool CSingleScale::ReadChannelList(const std::string& text)
{
    channels.clear();
    // A bad piece stops the read, and the ranges before it stay in channels.
    for (const std::string& piece : Split(text, ',', true, true)) {
        CMIDIChannelRange range;
        if (!range.Parse(piece))
            return err.SetError("Error in MIDI channel range: syntax error or values exceed the range 1-65535!",
                                lineNumber);
        channels.push_back(range);
    }
    return true;
}

std::string CSingleScale::ChannelListText() const
{
    std::string text;
    for (const CMIDIChannelRange& range : channels) {
        // Ranges are joined by bare commas with no spaces.
        if (!text.empty()) text += ",";
        text += range.ToText();
    }
    return text;
}

long CSingleScale::MappedNote(long key) const
{
    // Entries far outside 0..127 end up clamped anyway; bounding them first
    // keeps the sum free of overflow.
    const auto bounded = [](long entry) { return entry < -256 ? -256 : (entry > 256 ? 256 : entry); };
    long note;
    if (loopSize >= 1) {
        // Example: with loopSize 12, key 25 gives r 1 and note mapping[1] + 24. key must lie in
        // 0..127, because without a loop it indexes keyboardMapping directly.
        const long r = key % loopSize;
        note = bounded(keyboardMapping[r]) + (key - r);
    } else {
        note = bounded(keyboardMapping[key]);
    }
    // The result is clamped to the keyboard range 0..127.
    return note < 0 ? 0 : (note > 127 ? 127 : note);
}

}  // namespace TUN
