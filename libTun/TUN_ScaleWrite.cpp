// Writing AnaMark tuning maps. One file can carry the sections of several
// format generations so that older readers find a table they understand.
#include "TUN_Number.h"
#include "TUN_Scale.h"
#include "TUN_StringTools.h"

#include <algorithm>
#include <cmath>

namespace TUN {

namespace {

// Formats the lines of a tuning file onto the stream; every key line has the shape "Name[ index] =
// value".
class TunWriter {
public:
    explicit TunWriter(std::ostream& stream) : out(stream) {}

    void line(const std::string& text = std::string()) { out << text << '\n'; }
    void blankLines() { out << "\n\n"; }
    void comments(std::initializer_list<const char*> texts)
    {
        for (const char* text : texts) line(text);
    }
    void section(int section) { line(std::string("[") + SectionName(section) + "]"); }

    // A note of -1, the default, means no index; the Note key with 69 becomes the Note name
    // followed by " 69".
    static std::string keyText(int key, long note)
    {
        std::string text = KeyName(key);
        if (note >= 0) text.append(" ").append(LongToText(note));
        return text;
    }
    void stringKey(int key, const std::string& value, long note = -1)
    {
        // Empty strings produce no line at all, so unset info fields and empty formula texts leave
        // nothing in the file.
        if (!value.empty()) line(keyText(key, note) + " = \"" + Escape(value) + "\"");
    }
    void integerKey(int key, long value, long note = -1) { line(keyText(key, note) + " = " + LongToText(value)); }
    void floatKey(int key, double value, long note = -1) { line(keyText(key, note) + " = " + fixed17(value)); }

    // Fixed notation with 17 decimals; magnitudes below 1e-8 are written as 0.
    static std::string fixed17(double value)
    {
        // This also turns -0.0 into 0.0, so rounding residue around zero prints as a plain 0.
        if (std::fabs(value) < 1e-8) value = 0.0;
        return FixedText(value, 17);
    }

    std::ostream& out;
};

// Whole cents relative to note 0 of 12-TET, kept within a range a long holds.
long quantizedCents(double frequency)
{
    // Rounds to the nearest cent: 440 Hz lies 5.75 octaves above note 0, giving 6900 cents. A zero
    // or negative frequency gives -inf or NaN and is written as 0; the clamp keeps the cast to
    // long in range.
    const double cents = std::floor(std::log(frequency / kNote0Frequency) * kCentsPerNeper + 0.5);
    if (!std::isfinite(cents)) return 0;
    return static_cast<long>(std::clamp(cents, -1e12, 1e12));
}

}  // namespace

bool CSingleScale::Write(std::ostream& out, long lowestVersion, long highestVersion)
{
    // Versions are clamped to 0..200, so a range of 50..150 selects only version 1, and 250..300
    // becomes 250..200 and is refused.
    const long lo = std::max(lowestVersion, 0L);
    const long hi = std::min(highestVersion, 200L);
    if (lo > hi) {
        err.SetError("Error in version settings - file not written.", -1);
        return false;
    }
    const bool version2 = lo <= 200 && hi >= 200;
    const bool version1 = lo <= 100 && hi >= 100;
    const bool version0 = lo <= 0 && hi >= 0;
    // Versions 1 and 2 share the framed layout; a version-0-only file is the bare [Tuning] table.
    const bool frame = version1 || version2;
    TunWriter w(out);
    const std::string specs = kFormatSpecsAddress;

    if (frame) {
        w.comments({";", "; This is an AnaMark tuning map file V2.00"});
        if (!version2) w.line("; written in V1.00 compatibility mode");
        w.comments({";", "; Written by the Orvix tuning-file library", ";", "; Specifications and free source code see:"});
        w.line(";         " + specs);
        w.line(";");
        w.blankLines();
        w.comments({";", "; Begin of tuning file and format declaration", ";"});
        w.section(kSectionScaleBegin);
        w.stringKey(kKeyFormat, "AnaMark-TUN");
        // The declaration always names version 200, even in compatibility mode.
        w.integerKey(kKeyFormatVersion, 200);
        w.stringKey(kKeyFormatSpecs, specs);
        w.blankLines();
    }

    // The channel assignment exists only in version 2 and is left out when no channel ranges are
    // set.
    if (version2 && !channels.empty()) {
        w.comments({";", "; Assignment of scale dataset",
                    "; Note: This might be ignored, if this is not part of a MSF-File!",
                    "; See the documentation of the software you use for details.", ";"});
        w.section(kSectionAssignment);
        w.stringKey(kKeyMIDIChannels, ChannelListText());
        w.blankLines();
    }

    if (frame) {
        w.comments({";", "; Scale informations", ";"});
        w.section(kSectionInfo);
        w.stringKey(kKeyName, name);
        w.stringKey(kKeyID, id);
        w.stringKey(kKeyFilename, filename);
        w.stringKey(kKeyAuthor, author);
        w.stringKey(kKeyLocation, location);
        w.stringKey(kKeyContact, contact);
        w.stringKey(kKeyDate, date);
        w.stringKey(kKeyEditor, editor);
        w.stringKey(kKeyEditorSpecs, editorSpecs);
        w.stringKey(kKeyDescription, description);
        for (const std::string& keyword : keywords) w.stringKey(kKeyKeyword, keyword);
        w.stringKey(kKeyHistory, history);
        w.stringKey(kKeyGeography, geography);
        w.stringKey(kKeyInstrument, instrument);
        for (const std::string& composition : compositions) w.stringKey(kKeyComposition, composition);
        w.stringKey(kKeyComments, comments);
        w.blankLines();
    }

    if (version2) {
        w.comments({";", "; Version 2:", "; Functional tunings", ";"});
        w.section(kSectionFunctionalTuning);
        // The base pair comes first, then every formula as a quoted text under the note it
        // targets.
        w.line(std::string(KeyName(kKeyInitEqual)) + " = (" + LongToText(baseNote) + ", " +
               FixedText(baseFrequency, 17) + ")");
        for (const TuningFormula& formula : formulas) w.stringKey(kKeyNote, formula.ToText(), formula.target);
        w.blankLines();
    }

    if (version1) {
        // The frequency of note 0 in equal temperament around the base; with note 69 at 440 Hz it
        // is 8.1758 Hz.
        const double f0 = baseFrequency * std::pow(2.0, -static_cast<double>(baseNote) / 12.0);
        w.comments({";", "; Version 1:", "; AnaMark-specific section with exact tunings", ";"});
        w.section(kSectionExactTuning);
        for (long i = 0; i < 128; ++i)
            w.floatKey(kKeyNote, std::log(frequencies[MappedNote(i)] / f0) * kCentsPerNeper, i);
        w.blankLines();
    }

    if (version0) {
        w.comments({";", "; Version 0:", "; VAZ-section with quantized tunings", ";"});
        w.section(kSectionTuning);
        for (long i = 0; i < 128; ++i) w.integerKey(kKeyNote, quantizedCents(frequencies[MappedNote(i)]), i);
        w.blankLines();
    }

    if (version2) {
        // A loop size of 1..127 limits the mapping to that many keys; any other value covers all
        // 128.
        const long count = (loopSize >= 1 && loopSize <= 127) ? loopSize : 128;
        bool identity = true;
        for (long i = 0; i < count; ++i) identity = identity && keyboardMapping[i] == i;
        if (!identity) {
            w.comments({";", "; Keyboard mapping: Keyboard note number -> scale note number", ";"});
            w.section(kSectionMapping);
            w.integerKey(kKeyLoopSize, loopSize);
            for (long i = 0; i < count; ++i)
                if (keyboardMapping[i] != i) w.integerKey(kKeyKeyboard, keyboardMapping[i], i);
            w.blankLines();
        }
    } else if (version1) {
        w.comments({";", "; In V1.00 compatibility mode, there is no explicit keyboard mapping",
                    "; The order of frequencies above includes keyboard mapping settings.", ";"});
        w.blankLines();
    }

    if (frame) {
        w.comments({";", "; End of tuning file", ";"});
        w.section(kSectionScaleEnd);
        w.blankLines();
    }
    out.flush();
    // Reports success only when err holds no error text, which includes any error left by an
    // earlier call.
    return err.GetError().empty();
}

}  // namespace TUN
