/*
 * Builds the debug-log texts of the master's edit records. Each kind's describe() renders its
 * fields, either as one printf-formatted line or, for kinds that carry lists, as several streamed
 * lines, and logEntry writes that text to the developer log. Action numbers become names through
 * fixed tables, and a number outside its table gets an empty name. The file also holds the makers
 * and constructors of a few kinds, such as the reset record that keeps its own copy of a scale.
 */
#include "master/engine/MasterEDLEntries.h"

#include "Libraries/PlugBase/DeveloperLog.h"
#include "master/model/Scale.h"

#include <cinttypes>
#include <cstdio>
#include <sstream>

namespace rareri {

namespace {

// The name at index action, or "" outside the table.
template <size_t N>
const char* nameIn(const char* const (&names)[N], int32_t action)
{
    // The bound check keeps out negative and too-large actions: with the four reset names, action
    // 4 or -1 gives an empty name.
    return action >= 0 && static_cast<size_t>(action) < N ? names[action] : "";
}

template <class... Args>
std::string formatted(const char* format, Args... args)
{
    // With a null buffer of size 0, snprintf only answers the length the text needs. A negative
    // answer, which means an encoding error, leaves the string empty.
    const int length = std::snprintf(nullptr, 0, format, args...);
    std::string text(static_cast<size_t>(length > 0 ? length : 0), '\0');
    // size()+1 lets snprintf write its terminator into the slot std::string keeps after its last
    // character, so all the characters land: "scale=%d" with 12 gives an 8-character string.
    std::snprintf(text.data(), text.size() + 1, format, args...);
    return text;
}

// Items joined by ", ".
template <class List, class Write>
void joined(std::ostream& out, const List& items, Write write)
{
    // first keeps the separator off the front: items 1, 2, 3 give "1, 2, 3", and an empty list
    // writes nothing.
    bool first = true;
    for (const auto& item : items) {
        if (!first) out << ", ";
        first = false;
        write(out, item);
    }
}

template <class List>
void joinedValues(std::ostream& out, const List& items)
{
    // Each item goes out through its own operator<<, which suits lists of plain numbers.
    joined(out, items, [](std::ostream& o, const auto& v) { o << v; });
}

}  // namespace

// A base EDLEntry that carries only its kind, with false passed as newEdit.
EDLEntryPtr makePlainEntry(int32_t kind) { return std::make_unique<EDLEntry>(kind, false); }

namespace {

// Kinds whose description is a text of lines: the log writes a line feed
// after it. The others are one formatted line, written as they are.
bool describedInLines(int32_t kind)
{
    // Only these kinds get a line feed appended to their log text; all the others go out exactly
    // as describe() built them.
    switch (kind) {
        case kEDLTuningTable:
        case kEDLKeyboard:
        case kEDLKeyboardMenu:
        case kEDLKeyboardDrop:
        case kEDLMacro:
        case kEDLAdjusterRatio:
        case kEDLScaleCreator:
        case kEDLMacroParam:
        case kEDLMacroIntervalParam:
        case kEDLPrimeTableParam:
        case kEDLResetPrimeTable: return true;
        default: return false;
    }
}

}  // namespace

void logEntry(const EDLEntry& entry)
{
    const std::string text = entry.describe();
    // The text goes in as the argument of "%s" rather than as the format itself, so a percent sign
    // in a name is printed and not read as a conversion.
    if (describedInLines(entry.kind))
        writeDebugLog("%s\n", text.c_str());
    else
        writeDebugLog("%s", text.c_str());
}

// ---- Kinds 8 to 23 ----

const char* ScaleListEDLEntry::actionName(int32_t action)
{
    // A name's position is the action number it stands for, so reordering the table changes which
    // name the log shows for an action.
    static const char* const names[] = {
        "none",        "select", "move",       "insert",      "insertDefault", "insertDefaultCreator",
        "insertFiles", "remove", "undoRemove", "removeFiles", "load"};
    return nameIn(names, action);
}

std::string ScaleListEDLEntry::describe() const
{
    // This text ends without a line feed, and its kind is not one that logEntry follows with one.
    return formatted("ScaleListEDLEntry: action=%s", actionName(action));
}

std::string ScaleEDLEntry::describe() const
{
    // The update flag prints as 0 or 1.
    return formatted("ScaleEDLEntry: scale=%d, whichScale=%d, update=%d\n", scale, whichScale, update ? 1 : 0);
}

std::string ScaleNameEDLEntry::describe() const
{
    return formatted("ScaleNameEDLEntry: scale=%d, %s\n", scale, name.c_str());
}

std::string ScaleDescriptionEDLEntry::describe() const
{
    return formatted("ScaleDescriptionEDLEntry: scale=%d, %s\n", scale, description.c_str());
}

std::string StepsEDLEntry::describe() const
{
    return formatted("StepsEDLEntry: scale=%d, numSteps=%d, update=%d\n", scale, numSteps, update ? 1 : 0);
}

std::string MapEDLEntry::describe() const
{
    return formatted("MapEDLEntry: scale=%d, size=%d, start=%d, update=%d\n", scale, size, start, update ? 1 : 0);
}

std::string TonicLinkEDLEntry::describe() const
{
    return formatted("TonicLinkEDLEntry: scale=%d, linked=%d\n", scale, linked ? 1 : 0);
}

std::string RefFreqEDLEntry::describe() const
{
    // %f prints six decimals, so a freq of 440 reads 440.000000.
    return formatted("RefFreqEDLEntry: scale=%d, freq=%f, update=%d\n", scale, freq, update ? 1 : 0);
}

std::string RefKeyEDLEntry::describe() const
{
    return formatted("RefKeyEDLEntry: scale=%d, noteNum=%d, update=%d\n", scale, noteNum, update ? 1 : 0);
}

std::string PeriodEDLEntry::describe() const
{
    // The numerator and denominator print as doubles, so 3/2 reads 3.000000/2.000000.
    return formatted("PeriodEDLEntry: scale=%d, %f/%f, update=%d\n", scale, num, den, update ? 1 : 0);
}

std::string RatioEDLEntry::describe() const
{
    // Both ratioIndex and step are printed, and the ratio appears as num/den with six decimals
    // each.
    return formatted("RatioEDLEntry: ratioIndex=%d, step=%d, %f/%f, update=%d\n", ratioIndex, step, num, den,
                     update ? 1 : 0);
}

// Given copyFrom, the record owns a copy of that whole scale, made at construction; without it,
// savedScale stays null.
ResetEDLEntry::ResetEDLEntry(int32_t action, int32_t scale, const Scale* copyFrom, bool newEdit)
    : EDLEntry(kEDLReset, newEdit), action(action), scale(scale),
      savedScale(copyFrom ? std::make_unique<Scale>(*copyFrom) : nullptr)
{}

ResetEDLEntry::~ResetEDLEntry() = default;

const char* ResetEDLEntry::actionName(int32_t action)
{
    static const char* const names[] = {"none", "table", "mapping", "all"};
    return nameIn(names, action);
}

std::string ResetEDLEntry::describe() const { return formatted("ResetEDLEntry: action=%s\n", actionName(action)); }

const char* TuningTableEDLEntry::actionName(int32_t action)
{
    static const char* const names[] = {"none",
                                        "insertSingleTable",
                                        "insertSingleTableUndo",
                                        "insertSingleLine",
                                        "insertSingleLineUndo",
                                        "removeSingleUndo",
                                        "insertUndo",
                                        "remove",
                                        "removeUndo"};
    return nameIn(names, action);
}

std::string TuningTableEDLEntry::describe() const
{
    std::ostringstream out;
    // Four lines: the header, the ratios as index:num/den pairs, the selection and the mapping,
    // each list separated by commas.
    out << "TuningTableEDLEntry: action=" << actionName(action) << ", scale=" << scale << ", midLog=" << midLog
        << ", refKey=" << refKey << "\n";
    out << "ratios: ";
    // Indices 0 and 3 holding 1/1 and 5/4, for example, give "0:1/1, 3:5/4".
    joined(out, ratios, [](std::ostream& o, const IndexedRatio& r) { o << r.index << ":" << r.num << "/" << r.den; });
    out << "\nselection: ";
    joinedValues(out, selection);
    out << "\nmapping: ";
    joinedValues(out, mapping);
    out << "\n";
    return out.str();
}

const char* KeyboardEDLEntry::actionName(int32_t action)
{
    static const char* const names[] = {"none",    "noteOn",    "noteOff",     "map",         "undoMap",
                                        "redoMap", "removeMap", "mouseNoteOn", "mouseNoteOff"};
    return nameIn(names, action);
}

std::string KeyboardEDLEntry::describe() const
{
    std::ostringstream out;
    // A single line whose fields are streamed, so each prints in its type's default form rather
    // than through a fixed format.
    out << "KeyboardEDLEntry: action=" << actionName(action) << ", scale=" << scale << ", noteNum=" << noteNum
        << ", step=" << step << ", update=" << update << ", refKey=" << refKey << "\n";
    return out.str();
}

const char* KeyboardMenuEDLEntry::actionName(int32_t action)
{
    static const char* const names[] = {"none",   "map",        "undoMap",    "presetMap",   "undoPresetMap",
                                        "kbmMap", "undoKbmMap", "setAutoMap", "undoAutoMap", "undoKeyboardDropMap"};
    return nameIn(names, action);
}

std::string KeyboardMenuEDLEntry::describe() const
{
    std::ostringstream out;
    // The header line carries the preset and mapping settings, and a second line lists the
    // mapping.
    out << "KeyboardMenuEDLEntry: action=" << actionName(action) << ", scale=" << scale << ", presetTag=" << presetTag
        << ", mapStart=" << mapStart << ", mapSize=" << mapSize << ", refKey=" << refKey << ", refFreq=" << refFreq
        << ", octaves=" << octaves << "\n";
    out << "mapping: ";
    joinedValues(out, mapping);
    out << "\n";
    return out.str();
}

std::string KeyboardDropEDLEntry::describe() const
{
    std::ostringstream out;
    // dragSteps follows on its own line, separated by commas.
    out << "KeyboardDropEDLEntry: scale=" << scale << ", dragKey=" << dragKey << ", altDown=" << altDown << "\n";
    out << "dragSteps: ";
    joinedValues(out, dragSteps);
    out << "\n";
    return out.str();
}

// ---- Kinds 24 to 58 ----

const char* MacroListEDLEntry::actionName(int32_t action)
{
    static const char* const names[] = {"none",   "move",  "insertSingle", "insert",   "insertCopy",
                                        "remove", "paste", "pageGlobal",   "pageScale"};
    return nameIn(names, action);
}

std::string MacroListEDLEntry::describe() const
{
    // Like the scale list's text, this is one line without a line feed, and its kind is not among
    // those logEntry ends with one.
    return formatted("MacroListEDLEntry: action=%s", actionName(action));
}

const char* MacroEDLEntry::actionName(int32_t action)
{
    // Twenty-five names indexed by action number: action 24 is resetDriftMidi, and any higher
    // action reads as empty.
    static const char* const names[] = {"none",
                                        "type",
                                        "op",
                                        "scaling",
                                        "midi",
                                        "generator",
                                        "generatorAmt",
                                        "generatorDiscreteVal",
                                        "ratioModRatioIndex",
                                        "ratioModDiscreteRatioIndex",
                                        "ratioModAmt",
                                        "ratioModDiscreteVal",
                                        "ratioModAllDiscreteVals",
                                        "insertRatioMod",
                                        "removeRatioMod",
                                        "insertDiscreteRatioMod",
                                        "removeDiscreteRatioMod",
                                        "macroParam",
                                        "randomRegen",
                                        "randomStep",
                                        "randomStepDrop",
                                        "randomSeed",
                                        "parallel",
                                        "resetDrift",
                                        "resetDriftMidi"};
    return nameIn(names, action);
}

std::string MacroEDLEntry::describe() const
{
    std::ostringstream out;
    // midiControl is printed unsigned, so a word with bit 31 set, 0x80000000, reads 2147483648
    // rather than a negative number.
    out << "MacroEDLEntry: action=" << actionName(action) << ", scale=" << scale << ", macro=" << macro
        << ", value=" << value << ", value2=" << value2 << ", stepModIndex=" << stepModIndex
        << ", discreteValIndex=" << discreteValIndex << ", midiControl=" << static_cast<uint32_t>(midiControl) << "\n";
    // One line per ratio mod, giving its steps list and then the numerator and denominator of its
    // amount.
    for (const auto& mod : ratioMods) {
        out << "ratioMod: ratios=";
        joinedValues(out, mod->steps);
        out << " amtNum=" << mod->amount.num << ", amtDen=" << mod->amount.den << "\n";
    }
    for (const auto& mod : discreteRatioMods) {
        out << "discreteRatioMod: discreteRatio=" << mod->step << ", discreteVals=";
        // Each discrete value prints through value() rather than as a fraction, and the ", "
        // separators are written by hand.
        for (size_t k = 0; k < mod->values.size(); ++k) out << (k ? ", " : "") << mod->values[k].value();
        out << "\n";
    }
    return out.str();
}

std::string AdjusterRatioEDLEntry::describe() const
{
    std::ostringstream out;
    out << "AdjusterRatioEDLEntry: scale=" << scale << "\n";
    out << "steps: ";
    // Each adjusted step reads step:num/den, for example "2:9/8".
    joined(out, steps, [](std::ostream& o, const AdjusterStep& s) { o << s.step << ":" << s.num << "/" << s.den; });
    out << "\n";
    return out.str();
}

ReorderScaleEDLEntry::ReorderScaleEDLEntry(int32_t scale, bool newEdit)
    : EDLEntry(kEDLReorderScale, newEdit), scale(scale)
{}

ReorderScaleEDLEntry::~ReorderScaleEDLEntry() = default;

std::string ReorderScaleEDLEntry::describe() const { return formatted("ReorderScaleEDLEntry: scale=%d\n", scale); }

SetModeEDLEntry::SetModeEDLEntry(int32_t scale, int32_t step, bool newEdit)
    : EDLEntry(kEDLSetMode, newEdit), scale(scale), step(step)
{}

SetModeEDLEntry::~SetModeEDLEntry() = default;

std::string SetModeEDLEntry::describe() const { return formatted("SetModeEDLEntry: scale=%d, step=%d\n", scale, step); }

const char* ScaleCreatorEDLEntry::actionName(int32_t action)
{
    static const char* const names[] = {"none",
                                        "creatorSelect",
                                        "paramChange",
                                        "paramChangeUndoRedo",
                                        "enterScaleCreator",
                                        "exitScaleCreatorOk",
                                        "exitScaleCreatorCancel"};
    return nameIn(names, action);
}

std::string ScaleCreatorEDLEntry::describe() const
{
    std::ostringstream out;
    // The index, both parameter values and update all go on the one header line.
    out << "ScaleCreatorEDLEntry: action=" << actionName(action) << ", scale=" << scale << ", index=" << index
        << ", paramVal1=" << paramVal1 << ", paramVal2=" << paramVal2 << ", update=" << update << "\n";
    return out.str();
}

std::string CreatorModeEDLEntry::describe() const { return formatted("CreatorModeEDLEntry: scale=%d\n", scale); }

std::string HarmonicStepEDLEntry::describe() const
{
    // enable prints as 0 or 1.
    return formatted("HarmonicStepEDLEntry: scale=%d, step=%d, enable=%d\n", scale, step, enable ? 1 : 0);
}

std::string SubPresetEDLEntry::describe() const
{
    return formatted("SubPresetEDLEntry: type=%d, scale=%d, filename=%s\n", type, scale, filename.c_str());
}

std::unique_ptr<SubPresetEDLEntry> makeSubPresetEntry(int32_t type, int32_t scale, const char* filename, cJSON* json)
{
    // A null filename becomes an empty string before the record is built; json is passed to the
    // constructor unchanged.
    return std::make_unique<SubPresetEDLEntry>(type, scale, filename ? filename : "", json);
}

std::string MacroParamEDLEntry::describe() const
{
    std::ostringstream out;
    out << "MacroParamEDLEntry: scale=" << scale << ", macro=" << macro << ", tag=" << tag
        << ", paramValue=" << paramValue << "\n";
    return out.str();
}

std::string MacroIntervalParamEDLEntry::describe() const
{
    std::ostringstream out;
    // The interval value appears as its separate numerator and denominator fields.
    out << "MacroIntervalParamEDLEntry: scale=" << scale << ", macro=" << macro << ", tag=" << tag
        << ", paramValueNum=" << paramValueNum << ", paramValueDen=" << paramValueDen << "\n";
    return out.str();
}

std::string PrimeTableParamEDLEntry::describe() const
{
    std::ostringstream out;
    out << "PrimeTableParamEDLEntry: tag=" << tag << " ,scale=" << scale << ", macro=" << macro << "\n";
    out << "paramChanges: ";
    // Each change reads index:value, separated by commas on the line after "paramChanges: ".
    joined(out, paramChanges, [](std::ostream& o, const PrimeTableChange& c) { o << c.index << ":" << c.value; });
    out << "\n";
    return out.str();
}

std::string ResetPrimeTableEDLEntry::describe() const
{
    std::ostringstream out;
    // Names the table by its tag, together with the scale and macro the table belongs to.
    out << "ResetPrimeTableEDLEntry: tableTag=" << tableTag << ", scale=" << scale << ", macro=" << macro << "\n";
    return out.str();
}

}  // namespace rareri
