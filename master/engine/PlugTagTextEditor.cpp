// Texts of the scale statistics, the graph tooltip and the editor's menus.
#include "master/engine/PlugTagText.h"

#include "master/engine/Plug.h"
#include "master/engine/EditorLink.h"
#include "master/model/Scale.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace rareri {

namespace {

// Tag numbers of the statistics texts. Tags from kGenerator0 upward index generators directly:
// 17000 + i is generator i's ratio, and the prime and span texts of the same generator sit 3000
// and 6000 higher.
constexpr int kPrimeLimit = 716;
constexpr int kMaxVariety = 717;
constexpr int kMeanVariety = 718;
constexpr int kPropriety = 719;
constexpr int kGenerator0 = 17000;
constexpr int kGenerator0Prime = 20000;
constexpr int kGenerator0Span = 23000;
constexpr int kGraphTooltipStep = 739;
constexpr int kGraphTooltipRefStep = 740;
constexpr int kGraphTooltipMacroAdjustment = 741;
constexpr int kGraphTooltipHarmonicStep = 742;
constexpr int kGraphTooltipHarmonic = 743;
constexpr int kGraphTooltipHarmonicRatio = 744;
constexpr int kCircleGraphInnerMenu = 746;
constexpr int kCreatorDisplayMenu = 762;
constexpr int kGraphTypeMenu = 771;
constexpr int kConvertMidiDestScaleMenu = 789;
constexpr int kConvertMidiSrcScaleMenu = 792;

// Indexed by the analyser's propriety value 0 to 3; value 0 also reads "-".
const char* const kProprietyNames[] = {"-", "Improper", "Proper", "Strictly Proper"};
const char* const kCreatorDisplayNames[] = {"SCALE PARAMETERS", "TUNING TABLE"};
const char* const kGraphTypeNames[] = {"LINE GRAPH", "CIRCLE GRAPH"};

}  // namespace

std::optional<std::string> PlugTagText::statsText(int tag)
{
    // Every result reads -1 (or -1/1) while the analyser holds its results.
    const bool off = plug.statsOff.load();
    // Counts read "-" for zero as well as for negative values, while the prime limit and maximum
    // variety below show a zero as "0".
    auto count = [off](int value) -> std::string { return off || value <= 0 ? "-" : std::to_string(value); };
    switch (tag) {
        case kPrimeLimit:
        case kMaxVariety: {
            const int value = tag == kPrimeLimit ? plug.stats.maxPrime() : plug.stats.maxVariety();
            return off || value < 0 ? "-" : std::to_string(value);
        }
        case kMeanVariety: {
            const double mean = plug.stats.meanVariety();
            if (off || mean < 0.0) return "-";
            // A whole mean such as 4 passes 0 as the last argument and any other mean, such as
            // 4.5, passes 1; that argument applies when precision is negative.
            return decimalText(mean, precision, mean == std::floor(mean) ? 0 : 1);
        }
        case kPropriety: {
            const int propriety = plug.stats.propriety();
            return off || propriety < 0 || propriety > 3 ? "-" : kProprietyNames[propriety];
        }
        default: break;
    }
    // The highest base is tested first so that each range reaches its own accessor. For example,
    // tag 23004 gives generatorMaxSpan(4), 20004 gives generatorMaxPrime(4) and 17004 gives
    // generatorRatio(4).
    if (tag >= kGenerator0Span) return count(plug.stats.generatorMaxSpan(tag - kGenerator0Span));
    if (tag >= kGenerator0Prime) return count(plug.stats.generatorMaxPrime(tag - kGenerator0Prime));
    const Ratio generator = plug.stats.generatorRatio(tag - kGenerator0);
    // A numerator of -1 marks a generator with no ratio.
    if (off || generator.num == -1.0) return "-";
    return intervalText(generator.num, generator.den);
}

std::optional<std::string> PlugTagText::editorText(int tag)
{
    // Without an editor link every tag reads "-", including tags this method does not know, which
    // would otherwise give none.
    if (!editor) return "-";
    // Read once and shared by the harmonic step, harmonic and harmonic ratio cases.
    const EditorLink::GraphHarmonic harmonic = editor->graphTooltipHarmonic();
    switch (tag) {
        case kGraphTooltipStep:
        case kGraphTooltipRefStep:
        case kGraphTooltipHarmonicStep: {
            // The harmonic step counts only while a harmonic is under the pointer (index not -1).
            // In a 12-step scale, step 0 reads "TONIC", 12 reads "PERIOD" and 7 reads "7".
            const int step = tag == kGraphTooltipHarmonicStep ? (harmonic.index == -1 ? -1 : harmonic.step)
                                                              : editor->graphTooltipIndex(false);
            if (step < 0) return "-";
            if (step == 0) return "TONIC";
            // Only the reference-step tag reads the reference scale; the others compare against
            // the active scale's size.
            ScaleHandle& scale = tag == kGraphTooltipRefStep ? plug.referenceScale() : plug.activeScale();
            std::lock_guard<Scale> lock(*scale);
            return step == scale->definition.octsize ? "PERIOD" : std::to_string(step);
        }
        case kGraphTooltipMacroAdjustment: return adjustmentText(editor->graphTooltipIndex(false));
        case kGraphTooltipHarmonic:
            if (harmonic.index == -1) return "-";
            // Harmonics are numbered from 1 and subharmonics are negated, so a subharmonic at
            // index 2 reads "-3".
            return std::to_string(harmonic.subharmonic ? -(harmonic.index + 1) : harmonic.index + 1);
        case kGraphTooltipHarmonicRatio:
            return harmonic.index == -1 ? "-" : ratioText(harmonic.num, harmonic.den, precision);
        case kCircleGraphInnerMenu: {
            // The reference scale's whole name, for the circle graph's
            // shortened one.
            if (plug.referenceIndex.load() == -1) return "NONE";
            ScaleHandle& reference = plug.referenceScale();
            std::lock_guard<Scale> lock(*reference);
            return reference->definition.name;
        }
        case kCreatorDisplayMenu:
        case kGraphTypeMenu: {
            // The atomic is chosen by tag before loading; only choices 0 and 1 have names.
            const int choice = (tag == kGraphTypeMenu ? editor->graphType : editor->creatorDisplay).load();
            if (choice < 0 || choice > 1) return "-";
            return tag == kGraphTypeMenu ? kGraphTypeNames[choice] : kCreatorDisplayNames[choice];
        }
        // numberedScaleName gives none out of range, which reads "-" here.
        case kConvertMidiDestScaleMenu: return numberedScaleName(editor->convertMidiDestScale.load()).value_or("-");
        case kConvertMidiSrcScaleMenu: return numberedScaleName(editor->convertMidiSrcScale.load()).value_or("-");
        default: return std::nullopt;
    }
}

std::optional<std::string> PlugTagText::heldChordText()
{
    // A newly posted record is swapped into the shown chord, so the last chord stays on display
    // until another arrives. The previously shown chord moves into the taken record and is freed
    // with it.
    if (std::unique_ptr<HeldChord> record = plug.heldChord.take()) std::swap(plug.shownHeldChord, *record);
    const std::vector<Ratio>& chord = plug.shownHeldChord.chord;
    const std::vector<Ratio>& reciprocal = plug.shownHeldChord.reciprocal;
    if (chord.empty()) return "-";
    const int mode = editor ? editor->intervalDisplayMode.load() : 0;
    std::string text;
    auto add = [&text](const std::string& item, const char* separator) {
        if (!text.empty()) text += separator;
        text += item;
    };
    if (mode == 1) {
        const LIMConvert measure = plug.getLIMConvert();
        // The loop starts at 1, so the first entry of the chord is left out of the unit list.
        for (size_t i = 1; i < chord.size(); ++i) add(decimalText(measure.ratioToUnits(chord[i].value()), -1, 2), ", ");
        return text;
    }
    if (mode != 0) return "-";
    const bool whole = std::all_of(chord.begin(), chord.end(), [](const Ratio& r) { return isIntegerRatio(r); });
    // This needs all integer ratios, at least three notes and chord display mode 1 or above; any
    // other case falls through to the list of ratios.
    if (whole && chord.size() >= 3 && editor && editor->chordDisplayMode.load() >= 1) {
        // A chord over a common denominator reads as its numerators.
        const std::vector<Ratio>& shown = reciprocal.empty() ? chord : reciprocal;
        // Unlike the other forms, this one includes the first entry. For example, 4/4, 5/4 and 6/4
        // read "4 : 5 : 6".
        for (const Ratio& r : shown) add(decimalText(r.num, -1, 0), " : ");
        // With a reciprocal chord, its first denominator is prefixed with " / ".
        return reciprocal.empty() ? text : decimalText(reciprocal.front().den, -1, 0) + " / " + text;
    }
    for (size_t i = 1; i < chord.size(); ++i) {
        const Ratio& r = chord[i];
        // Integer ratios read as num/den; any other ratio reads as its value with three default
        // decimals.
        add(isIntegerRatio(r) ? decimalText(r.num, -1, 0) + "/" + decimalText(r.den, -1, 0)
                              : decimalText(r.value(), -1, 3),
            ", ");
    }
    return text;
}

}  // namespace rareri
