// Texts of the selected macro's settings, of the macro-list rows, of the rows
// of its step and discrete lists and of the two prime tables. Locks: the
// active scale, then the macro list; no other scale is read while a list is
// held.
#include "master/engine/PlugTagText.h"

#include "master/engine/MacroMidiWords.h"
#include "master/engine/Plug.h"
#include "master/engine/TransposeTypeNames.h"
#include "master/engine/EditorLink.h"
#include "master/model/Scale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>

namespace rareri {

namespace {

// Tag numbers of the macro texts handled in this file.
constexpr int kMacroListType = 631;
constexpr int kMacroListOperator = 632;
constexpr int kMacroListMIDI = 633;
constexpr int kMacroStepListSteps = 650;
constexpr int kMacroStepListAmt = 651;
constexpr int kMacroDiscreteListSteps = 653;
constexpr int kMacroDiscreteListVal = 654;
constexpr int kMacroRefFreqRangeHzUp = 656;
constexpr int kMacroRefFreqRangeHzDn = 657;
constexpr int kMacroRandomRegenTrigger = 671;
constexpr int kMacroRandomSteps = 674;
constexpr int kMacroTransposeResetDriftTrig = 693;
constexpr int kMacroTransposeDrift = 700;
constexpr int kMacroSnapPrimeTablePrime = 705;
constexpr int kSetupPrimeTablePrime = 712;

// Indexed by the macro's operator; values outside 0 to 2 read empty.
const char* const kOperatorNames[] = {"+", "-", "+/-"};
const char* const kPickupNames[] = {"AT ZERO", "MOVED", "OFF"};
// The steps a Randomise or Snap to ratio macro moves, by its mode.
const char* const kRandomModeNames[] = {"ALL BUT PERIOD", "ALL STEPS", "CHOSEN STEPS", "NONE"};

// The output is cut to 63 characters by the 64-byte buffer. The pattern must take an int and then,
// optionally, a string; b defaults to empty for patterns that ignore it.
std::string formatted(const char* pattern, int a, const char* b = "")
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, a, b);
    return buffer;
}

// The suffix of a stepping macro's step controls: 0 none, 1 up, 2 down, 3 both.
int stepControlIndex(const Macro& macro)
{
    // Only stepping macros carry a step-control suffix.
    if (!isSteppingMacro(macro.type)) return 0;
    const int32_t word = macro.stepCC;
    // Bit 0 is set when the word is non-negative with bit 23 clear, and bit 1 when bits 7 and 15
    // are both clear. Word 0x40 gives 3 (" +/-"), while word -1 gives 0.
    return (word >= 0 && (word & (1 << 23)) == 0 ? 1 : 0) | ((word & 0x8080) == 0 ? 2 : 0);
}

std::string midiText(const Macro& macro, int stepCount)
{
    // Both tables are indexed by stepControlIndex's 0 to 3.
    static const char* const kAfterControl[] = {"", " +", " -", " +/-"};
    static const char* const kAfterDash[] = {"", " (+)", " (-)", " (+/-)"};
    const int suffix = stepControlIndex(macro);
    const int word = macro.midiCC;
    // The control kind chooses the form. Kinds 3 and 5 append the step suffix directly, and any
    // unlisted kind, 0 and 6 included, reads "-" with the suffix in brackets.
    switch (macro.midiControl) {
        case 1: return "PB";
        case 2: return "AT";
        case 3: return formatted("CC%d%s", word & 0x7F, kAfterControl[suffix]);
        // A 14-bit controller pair: word 7 reads "CC7/CC39".
        case 4: return "CC" + std::to_string(word & 0x7F) + "/CC" + std::to_string((word & 0x7F) + 32);
        case 5: {
            // Bits 16 to 22 hold the note's channel, and 0 means any channel.
            const int channel = (word >> 16) & 0x7F;
            if (channel == 0) return std::string("NOTE (ANY)") + kAfterControl[suffix];
            return formatted("NOTE (%d)%s", channel, kAfterControl[suffix]);
        }
        case 7: return "VEL";
        case 8:
            // The word counts steps from 0 against the step count. With 12 steps, word 11 reads
            // "VEL (P)", word 4 reads "VEL (5)" and word 12 reads "VEL (-)".
            if (word + 1 == stepCount) return "VEL (P)";
            return word + 1 < stepCount ? formatted("VEL (%d)", word + 1) : "VEL (-)";
        default: return std::string("-") + kAfterDash[suffix];
    }
}

// Trigger 1 at zero, 2 a note, 3 a controller; the word's upper half holds
// the channel.
std::string triggerText(int trigger, int word, const NoteNaming& naming, int octaveOffset)
{
    // The channel shows only when the upper half is non-zero and is not masked. Word 0x30040 as a
    // controller trigger reads "CC64 : CHANNEL 3".
    const std::string channel = word > 0xFFFF ? " : CHANNEL " + std::to_string(word >> 16) : "";
    switch (trigger) {
        case 1: return "AT ZERO";
        // The note number is masked to 7 bits, and the controller number below to 8.
        case 2: return "NOTE " + noteNumberText(word & 0x7F, naming, octaveOffset) + channel;
        case 3: return "CC" + std::to_string(word & 0xFF) + channel;
        default: return "OFF";
    }
}

bool isRatioSetting(int tag)
{
    // The settings whose value is a Ratio reached through ratioParamPtr.
    return tag == 655 || tag == 658 || tag == 661 || tag == 667 || tag == 670 || tag == 683 || tag == 684 || tag == 687;
}

}  // namespace

// Selections below kNumMacros pick from the plugin's list and the next kNumMacros pick from the
// active scale's list, so selection 3 + kNumMacros is row 3 of the scale's list. The active scale
// is locked before the list, and use runs with both locks held, so it must not lock another scale.
// Use is not called when the row is past the list's end.
template <typename Use>
bool PlugTagText::withSelectedMacro(Use use)
{
    const int selected = editor ? editor->selectedMacro.load() : -1;
    if (selected < 0 || selected >= 2 * kNumMacros) return false;
    ScaleHandle& active = plug.activeScale();
    std::lock_guard<Scale> scaleLock(*active);
    Macros& list = selected < kNumMacros ? plug.macros : active->macros;
    const int m = selected % kNumMacros;
    std::lock_guard<std::mutex> listLock(list.mutex);
    if (m >= list.count()) return false;
    use(*list.macros[static_cast<size_t>(m)], list, m, *active);
    return true;
}

std::optional<std::string> PlugTagText::macroText(int tag)
{
    if (tag >= kMacroListType && tag <= kMacroListMIDI) return macroListText(tag);
    if (tag >= kMacroSnapPrimeTablePrime && tag <= kMacroSnapPrimeTablePrime + 2) return primeTableText(tag);
    if (tag >= kSetupPrimeTablePrime && tag <= kSetupPrimeTablePrime + 2) return primeTableText(tag);
    // The index is copied out under the locks and named only after they are released, because no
    // other scale is read while a list is held.
    if (tag == kMacroScaleMorphScale) {
        int index = -1;
        withSelectedMacro([&](Macro& macro, Macros&, int, Scale&) { index = macro.scaleIndex; });
        return numberedScaleName(index);
    }
    if (tag == kMacroTransposeDrift) return driftText();
    Text text;
    const bool found = withSelectedMacro([&](Macro& macro, Macros& list, int m, Scale& active) {
        text = macroSettingText(tag, macro, list, m, active);
    });
    const bool rowTag = tag >= kMacroStepListSteps && tag <= kMacroDiscreteListVal;
    // Without a selected macro, list-row tags read "-" and other tags give none. A found macro can
    // still give none for a tag it has no text for.
    return found || !rowTag ? text : Text("-");
}

std::optional<std::string> PlugTagText::macroListText(int tag)
{
    // The context row implies an editor, so editor is non-null below. No row, or a row past the
    // end, reads empty.
    const int row = editor ? editor->macroListContextRow() : -1;
    if (row < 0) return "";
    ScaleHandle& active = plug.activeScale();
    std::lock_guard<Scale> scaleLock(*active);
    // The list follows the editor's scale-macros view here, not the selection index.
    Macros& list = editor->showsScaleMacros.load() ? active->macros : plug.macros;
    std::lock_guard<std::mutex> listLock(list.mutex);
    if (row >= list.count()) return "";
    const Macro& macro = *list.macros[static_cast<size_t>(row)];
    // A bypassed or untyped macro reads "-".
    if (tag == kMacroListType) return macro.bypass || macro.type == -1 ? "-" : macroTypeName(macro.type, true);
    if (tag == kMacroListOperator)
        return macro.macroOperator >= 0 && macro.macroOperator < 3 ? kOperatorNames[macro.macroOperator] : "";
    return midiText(macro, active->definition.octsize);
}

std::optional<std::string> PlugTagText::macroSettingText(int tag, Macro& macro, Macros& list, int m, Scale& active)
{
    const LIMConvert measure = plug.getLIMConvert();
    // Without an editor, note names use an octave offset of -2.
    const int octaveOffset = editor ? editor->noteNameOctaveOffset.load() : -2;
    if (tag >= kMacroStepListSteps && tag <= kMacroDiscreteListVal) return stepListRowText(tag, macro, list, m, active);
    if (isRatioSetting(tag)) {
        const Ratio* r = macro.ratioParamPtr(tag);
        if (!r) return std::nullopt;
        // Mode 1 shows the ratio in log units with the unit's name; any other mode shows the
        // ratio.
        if (editor && editor->intervalDisplayMode.load() == 1)
            return logText(r->value(), measure, precision) + " " + measure.unitName;
        return ratioText(*r, precision);
    }
    switch (tag) {
        case kMacroRefFreqRangeHzUp:
        case kMacroRefFreqRangeHzDn: {
            const double r = macro.refFreqRange.value(), f = active.definition.reffreq;
            // Both are offsets in hertz from the reference frequency. With r = 2 and f = 440, up
            // reads 440 and down reads -220.
            return hertzText(tag == kMacroRefFreqRangeHzUp ? f * (r - 1.0) : -f * (1.0 - 1.0 / r), precision);
        }
        // The double modulo wraps negative values, so -1 reads "OFF".
        case kMacroPAdjPickup: return kPickupNames[((macro.pickup % 3) + 3) % 3];
        case kMacroRandomMode: return kRandomModeNames[std::clamp(macro.randomMode, 0, 3)];
        case kMacroTransposeType: return transposeTypeName(macro.transposeType);
        case kMacroRandomRegenTrigger:
            return triggerText(macro.regenTrigger, macro.regenMidi, plug.noteNaming(), octaveOffset);
        case kMacroTransposeResetDriftTrig:
            return triggerText(macro.resetDriftTrigger, macro.resetDriftMidi, plug.noteNaming(), octaveOffset);
        case kMacroRandomSteps: return stepListText(macro.randomModSteps, active.definition.octsize);
        case kMacroSnapPrimeLimit:
            // The limit is an index into primeTable, and out of range it reads "-".
            if (macro.primeLimit < 0 || macro.primeLimit >= static_cast<int>(primeTable.size())) return "-";
            return std::to_string(primeTable[static_cast<size_t>(macro.primeLimit)]);
        // Zero turns each of these two limits off.
        case kMacroSnapTenneyHeight: return macro.tenneyHeight == 0.0 ? "OFF" : decimalText(macro.tenneyHeight, -1, 2);
        case kMacroSnapCompoundLimit: return macro.compoundLimit == 0 ? "OFF" : std::to_string(macro.compoundLimit);
        default: return std::nullopt;
    }
}

std::optional<std::string> PlugTagText::stepListRowText(int tag, Macro& macro, Macros& list, int m, Scale& active)
{
    // Reached only through withSelectedMacro, which finds no macro without an editor, so editor is
    // non-null here.
    const int stepCount = active.definition.octsize;
    if (tag == kMacroStepListSteps || tag == kMacroStepListAmt) {
        const int row = editor->macroStepListContextRow();
        if (row < 0 || row >= static_cast<int>(macro.stepMods.size())) return "-";
        const StepMod& entry = macro.stepMods[static_cast<size_t>(row)];
        if (tag == kMacroStepListSteps) return stepListText(entry.steps, stepCount);
        return intervalText(entry.amount.num, entry.amount.den);
    }
    // The text being edited names the list's current row.
    const int row = flag && tag == kMacroDiscreteListVal ? editor->discreteListCurrentRow.load()
                                                         : editor->macroDiscreteListContextRow();
    if (row < 0 || row >= static_cast<int>(macro.discreteStepMods.size())) return "-";
    const DiscreteStepMod& entry = macro.discreteStepMods[static_cast<size_t>(row)];
    if (tag == kMacroDiscreteListSteps) return stepListText({entry.step}, stepCount);
    const double plain = plug.parameterPlainValue(list.paramOffset + m);
    // The macro's parameter value picks one of 128 values: 200.4 clamps to 127 and a non-finite
    // value gives 0.
    const int position = std::isfinite(plain) ? static_cast<int>(std::clamp(std::lround(plain), 0L, 127L)) : 0;
    const Ratio value = entry.values[static_cast<size_t>(position)];
    // A numerator of -1 marks an unset value.
    if (value.num != -1.0) return intervalText(value.num, value.den);
    // Unset: the scale's own ratio of that step.
    const Ratio own = active.stepIndexRatio(entry.step);
    const std::string text = editor->intervalDisplayMode.load() == 1
                                 ? logText(own.value(), plug.getLIMConvert(), precision)
                                 : ratioText(own, precision);
    // While editing, the bare text is returned so that it can be changed as it stands.
    return flag ? text : "default (" + text + ")";
}

std::optional<std::string> PlugTagText::driftText()
{
    double factor = 1.0;
    // The defaults hold when no drift scale applies. -3 resolves to no scale, so only the factor
    // is shown, and 64 is the centre position.
    int driftScale = -3, position = 64;
    if (!withSelectedMacro([&](Macro& macro, Macros& list, int m, Scale&) {
            factor = macro.driftFactor.load();
            driftScale = macro.driftScale;
            const double plain = plug.parameterPlainValue(list.paramOffset + m);
            // Clamping before rounding keeps lround in range, and a non-finite value falls back to
            // the centre.
            position = std::isfinite(plain) ? static_cast<int>(std::lround(std::clamp(plain, -1e6, 1e6))) : 64;
        }))
        return std::nullopt;
    // -2 follows the morph scale, -1 the reference scale (which may follow
    // the morph scale itself).
    int index = driftScale;
    // -1 is resolved first, so a reference index of -2 then resolves on to the morph scale.
    if (index == -1) index = plug.referenceIndex.load();
    if (index == -2) index = plug.morphIndex.load();
    std::string suffix;
    if (index >= 0 && index < plug.scaleCount()) {
        double activeFrequency = 0.0;
        int key = 0;
        {
            ScaleHandle& active = plug.activeScale();
            std::lock_guard<Scale> lock(*active);
            const ScaleDefinition& d = active->definition;
            // The position's offset from 64 is wrapped into the scale's steps and added to the
            // tonic key. With 12 steps, position 63 gives step 11 and position 62 gives step 2
            // above the tonic.
            key = (((position - 64) % d.octsize + d.octsize) % d.octsize + d.tonickey) % kNumKeys;
            activeFrequency = d.freqs[static_cast<size_t>(key)];
        }
        ScaleHandle& drift = plug.scaleAt(index);
        std::lock_guard<Scale> lock(*drift);
        // The active scale's lock is released first, so each scale is read on its own; the factor
        // is scaled by the active frequency over the drift scale's frequency at the same key.
        factor *= activeFrequency / drift->definition.freqs[static_cast<size_t>(key)];
        suffix = " (" + std::to_string(index + 1) + " : " + drift->definition.name + ")";
    }
    const LIMConvert measure = plug.getLIMConvert();
    // The selected macro implies an editor, so this dereference follows from the check above.
    if (editor->intervalDisplayMode.load() == 1)
        return decimalText(measure.ratioToUnits(factor), -1, 2) + " " + measure.unitName + suffix;
    return decimalText(factor, -1, 3) + suffix;
}

std::optional<std::string> PlugTagText::primeTableText(int tag)
{
    const bool setup = tag >= kSetupPrimeTablePrime;
    // Macro tags 705 to 707 and setup tags 712 to 714 give columns 0, 1 and 2: the prime, the
    // minimum exponent and the maximum exponent.
    const int column = tag - (setup ? kSetupPrimeTablePrime : kMacroSnapPrimeTablePrime);
    const int row = editor ? editor->primeTableContextRow(setup ? kGUISetupPrimeTable : kGUIMacroPrimeTable) : -1;
    auto cell = [&](const PrimeSettings& settings) -> std::string {
        // The row + 2 bound matches the prime column, which reads primeTable two entries past the
        // row.
        if (row < 0 || row >= static_cast<int>(settings.size()) || row + 2 >= static_cast<int>(primeTable.size()))
            return "-";
        const PrimeSetting& entry = settings[static_cast<size_t>(row)];
        const int value = column == 0   ? primeTable[static_cast<size_t>(row) + 2]
                          : column == 1 ? entry.minExponent
                                        : entry.maxExponent;
        // An exponent of zero reads "-", while the prime column always shows its number.
        return column > 0 && value == 0 ? "-" : std::to_string(value);
    };
    if (setup) {
        // The setup table is read under the setup mutex and a macro's table under the macro's
        // locks; without a selected macro the cell reads "-".
        std::lock_guard<std::recursive_mutex> lock(plug.setupSnapMutex);
        return cell(plug.primeSettings);
    }
    std::string text = "-";
    withSelectedMacro([&](Macro& macro, Macros&, int, Scale&) { text = cell(macro.primeSettings.get()); });
    return text;
}

}  // namespace rareri
