// Reading AnaMark tuning maps of all three generations: [Tuning] (whole
// cents), [Exact Tuning] (fractional cents and a base frequency) and
// [Functional Tuning] (formulas), framed by [Scale Begin] / [Scale End].
#include "TUN_Number.h"
#include "TUN_Scale.h"
#include "TUN_StringParser.h"
#include "TUN_StringTools.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

namespace TUN {

namespace {

// A file keeps one object per keyword, composition and formula line, each
// several times the size of its line: more lines than any tuning needs (a
// formula for each note, redefined many times over) are refused rather than
// kept, so that a file of millions takes no more memory than itself.
constexpr size_t kMaxKeptLines = 4096;
// The message is built once, at static initialisation, with the limit's number spelled out in it.
const std::string kTooManyLines =
    "More than " + std::to_string(kMaxKeptLines) + " keywords, compositions and formulas: too many for a tuning.";

// What one read keeps besides the scale itself.
struct ReadState {
    // Whole cents over note 0 for each note, as [Tuning] gives them; Read fills it with 100 cents
    // per note, so notes that a file leaves out stay equal tempered.
    long quantized[128];
    // Fractional cents per note from [Exact Tuning], relative to exactBaseFrequency, filled with
    // the same equal-tempered defaults.
    double exact[128];
    // Highest note index that an [Exact Tuning] line named; -1 while none has been read, which
    // turns off the periodic extension after the loop.
    long highestExactNote = -1;
    // The frequency that 0 cents in [Exact Tuning] stands for; it stays at 12-TET note 0 unless a
    // BaseFreq line replaces it.
    double exactBaseFrequency = kNote0Frequency;
    int section = kSectionNone;
    // Set by any section header, not only [Scale Begin]; it tells a headerless old-style file from
    // a text holding no sections at all.
    bool headerSeen = false;
    bool scaleEndSeen = false;
};

// True only when all 128 entries are finite and above zero; NaN fails both the isfinite test and
// the comparison.
bool allFinitePositive(const double f[128])
{
    return std::all_of(f, f + 128, [](double v) { return std::isfinite(v) && v > 0.0; });
}

// Accepts only a value that both opens and closes with a double quote; the text between them is
// unescaped, so "a\"b" yields a"b. A lone quote is refused by the size test.
bool readString(const std::string& value, std::string& out)
{
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') return false;
    out = Unescape(value.substr(1, value.size() - 2));
    return true;
}

// The whole trimmed value must be a number: "12" passes, while "12x" and an empty value fail, and
// out is left untouched on failure.
bool readInteger(const std::string& value, long& out)
{
    const char* start = value.c_str();
    long number = 0;
    const char* end = ParseLong(start, number);
    if (end == start || *end != '\0') return false;
    out = number;
    return true;
}

bool readFloat(const std::string& value, double& out)
{
    const char* start = value.c_str();
    double number = 0.0;
    const char* end = ParseDouble(start, number);
    // "nan", "inf" and overflow are no usable tuning values.
    if (end == start || *end != '\0' || !std::isfinite(number)) return false;
    out = number;
    return true;
}

// Lower-cased names of a table, made once.
template <int Count>
struct LowerNames {
    // Filled once through the function-local statics below, so each lookup compares against ready
    // lower-cased names instead of lowering every name on every line.
    explicit LowerNames(const char* (*nameOf)(int))
    {
        for (int i = 0; i < Count; ++i) {
            names[i] = nameOf(i);
            ToLower(names[i]);
        }
    }
    std::string names[Count];
};

const LowerNames<kSectionCount>& lowerSectionNames()
{
    static const LowerNames<kSectionCount> table(SectionName);
    return table;
}

const LowerNames<kKeyCount>& lowerKeyNames()
{
    static const LowerNames<kKeyCount> table(KeyName);
    return table;
}

// Case and surrounding blanks are ignored, so a header in any case, with spaces inside its
// brackets, still matches. Index 0 is never matched; an unknown name gives kSectionNone, and the
// caller then skips that section's lines.
int findSection(std::string inside)
{
    inside = Trim(inside);
    ToLower(inside);
    for (int section = 1; section < kSectionCount; ++section)
        if (inside == lowerSectionNames().names[section]) return section;
    return kSectionNone;
}

// Version 200 and above allows kSectionScaleBegin through kSectionAssignment but not
// kSectionDataSet; 100 to 199 allows only the two cent tables; below 100, nothing. kSectionNone
// always passes, so unknown headers are skipped rather than refused.
bool sectionAllowed(int section, long version)
{
    if (section == kSectionNone) return true;
    if (version >= 200) return section >= kSectionScaleBegin && section <= kSectionAssignment;
    if (version >= 100) return section == kSectionTuning || section == kSectionExactTuning;
    return false;
}

// The key of a lower-cased key text; Note and Keyboard carry a note index.
int findKey(const std::string& key, long& noteIndex)
{
    // A key text equal to an indexed name but without a number gives kKeyNone and is ignored. For
    // an indexed key, the text after the name is parsed as the index; a number outside 0..127
    // falls through unrecognised, which keeps every returned note index a valid subscript of the
    // 128-entry tables.
    for (int k = 1; k < kKeyCount; ++k) {
        const std::string& name = lowerKeyNames().names[k];
        const bool indexed = k == kKeyNote || k == kKeyKeyboard;
        if (key == name) {
            if (indexed) return kKeyNone;
            return k;
        }
        if (indexed && key.size() > name.size() && key.compare(0, name.size(), name) == 0) {
            long n = 0;
            ParseLong(key.c_str() + name.size(), n);
            if (n >= 0 && n <= 127) {
                noteIndex = n;
                return k;
            }
        }
    }
    return kKeyNone;
}

// Only the shape YYYY-MM-DD is checked: ten characters, dashes at positions 4 and 7, and digits
// everywhere else; the month and day values are not looked at.
bool isDate(const std::string& text)
{
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    return true;
}

const char* const kStringExpected = "Value type mismatch. String expected!";
const char* const kIntegerExpected = "Value type mismatch. Integer expected!";
const char* const kFloatExpected = "Value type mismatch. Float expected!";
const char* const kOutOfRange = "Value out of range.";

}  // namespace

// A file that cannot be opened counts as no data (0), not as an error (-1), while err still
// records the reason.
long CSingleScale::ReadFile(const std::string& path)
{
    CStringParser parser(path);
    if (!parser.IsOpen()) {
        err.SetError("Error opening the file.", -1);
        return 0;
    }
    return Read(parser);
}

long CSingleScale::Read(CStringParser& parser)
{
    // Starts at none, so the first tuning section in the file is always taken.
    highestTuningSection = kSectionNone;
    Reset();
    lineNumber = 0;
    ReadState state;
    // 100 cents per index are the 12-TET defaults: note 69 gets 6900 cents, which at note 0's
    // frequency is 440 Hz.
    for (int i = 0; i < 128; ++i) {
        state.quantized[i] = 100L * i;
        state.exact[i] = 100.0 * i;
    }

    // Records the message with the current line number and gives -1, so every "return fail(...)"
    // ends Read with an error.
    const auto fail = [&](const std::string& message) {
        err.SetError(message, lineNumber);
        return -1L;
    };

    // True once the three kept lists together hold kMaxKeptLines entries; it is checked before
    // each push, so their sum never exceeds the limit.
    const auto fullyKept = [&] { return keywords.size() + compositions.size() + formulas.size() >= kMaxKeptLines; };

    // Reads the value of a key the current section knows; returns 1 to go on.
    const auto readValue = [&](int key, long note, const std::string& value) -> long {
        std::string text;
        long integer = 0;
        double number = 0.0;
        // The current section decides how a key is read; a key that the section does not use is
        // accepted and ignored by returning 1.
        switch (state.section) {
            case kSectionScaleBegin:
                if (key == kKeyFormat) {
                    if (!readString(value, format)) return fail(kStringExpected);
                    // Only this format name is accepted; FormatVersion is stored as written and
                    // later decides which sections are allowed.
                    if (format != "AnaMark-TUN") return fail("Format not supported.");
                } else if (key == kKeyFormatVersion) {
                    if (!readInteger(value, formatVersion)) return fail(kIntegerExpected);
                } else if (key == kKeyFormatSpecs) {
                    if (!readString(value, formatSpecs)) return fail(kStringExpected);
                }
                return 1;

            case kSectionInfo: {
                std::string* field = nullptr;
                switch (key) {
                    case kKeyName: field = &name; break;
                    case kKeyID: field = &id; break;
                    case kKeyFilename: field = &filename; break;
                    case kKeyAuthor: field = &author; break;
                    case kKeyLocation: field = &location; break;
                    case kKeyContact: field = &contact; break;
                    case kKeyEditor: field = &editor; break;
                    case kKeyEditorSpecs: field = &editorSpecs; break;
                    case kKeyDescription: field = &description; break;
                    case kKeyHistory: field = &history; break;
                    case kKeyGeography: field = &geography; break;
                    case kKeyInstrument: field = &instrument; break;
                    case kKeyComments: field = &comments; break;
                    case kKeyDate:
                    case kKeyKeyword:
                    case kKeyComposition: break;
                    // Keys that are not info texts are ignored in this section.
                    default: return 1;
                }
                if (!readString(value, text)) return fail(kStringExpected);
                // Empty keyword and composition texts are dropped without counting, so only
                // entries that would really be kept can hit the limit; the date is a single value
                // and never counts.
                if (!field && key != kKeyDate && !text.empty() && fullyKept()) return fail(kTooManyLines);
                if (field) {
                    *field = text;
                } else if (key == kKeyDate) {
                    date = text;
                    // The date is stored before its shape is checked, so a failed read still holds
                    // the refused text.
                    if (!isDate(date)) return fail("Date format mismatch. YYYY-MM-DD expected!");
                } else if (key == kKeyKeyword) {
                    if (!text.empty()) keywords.push_back(text);
                } else if (!text.empty()) {
                    // Exactly four bars, that is five fields, are required;
                    // "Band|Album|Title|Year|" passes even with an empty last field.
                    if (std::count(text.begin(), text.end(), '|') != 4)
                        return fail(
                            "Composition format mismatch. \"Musician or Band|Album|Title|Year|Misc\" expected!");
                    compositions.push_back(text);
                }
                return 1;
            }

            case kSectionTuning:
                if (key == kKeyNote) {
                    if (!readInteger(value, integer)) return fail(kIntegerExpected);
                    // note comes from findKey and is always in 0..127 here.
                    state.quantized[note] = integer;
                }
                return 1;

            case kSectionExactTuning:
                if (key == kKeyNote) {
                    if (!readFloat(value, number)) return fail(kFloatExpected);
                    state.exact[note] = number;
                    // Tracks the highest note given, wherever it appears in the section, as the
                    // period for the extension after the loop.
                    state.highestExactNote = std::max(state.highestExactNote, note);
                } else if (key == kKeyBaseFreq) {
                    if (!readFloat(value, number)) return fail(kFloatExpected);
                    // Written as !(number > 0.0) so that zero and negative frequencies are both
                    // refused.
                    if (!(number > 0.0)) return fail(kOutOfRange);
                    state.exactBaseFrequency = number;
                }
                return 1;

            case kSectionFunctionalTuning:
                if (key == kKeyNote) {
                    if (!readString(value, text)) return fail(kStringExpected);
                    TuningFormula formula(note);
                    // Each formula is checked before it counts against the limit. It is then
                    // applied to the frequency table at once, so later lines act on a table that
                    // already holds earlier results, and the whole table is checked after each
                    // one.
                    if (!formula.Parse(text) || !formula.ReferencesValid())
                        return fail("Formula syntax error or parameter refers to invalid note index!");
                    if (fullyKept()) return fail(kTooManyLines);
                    formula.Apply(frequencies);
                    formulas.push_back(formula);
                    if (!allFinitePositive(frequencies)) return fail(kOutOfRange);
                } else if (key == kKeyInitEqual) {
                    // The value must be a parenthesised pair such as "(69, 440.0)": a note, a
                    // comma, then a frequency with nothing after it but blanks.
                    if (value.size() < 2 || value.front() != '(' || value.back() != ')')
                        return fail("Value type mismatch. Function parameter block expected!");
                    const std::string inside = value.substr(1, value.size() - 2);
                    const char* p = inside.c_str();
                    long equalNote = 0;
                    p = ParseLong(p, equalNote);
                    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
                    if (*p != ',') return fail("Coma after parameter 1 missing!");
                    ++p;
                    double equalFrequency = 0.0;
                    p = ParseDouble(p, equalFrequency);
                    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
                    if (*p != '\0') return fail("No more data expected after parameter 2!");
                    // InitEqual replaces the frequencies and drops the formulas read so far, so
                    // formulas count only from the last InitEqual line on.
                    InitEqual(equalNote, equalFrequency);
                    if (!allFinitePositive(frequencies)) return fail(kOutOfRange);
                }
                return 1;

            case kSectionMapping:
                if (key == kKeyLoopSize) {
                    if (!readInteger(value, loopSize)) return fail(kIntegerExpected);
                } else if (key == kKeyKeyboard) {
                    if (!readInteger(value, integer)) return fail(kIntegerExpected);
                    // Stored as given; MappedNote is what keeps the sounded note within 0..127.
                    keyboardMapping[note] = integer;
                }
                return 1;

            case kSectionAssignment:
                if (key == kKeyMIDIChannels) {
                    if (!readString(value, text)) return fail(kStringExpected);
                    // ReadChannelList records its own message, so only -1 is passed on here.
                    if (!ReadChannelList(text)) return -1;
                }
                return 1;

            default: return 1;
        }
    };

    // An empty text, or one that cannot be read, counts as no data (0) rather than as an error.
    if (!parser.ReadLine(lineNumber)) {
        err.SetError("No scale dataset found", lineNumber);
        return 0;
    }
    do {
        const std::string& line = parser.Line();
        // The parser hands over trimmed lines, so a comment indented with blanks still starts with
        // ';'.
        if (line.empty() || line[0] == ';') continue;

        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            const int section = findSection(line.substr(1, line.size() - 2));
            if (section == kSectionScaleBegin) {
                state.section = kSectionScaleBegin;
            } else {
                // The old-style declaration is filled in only before the first header, so a real
                // [Scale Begin] block keeps the values it read.
                if (!state.headerSeen) {
                    // A file without [Scale Begin] is an old-style (version 1) file.
                    format = "AnaMark-TUN";
                    formatVersion = 100;
                    formatSpecs = kFormatSpecsAddress;
                }
                // Checked against the version known at this header: a [Scale Begin] that declares
                // FormatVersion below 100 makes every following section fail.
                if (!sectionAllowed(section, formatVersion)) return fail("Section not version compliant.");
                // Nothing after [Scale End] is read.
                if (section == kSectionScaleEnd) {
                    state.scaleEndSeen = true;
                    break;
                }
                // The enumerators run Tuning < ExactTuning < FunctionalTuning, so the comparison
                // ranks generations; a repeated section of the same generation is read again into
                // the same tables.
                if (section == kSectionTuning || section == kSectionExactTuning ||
                    section == kSectionFunctionalTuning) {
                    // A lower generation than one already read is ignored.
                    if (highestTuningSection > section) {
                        state.section = kSectionNone;
                    } else {
                        state.section = section;
                        highestTuningSection = section;
                    }
                } else {
                    state.section = section;
                }
            }
            state.headerSeen = true;
            continue;
        }

        // Lines outside a known section, and lines inside the editor's own section, are skipped
        // without any syntax check.
        if (state.section == kSectionNone || state.section == kSectionEditorSpecifics) continue;

        const size_t equals = line.find('=');
        const unsigned char first = static_cast<unsigned char>(line[0]);
        // A key line must contain '=' and begin with a letter or an underscore even when its key
        // would be ignored; "5 = x" fails as a syntax error.
        if (equals == std::string::npos || !(std::isalpha(first) || first == '_')) return fail("Syntax error");
        std::string keyText = Trim(line.substr(0, equals));
        ToLower(keyText);
        long note = 0;
        const int key = findKey(keyText, note);
        // Unknown keys are skipped, so files with extra keys still read.
        if (key == kKeyNone) continue;
        if (readValue(key, note, Trim(line.substr(equals + 1))) < 0) return -1;
    } while (parser.ReadLine(lineNumber));

    // A missing [Scale End] is tolerated below version 200; with no header at all, the text held
    // only comments or blanks and counts as no data.
    if (!state.scaleEndSeen) {
        if (!state.headerSeen) {
            err.SetError("No scale dataset found", lineNumber);
            return 0;
        }
        if (formatVersion >= 200) return fail("[Scale End] missing at file end or read error.");
    }

    // Only the highest tuning generation read is turned into frequencies and formulas; the tables
    // of lower generations are discarded.
    switch (highestTuningSection) {
        case kSectionTuning:
            // The cent tables are given per key, so the keyboard mapping becomes the identity.
            for (long i = 0; i < 128; ++i) keyboardMapping[i] = i;
            loopSize = 0;
            // InitEqual drops any formulas and sets the base to note 0 at the table's note-0
            // frequency; the loop then overwrites all 128 frequencies, so 6900 cents gives 8.1758
            // × 2^5.75 = 440 Hz.
            InitEqual(0, kNote0Frequency * std::pow(2.0, static_cast<double>(state.quantized[0]) / 1200.0));
            for (int i = 0; i < 128; ++i)
                frequencies[i] = kNote0Frequency * std::pow(2.0, static_cast<double>(state.quantized[i]) / 1200.0);
            // One formula per note, in descending order, holds that note's cents over the note-0
            // operand, so a scale from the old tables also carries formulas for all 128 notes.
            for (int i = 127; i >= 0; --i) {
                TuningFormula formula(i);
                formula.base = FormulaOperand{FormulaOperand::kAbsoluteNote, 0, 0.0};
                formula.cents = static_cast<double>(state.quantized[i]);
                formulas.push_back(formula);
            }
            break;
        case kSectionExactTuning: {
            for (long i = 0; i < 128; ++i) keyboardMapping[i] = i;
            loopSize = 0;
            const long m = state.highestExactNote;
            // Only when the last given note is below 127 is there anything to extend.
            if (m >= 0 && m <= 126) {
                // The notes given repeat with the last one as their period.
                const double period = state.exact[m];
                // For example, with notes 0..12 given and note 12 at 1200 cents, note 13 becomes
                // exact[1] + 1200 and note 24 becomes exact[12] + 1200 = 2400; values already
                // extended are reused because n − m is always below n.
                for (long n = m; n < 128; ++n) state.exact[n] = state.exact[n - m] + period;
            }
            InitEqual(0, state.exactBaseFrequency);
            for (int i = 0; i < 128; ++i)
                frequencies[i] = state.exactBaseFrequency * std::pow(2.0, state.exact[i] / 1200.0);
            for (int i = 127; i >= 0; --i) {
                TuningFormula formula(i);
                formula.base = FormulaOperand{FormulaOperand::kAbsoluteNote, 0, 0.0};
                formula.cents = state.exact[i];
                formulas.push_back(formula);
            }
            break;
        }
        case kSectionFunctionalTuning: break;
        // No section of any tuning generation was read, as in a file holding only [Info].
        default: return fail("No tuning data found!");
    }
    // A final check after the conversions. It is reported with -1 as the line because the table as
    // a whole, not one line, is at fault; for example, cent values large enough to overflow the
    // power end here.
    if (!allFinitePositive(frequencies)) {
        err.SetError(kOutOfRange, -1);
        return -1;
    }
    return 1;
}

}  // namespace TUN
