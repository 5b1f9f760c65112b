// The help texts of the master's controls.
#include "master/editor/Tooltips/TooltipTexts.h"

#include "master/creators/ScaleCreators.h"

#include <algorithm>
#include <iterator>

namespace rareri {

namespace {

// Column bases of the tuning table's cells: a cell's tag is its base plus
// the table step (0 the tonic, S the period).
constexpr int kRatioCells = 2000;
// The bases lie 3000 apart, so the step ranges of different columns stay apart while the step
// count is below 3000. Each column's base itself (the tonic) matches no range here except in the
// key column. Tag 8000, the tonic's frequency cell, falls through to the fixed entry at 8000
// instead.
constexpr int kMeasureCells = 5000;
constexpr int kFrequencyCells = 8000;
constexpr int kIntervalCells = 11000;
constexpr int kKeyCells = 14000;
// The scale list's name cells take tags 1000 to 1127, one per row.
constexpr int kScaleNameCells = 1000;
constexpr int kScaleNameCellCount = 128;
// Macro parameters occupy 8 to 299 inclusive. The fixed entries 0, 1 and 4 to 7 sit below this
// range, so the range check that runs before the table lookup shadows none of them.
constexpr int kFirstMacroParameter = 8;
constexpr int kLastMacroParameter = 299;

// Must stay sorted by ascending tag, because tooltipText finds entries with std::lower_bound. An
// entry out of order may never be found, and with duplicate tags only the first is reachable.
constexpr TooltipEntry kTexts[] = {
    {0, "Bypass retuning and set all devices to use 12-TET."},
    {1, "Click to send pitch bend/sysex dump update from all connected MIDI clients."},
    {4, "Set the waveform for the built-in synth."},
    {5, "Set the release time for the built-in synth."},
    {6, "Set the oscillator output level for the built-in synth."},
    {7, "Set the velocity sensitivity for the built-in synth."},
    {501, "Click to show/hide the setup options page."},
    {506, "Undo last action."},
    {507, "Redo last undone action."},
    {508, "Click and drag to resize the UI."},
    {528, "Display of number of steps in scale."},
    {529, "Click to set the current morph scale."},
    {530, "Click to add/import a scale to end of list."},
    {532, "Click for scale list load and export options."},
    {536, "Click for scale list settings."},
    {563, "Name of the current scale. Double-click to edit."},
    {564, "Information about the current scale. Double-click to edit."},
    {565, "Set the number of scale steps."},
    {566, "Set the size of the keyboard map."},
    {567, "Set the starting key for the keyboard map."},
    {569, "Set the reference note."},
    {570, "Set the reference note frequency."},
    {571, "Set the period as a ratio. Right-click to snap to ratio."},
    {572, "Set the period in interval measures."},
    {573, "Link the reference note to the keyboard map start key. Alt-click to set ref freq to that of map start key."},
    {574, "Click for scale load, save and export options."},
    {583, "Sort tuning table by step."},
    {584, "Sort tuning table by key."},
    {585, "Sort tuning table by ratio."},
    {588, "Click for tuning table options."},
    {593, "Linear tuning graph. Click and drag steps to edit tuning. Double-click to add steps. Right-click to delete."},
    {594, "Drag left/right or use mousewheel to scroll keyboard. Drag up/down or use shift+mousewheel to zoom."},
    {595, "Click keys to play notes. Right-click keys for mapping options."},
    {596, "Click for keyboard mapping load and save options."},
    {599, "Click for keyboard mapping options."},
    {613, "Select a mapping preset that will automatically be applied if the number of steps changes."},
    {629, "Add a new macro."},
    {631, "Click to change the type for this macro. Alt-click to toggle bypass."},
    {632, "Click to select macro polarity."},
    {633, "Click for macro MIDI control assignment options."},
    {634, "Click to toggle between global and scale macros"},
    {635, "Select whether macros are processed in series or parallel."},
    {636, "Click for macro options."},
    {649, "Add a new destination for this macro."},
    {650, "Select steps for this macro destination."},
    {651, "Set detune amount for this macro destination."},
    {653, "Select step for this macro destination."},
    {654, "Set the interval for the current macro value. Ctrl/Cmd-click to use default step interval."},
    {655, "Set the range for this macro as an interval."},
    {656, "Set the range for this macro in positive absolute Hz shift."},
    {657, "Set the range for this macro in negative absolute Hz shift."},
    {658, "Set the step interval for this macro."},
    {659, "Set the priority for the used to determine which step this macro will edit."},
    {660, "Set the priority number for the used to determine which step this macro will edit."},
    {661, "Set the interval range for this macro."},
    {663, "If enabled, macro will have no effect until its value is either changed or returns to 0 after its active "
          "note changes."},
    {664, "Set whether changes from this macro directly affect tuning values, or are only temporary until keys "
          "released."},
    {665, "Set the type of morph for this macro."},
    {666, "Set whether the each step/freq moves to the equivalent or nearest step/freq in the morph scale."},
    {667, "Shift the reference frequency of the scale being morphed to."},
    {668, "Set whether the scale to morph to follows the selected morph scale in the Scale List, or is fixed to a "
          "single scale."},
    {669, "Set the scale this macro will morph to."},
    {670, "Set the limit to which steps will be randomised by this macro."},
    {671, "Set whether random values are regenerated when the macro control value goes to zero."},
    {673, "Set which scale steps this macro will apply to."},
    {674, "Select individual scale steps to which this macro will apply. Drag selected steps from tuning table for "
          "quick selection."},
    {682, "Generate new random values for this macro."},
    {683, "Set the maximum ratio by which this macro will expand the scale."},
    {684, "Set the maximum ratio by which this macro will contract the scale."},
    {686, "Set the upper prime limit allowed when converting intervals to integer ratios."},
    {687, "Set the maximum error allowed when converting intervals to integer ratios."},
    {688, "Set the maximum Tenney height allowed when converting intervals to integer ratios."},
    {689, "Set the maximum number of primary ratios of which a snapped ratio may consist."},
    {690, "Set the type of transposition or modulation."},
    {691, "Set whether the scale is modulated using original scale intervals or adjusted intervals output from "
          "previous macro."},
    {692, "Modulate by intervals relative to the original tonic (off) or modulated tonic (on)."},
    {693, "Assign a MIDI note or CC to reset the tonic drift."},
    {703, "Click to reset the tonic drift."},
    {704, "Set whether this prime will be included in the snapped ratios."},
    {706, "Set the minimum exponent of this prime in the snapped ratios. Ctrl/Cmd-click to reset for no minimum."},
    {707, "Set the maximum exponent of this prime in the snapped ratios. Ctrl/Cmd-click to reset for no maximum."},
    {711, "Set whether this prime will be included when using the snap to ratio right-click menu option."},
    {713, "Set the minimum exponent of this prime in the snapped ratio. Ctrl/Cmd-click to reset for no minimum."},
    {714, "Set the maximum exponent of this prime in the snapped ratio. Ctrl/Cmd-click to reset for no maximum."},
    {722, "Linear tuning graph. Click and drag steps to edit intervals. Double-click to add steps. Right-click to "
          "delete."},
    {723, "Click for graph options."},
    {735, "Switch markers in middle line between harmonics and interval measure scale."},
    {736, "Select the reference scale to show."},
    {745, "Circular tuning graph. Click and drag steps to edit intervals. Double-click to add steps. Right-click to "
          "delete."},
    {758, "Define a mode pattern by entering space-separated step sizes."},
    {760, "Click to change the display of interval values between ratio and interval measures."},
    {762, "Toggle box between scale parameters and tuning table."},
    {764, "Click to select the GUI page."},
    {766, "Click here to hide this tooltip bar. Re-enable it from Setup page."},
    {771, "Select the graph type."},
    {772, "Set locations and file formats to use when performing a bulk scale export."},
    {776, "Click for display options."},
    {782, "Click to change the display of interval values between ratio and interval measures."},
    {799, "Drag and drop to export converted MIDI, or click to export via file save dialog."},
    {8000, "Drag or double-click to set the reference frequecny."},
};

// Inclusive at both ends. When last is below first, nothing matches: with S = 1 the range base+1
// to base+0 is empty, so only the period check can match.
bool within(int tag, int first, int last) { return tag >= first && tag <= last; }

}  // namespace

// Sets count to the number of entries and returns the static array itself, which lives for the
// whole program.
const TooltipEntry* tooltipTable(int& count)
{
    count = int(std::size(kTexts));
    return kTexts;
}

// Checks run in a fixed order, and the first match wins: tuning cells, scale names, macro
// parameters, creator parameters, the preference callback, then the fixed table.
std::string tooltipText(int tag, const TooltipSources& sources)
{
    // Any negative tag, including -1 for "no control", gives empty text before any range is tried.
    if (tag < 0) return {};
    // With the default S = 12, ratio cells 2001 to 2011 get the step text and 2012 gets the period
    // text. The same shape holds for the measure, frequency and interval columns.
    const int S = sources.steps;
    // The cells of the steps between the tonic and the period, then the period's.
    if (within(tag, kRatioCells + 1, kRatioCells + S - 1))
        return "Drag or double-click to edit step interval as ratio. Right-click for table options.";
    // Measure cells follow the same pattern from 5001: for S = 12 that is 5001 to 5011.
    if (within(tag, kMeasureCells + 1, kMeasureCells + S - 1))
        return "Drag or double-click to edit step interval in interval measures. Right-click for table options.";
    // Frequency cells run from 8001 to 8000+S-1. The tonic's cell at 8000 is left to the fixed
    // table.
    if (within(tag, kFrequencyCells + 1, kFrequencyCells + S - 1))
        return "Drag or double-click to edit step frequecny. Right-click for table options.";
    // Interval cells run from 11001. Each describes the interval from the previous step.
    if (within(tag, kIntervalCells + 1, kIntervalCells + S - 1))
        return "Drag or double-click to edit interval between selected step and previous step. Right-click for table "
               "options.";
    // Unlike the other columns, the key column starts at its base, so the tonic's key cell 14000
    // is included. It stops at S-1 and has no period text of its own.
    if (within(tag, kKeyCells, kKeyCells + S - 1))
        return "Click and drag to keyboard to map this step to a key. Right-click for table options.";
    // The period checks come after the step ranges. Those ranges end at base+S-1, so base+S is
    // never captured earlier.
    if (tag == kRatioCells + S) return "Drag or double-click to set the period as a ratio. Right-click for table options.";
    // For S = 12 this is tag 5012.
    if (tag == kMeasureCells + S)
        return "Drag or double-click to set the period in interval measures. Right-click for table options.";
    // For S = 12 this is tag 8012.
    if (tag == kFrequencyCells + S)
        return "Drag or double-click to edit the period frequecny. Right-click for table options.";
    // For S = 12 this is tag 11012.
    if (tag == kIntervalCells + S)
        return "Drag or double-click to edit interval between the period and previous step. Right-click for table "
               "options.";
    // This range is fixed and does not depend on S.
    if (within(tag, kScaleNameCells, kScaleNameCells + kScaleNameCellCount - 1))
        return "Click to select scale. Right-click for scale options. Drag in list to reorder, or drag to "
               "the file manager to export file.";
    // Every macro parameter shares one text.
    if (within(tag, kFirstMacroParameter, kLastMacroParameter)) return "Set macro value. Right-click for macro options.";
    // Every tag at or above the creator base returns from here, even when the result is empty. The
    // preference callback and the fixed table are never consulted for such tags.
    if (tag >= kCreatorTagBase) {
        // The offset packs a creator index in the thousands and a parameter index below 1000. For
        // example, base+2005 gives creator 2, parameter 5.
        const int c = (tag - kCreatorTagBase) / 1000, p = (tag - kCreatorTagBase) % 1000;
        // With no callback set, the result is empty. Out-of-range creators or parameters are left
        // to the callback to answer with empty text.
        return sources.creatorDescription ? sources.creatorDescription(c, p) : std::string();
    }
    // A preference text overrides a fixed text for the same tag. Only an empty answer lets the
    // lookup continue.
    if (sources.preferenceTooltip) {
        // The callback is called with the raw tag, not an offset.
        std::string text = sources.preferenceTooltip(tag);
        // An empty string means "no preference text here", so the fixed table is tried next.
        if (!text.empty()) return text;
    }
    // A binary search for the first entry whose tag is not below the sought one, which relies on
    // the table's ascending order.
    const auto found = std::lower_bound(std::begin(kTexts), std::end(kTexts), tag,
                                        [](const TooltipEntry& entry, int t) { return entry.tag < t; });
    // Only an exact tag match counts. A near entry or the end of the table gives empty text, and a
    // match is copied into the returned string.
    return found != std::end(kTexts) && found->tag == tag ? found->text : std::string();
}

}  // namespace rareri
