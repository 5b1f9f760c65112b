#include "master/editor/Control/RecordViews.h"

#include "master/engine/MasterEDLEntries.h"

#include <optional>

namespace rareri {

namespace {

using enum View;
using H = HarmonicsAsk;

// What a change of the active scale's steps leaves behind: everything that
// shows the steps, their number, their values or what follows from them.
constexpr Views kSteps{tableRows, tableDerived, scaleInfo, scaleList, macroSettings, keyboard, graphs, creatorPanel};
// A change of the values only (the mapping, the reference, the tonic link).
constexpr Views kValues{tableValues, tableDerived, scaleInfo, keyboard, graphs};
// What names a scale of the list: its number and name show in the header's
// selectors, the morph macro's scale, the pickers and the read-outs.
constexpr Views kScaleNames{scaleSelectors,  scaleList,        macroSettings,
                            midiFilePickers, referenceChooser, transposeDrift};
// The macros' views, and what their adjustments move.
constexpr Views kMacros{macroList, macroSettings, macroPrimeTable, tableDerived, keyboard, graphs, transposeDrift};
// A whole state: every view but a new layout.
constexpr Views kEverything = Views::all().without({layout});

// Kinds the engine never hands the editor (it applies a group's or an undo
// step's records one by one and hands each of those; requests and incoming
// MIDI hand what they change as records of their own) have rows without views.
constexpr RecordViewsRow kTable[] = {
    {kEDLUndo, kAnyAction, {}, H::none},
    {kEDLRedo, kAnyAction, {}, H::none},
    {kEDLGroupStart, kAnyAction, {}, H::none},
    {kEDLGroupEnd, kAnyAction, {}, H::none},
    {kEDLParamChange, kAnyAction, {}, H::none},
    {kEDLGroup, kAnyAction, {}, H::none},
    {kEDLGroupUndo, kAnyAction, {}, H::none},
    // The scale list: a selection shows in the list only; every other action
    // changes which scales there are and where. A file loaded into the
    // active scale's place keeps the table's selection and scroll and the
    // line graph's view.
    {kEDLScaleList, ScaleListEDLEntry::kSelect, {scaleList}, H::none},
    {kEDLScaleList, ScaleListEDLEntry::kLoad, kSteps | kScaleNames | kValues | kMacros, H::loadedActive},
    {kEDLScaleList, kAnyAction, kScaleNames | Views{scaleInfo, tableRows, tableDerived, graphs}, H::none},
    // The active, the morph or the reference scale chosen.
    {kEDLScale, 0, kSteps | kMacros | kScaleNames | Views{tableReset, tableValues}, H::rebuildWithoutSelection},
    // The active scale named again keeps every view of it: its table's
    // selection and scroll, the line graph's view, the list's selection.
    {kEDLScale, kActiveScaleNamedAgain, {scaleSelectors, transposeDrift}, H::none},
    {kEDLScale, 1,
     Views{scaleSelectors, scaleList, tableValues, tableDerived, graphs, referenceChooser, transposeDrift}, H::none},
    {kEDLScale, 2, Views{tableValues, tableDerived, graphs, referenceChooser, transposeDrift}, H::none},
    {kEDLScaleName, kAnyAction, kScaleNames | Views{scaleInfo}, H::none},
    {kEDLScaleDescription, kAnyAction, {scaleInfo}, H::none},
    {kEDLSteps, kAnyAction, kSteps, H::reevaluate},
    {kEDLMap, kAnyAction, kValues, H::reevaluate},
    {kEDLTonicLink, kAnyAction, kValues, H::none},
    {kEDLRefFreq, kAnyAction, Views{tableSteps, tableDerived, scaleInfo, keyboard, graphs}, H::none},
    {kEDLRefKey, kAnyAction, kValues, H::none},
    {kEDLPeriod, kAnyAction, Views{tableSteps, tableDerived, scaleInfo, graphs, creatorPanel}, H::movedSteps},
    {kEDLRatio, kAnyAction, Views{tableSteps, tableDerived, scaleInfo, graphs}, H::movedSteps},
    // RESET SCALE also brings the scale's name back.
    {kEDLReset, ResetEDLEntry::kAll, kSteps | kValues | kScaleNames, H::rebuild},
    {kEDLReset, kAnyAction, kSteps | kValues, H::rebuild},
    {kEDLTuningTable, kAnyAction, kSteps, H::rebuild},
    // A key pressed or let go lights it; every other action maps keys.
    {kEDLKeyboard, KeyboardEDLEntry::kNoteOn, {sounding, heldChord}, H::played},
    {kEDLKeyboard, KeyboardEDLEntry::kNoteOff, {sounding, heldChord}, H::played},
    {kEDLKeyboard, KeyboardEDLEntry::kMouseNoteOn, {sounding, heldChord}, H::played},
    {kEDLKeyboard, KeyboardEDLEntry::kMouseNoteOff, {sounding, heldChord}, H::played},
    {kEDLKeyboard, kAnyAction, kValues, H::reevaluate},
    {kEDLKeyboardMenu, kAnyAction, kValues, H::reevaluate},
    {kEDLKeyboardDrop, kAnyAction, kValues, H::reevaluate},
    {kEDLMacroList, kAnyAction, kMacros | Views{scaleList}, H::none},
    {kEDLMacro, kAnyAction, kMacros, H::none},
    {kEDLAdjusterRatio, kAnyAction, kValues, H::movedSteps},
    // The published tuning: what it recomputes (the macros' adjustments).
    {kEDLPublishRequest, kAnyAction, {tableDerived, keyboard, graphs, transposeDrift}, H::reevaluate},
    {kEDLForcedPublishRequest, kAnyAction, {tableDerived, keyboard, graphs, transposeDrift}, H::reevaluate},
    {kEDLReorderScale, kAnyAction, kSteps | kValues, H::rebuild},
    {kEDLStatsBusyNotice, kAnyAction, {statistics}, H::none},
    {kEDLStatsRequest, kAnyAction, {}, H::none},
    // The interval measure changed: every value shown in it.
    {kEDLEditorNotice32, kAnyAction,
     kValues | Views{macroList, macroSettings, macroPrimeTable, setupPrimeTable, creatorPanel, statistics}, H::none},
    {kEDLHeldNotesNotice, kAnyAction, {heldChord}, H::none},
    {kEDLMidi, kAnyAction, {}, H::none},
    {kEDLFreqMacroReset, kAnyAction, kSteps | kValues | Views{tableReset}, H::rebuild},
    {kEDLAdjusterUpdateRequest, kAnyAction, {}, H::none},
    {kEDLAdjusterRefreshRequest, kAnyAction, {}, H::none},
    {kEDLScaleSelectMidi, kAnyAction, {learnMarks}, H::none},
    {kEDLReferenceChangedNotice, kAnyAction, {tableValues, tableDerived, graphs, referenceChooser}, H::none},
    {kEDLTableSelectionNotice, kAnyAction, {tableSelection}, H::selected},
    {kEDLSetMode, kAnyAction, kSteps | kValues, H::rebuild},
    {kEDLController, kAnyAction, {}, H::none},
    {kEDLControllerSetup, kAnyAction, {}, H::none},
    {kEDLScaleCreator, ScaleCreatorEDLEntry::kParamChange, kSteps, H::reevaluate},
    {kEDLScaleCreator, ScaleCreatorEDLEntry::kParamChangeUndoRedo, kSteps, H::reevaluate},
    // A creator chosen or entered: the rows in place (the tuning table clears
    // its selection itself), the line graph's view kept.
    {kEDLScaleCreator, ScaleCreatorEDLEntry::kCreatorSelect, kSteps, H::rebuild},
    {kEDLScaleCreator, ScaleCreatorEDLEntry::kEnterScaleCreator, kSteps, H::rebuild},
    {kEDLScaleCreator, kAnyAction, kSteps | kValues, H::rebuild},
    {kEDLCreatorMode, kAnyAction, kSteps | kValues, H::rebuild},
    {kEDLHarmonicStep, kAnyAction, {graphs}, H::shownStep},
    {kEDLSubPreset, kAnyAction, kMacros, H::none},
    {kEDLEditorStateNotice, kAnyAction, kEverything, H::rebuild},
    {kEDLScaleSelectMidiNotice, kAnyAction, {learnMarks}, H::none},
    {kEDLNoteFilterRequest, kAnyAction, {}, H::none},
    {kEDLBypassRequest, kAnyAction, {}, H::none},
    {kEDLDumpRequest, kAnyAction, {}, H::none},
    {kEDLLoadFromJSON, kAnyAction, kEverything, H::rebuild},
    // The library link made anew: the frame shows whether this master holds the tuning.
    {kEDLReinitialiseRequest, kAnyAction, {layout}, H::none},
    // A snap prime limit gives the macro's prime table its rows.
    {kEDLMacroParam, kAnyAction, kMacros | Views{scaleList}, H::none},
    {kEDLMacroIntervalParam, kAnyAction, kMacros, H::none},
    {kEDLPrimeTableParam, kAnyAction, {macroPrimeTable, setupPrimeTable}, H::none},
    {kEDLResetPrimeTable, kAnyAction, {macroPrimeTable, setupPrimeTable}, H::none},
};

}  // namespace

std::span<const RecordViewsRow> recordViewsTable() { return kTable; }

int32_t rowActionOf(const EDLEntry& entry)
{
    switch (entry.kind) {
        case kEDLScaleList: return static_cast<const ScaleListEDLEntry&>(entry).action;
        case kEDLScale: {
            const auto& e = static_cast<const ScaleEDLEntry&>(entry);
            return e.whichScale == 0 && !e.update ? kActiveScaleNamedAgain : e.whichScale;
        }
        case kEDLReset: return static_cast<const ResetEDLEntry&>(entry).action;
        case kEDLKeyboard: return static_cast<const KeyboardEDLEntry&>(entry).action;
        case kEDLScaleCreator: return static_cast<const ScaleCreatorEDLEntry&>(entry).action;
        default: return kAnyAction;
    }
}

const RecordViewsRow* recordViewsRow(const EDLEntry& entry)
{
    const int32_t action = rowActionOf(entry);
    const RecordViewsRow* kindRow = nullptr;
    for (const RecordViewsRow& row : kTable) {
        if (row.kind != entry.kind) continue;
        if (row.action == action && action != kAnyAction) return &row;
        if (row.action == kAnyAction) kindRow = &row;
    }
    return kindRow;
}

Views viewsOf(const EDLEntry& entry)
{
    const RecordViewsRow* row = recordViewsRow(entry);
    return row ? row->views : Views{};
}

namespace {

// The scale a record that shows rows afresh is about (a scale replaced by
// one with its macros folded in); none for the kinds whose rows name the
// active scale (a scale chosen as the active one, a state read).
std::optional<int> freshRowsScaleOf(const EDLEntry& entry)
{
    if (entry.kind == kEDLFreqMacroReset) return static_cast<const FreqMacroResetEDLEntry&>(entry).scale;
    return std::nullopt;
}

}  // namespace

Views viewsOf(const EDLEntry& entry, int activeScale)
{
    const Views views = viewsOf(entry);
    const std::optional<int> scale = freshRowsScaleOf(entry);
    if (!scale || *scale == activeScale) return views;
    return views.without({View::tableReset});
}

std::vector<int> movedStepsOf(const EDLEntry& entry)
{
    switch (entry.kind) {
        case kEDLRatio: return {static_cast<const RatioEDLEntry&>(entry).step};
        case kEDLPeriod: {
            // With the period, the steps a drag moved along with it.
            std::vector<int> steps{kPeriodMoved};
            for (const IndexedRatio& r : static_cast<const PeriodEDLEntry&>(entry).steps) steps.push_back(r.index);
            return steps;
        }
        case kEDLRefFreq: return {kReferenceMoved};
        case kEDLAdjusterRatio: {
            std::vector<int> steps;
            for (const AdjusterStep& s : static_cast<const AdjusterRatioEDLEntry&>(entry).steps)
                steps.push_back(s.step);
            return steps;
        }
        default: return {};
    }
}

std::vector<UpdateHarmonicsRequest> harmonicsRequestsOf(const EDLEntry& entry, const HarmonicsContext& context)
{
    const RecordViewsRow* row = recordViewsRow(entry);
    switch (row ? row->harmonics : H::none) {
        case H::none: return {};
        case H::played:
            if (!context.showPlayed) return {};
            return {{-1, -1, kReevaluateSteps}};
        case H::selected:
            if (!context.showSelected) return {};
            return {{-1, -1, kReevaluateSteps}};
        case H::reevaluate: return {{kAllHarmonicNumbers, -1, kReevaluateSteps}};
        case H::movedSteps: {
            // A period moves every harmonic reduced into it; a step its own
            // (harmonic requests name table steps, the tonic 0).
            std::vector<UpdateHarmonicsRequest> requests;
            for (int s : movedStepsOf(entry)) {
                if (s == kPeriodMoved) requests.push_back({kAllHarmonicNumbers, -1, kStepRatioChanged});
                if (s >= 0) requests.push_back({-1, s + 1, kStepRatioChanged});
            }
            return requests;
        }
        case H::shownStep: {
            const auto& e = static_cast<const HarmonicStepEDLEntry&>(entry);
            if (e.scale != context.activeScale) return {};
            if (e.step < 0 || e.step >= context.stepCount) return {{kAllHarmonicNumbers, -1, kRebuild}};
            if (e.enable) return {{-1, e.step, kShowStep}};
            // An unpinned step keeps its harmonics while it shows them for
            // another reason: selected, or sounding.
            const auto holds = [&](bool shown, const std::function<bool(int)>& test) {
                return shown && test && test(e.step);
            };
            if (holds(context.showSelected, context.selected) || holds(context.showPlayed, context.sounding)) return {};
            return {{-1, e.step, kHideStep}};
        }
        case H::rebuild: return {{kAllHarmonicNumbers, -1, kRebuild}};
        case H::rebuildWithoutSelection: return {{kAllHarmonicNumbers, -1, kRebuildIgnoringSelection}};
        case H::loadedActive:
            if (static_cast<const ScaleListEDLEntry&>(entry).scale != context.activeScale) return {};
            return {{kAllHarmonicNumbers, -1, kRebuildIgnoringSelection}};
    }
    return {};
}

}  // namespace rareri
