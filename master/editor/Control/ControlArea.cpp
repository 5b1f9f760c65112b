// The control layer's frame: the hold and gesture restart around every control
// change, the tag ranges in their order, the editor's own frame tags, the
// creator tags, record reflection, the statistics indicator and the harmonics.
#include "master/editor/Control/ControlArea.h"

#include "Libraries/PlugBase/ValueCurves.h"
#include "Libraries/UI/Widgets/Base/WidgetMixins.h"
#include "Platform/kit/CControl.h"
#include "master/editor/Control/ControlRoutes.h"
#include "master/editor/Control/ParameterReflection.h"
#include "master/editor/Control/TagRanges.h"
#include "master/editor/PlugEd.h"
#include "master/engine/Plug.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <mutex>

namespace rareri {

namespace {

constexpr int kSetupTag = 501;
constexpr int kUndoTag = 506;
constexpr int kRedoTag = 507;
constexpr int kSnapMenuTag = 525;
constexpr int kStatisticsTags[] = {716, 717, 718, 719};
// The read-outs of the Transpose macro's drift, the held chord and the line
// graph's reference scale.
constexpr int kTransposeDriftTag = 700, kHeldChordTag = 720, kReferenceScaleTag = 736;
constexpr int kCalculatingStatsTag = 721;
constexpr int64_t kStatisticsIndicatorDelay = 251;  // ms: a short calculation never shows it
constexpr int kKeyboardOnlyLayout = 1;

std::mutex registryMutex;
std::map<const PlugEd*, ControlArea*>& registry()
{
    static std::map<const PlugEd*, ControlArea*> areas;
    return areas;
}

}  // namespace

int64_t editorMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

ControlArea* controlAreaOf(const PlugEd& editor)
{
    std::lock_guard<std::mutex> lock(registryMutex);
    auto found = registry().find(&editor);
    return found == registry().end() ? nullptr : found->second;
}

ControlArea::ControlArea(PlugEd& owner)
    : EditorArea(owner), plug(*static_cast<Plug*>(owner.getEffect())), editGestures(plug, owner.templates),
      settingsToldToHost(owner)
{
    std::lock_guard<std::mutex> lock(registryMutex);
    registry()[&owner] = this;
}

ControlArea::~ControlArea()
{
    std::lock_guard<std::mutex> lock(registryMutex);
    registry().erase(&editor);
}

void ControlArea::showTag(int tag, float value) { plug.setParameterAutomated(tag, value); }

bool ControlArea::controlChanged(int tag, float value)
{
    EngineHold hold = editGestures.hold();
    editGestures.followActiveScale();
    plug.stateChangedFlag.set();
    // A macro's value takes the other selected macro rows along; the
    // framework then sets the macro itself.
    editGestures.moveSelectedMacros(tag, value);
    switch (controlRoute(tag)) {
        case ControlRoute::creatorStep:
        case ControlRoute::creatorMenu:
            // The creators' area steps the option or builds the menu of a
            // parameter that exists (once: one press, one record); any other
            // tag of the family names nothing and ends here.
            return !creatorParameterOf(tag, plug.scaleCreators());
        case ControlRoute::creatorValue: setCreatorValue(tag, value, hold); return true;
        case ControlRoute::scaleSelector: selectScale(tag, value); return true;
        case ControlRoute::editorTag: return editorTagChanged(tag, value);
        default: return false;
    }
}

bool ControlArea::editorTagChanged(int tag, float value)
{
    switch (tag) {
        case kSetupTag: toggleSetupPage(); return true;
        case kUndoTag:
        case kRedoTag:
            if (value == 0.0f) return true;  // the button's release
            plug.postEntry(makePlainEntry(tag == kUndoTag ? kEDLAdjusterUpdateRequest : kEDLAdjusterRefreshRequest));
            plug.postEntry(std::make_unique<EDLEntry>(tag == kUndoTag ? kEDLUndo : kEDLRedo, false));
            return true;
        case kSnapMenuTag: snapMenuChosen(); return true;
        default: return false;
    }
}

void ControlArea::presetMenuChosen(int command)
{
    // A load or reset first makes the pending adjuster ratios an undo step
    // of their own; a save leaves the undo history as it is. The framework
    // then loads or saves with the worker released.
    if (command == kSavePresetCommand || command == kSaveAsDefaultCommand) return;
    EngineHold hold = editGestures.hold();
    if (hold.obtained())
        plug.updateAdjusterRatios(true, nullptr, false);
    else
        plug.postEntry(makePlainEntry(kEDLAdjusterUpdateRequest));  // the worker does it, in turn
}

void ControlArea::toggleSetupPage()
{
    // The page's state is the value SETUP was last set to, also by a page
    // choice or "Keyboard only" that closed it.
    const bool show = !editor.setupPageShown();
    // The views' state survives the page change.
    if (show) editor.storeViewState();
    bool relayout = false;
    if (show && editor.uiLayoutMode == kKeyboardOnlyLayout) {
        // The keyboard-only layout cannot show the setup page.
        editor.uiLayoutMode = editor.lastUILayoutMode;
        editor.lastUILayoutMode = kKeyboardOnlyLayout;
        relayout = true;
    } else if (!show && editor.lastUILayoutMode == kKeyboardOnlyLayout) {
        editor.lastUILayoutMode = editor.uiLayoutMode;
        editor.uiLayoutMode = kKeyboardOnlyLayout;
        relayout = true;
    } else {
        editor.lastUILayoutMode = editor.uiLayoutMode;
    }
    editor.setParameter(kSetupTag, show ? 1.0f : 0.0f);
    if (relayout && !editor.isClosed()) editor.relayout();
}

void ControlArea::selectScale(int tag, float value)
{
    // The field counts in the parameter's steps, as every stepped field
    // does: its value is the scale's index, not the normalised value. One
    // notch or drag step from scale 3 is scale 4, never the list's end.
    const float last = static_cast<float>(std::max(0, plug.scaleCount() - 1));
    const float index = std::isnan(value) ? last : std::clamp(std::round(value), 0.0f, last);
    plug.setParameterAutomated(tag, plug.toNormalised(tag, index));
}

void ControlArea::setCreatorValue(int tag, float value, const EngineHold& hold)
{
    ScaleCreators& creators = plug.scaleCreators();
    const auto cp = creatorParameterOf(tag, creators);
    if (!cp) return;
    const CreatorParamSpec& spec = creatorSpec(creators, *cp);
    double first = 0.0, second = 0.0;
    switch (spec.valueType) {
        case kCreatorValueRatio:
            // The slider's place of the default (where a reset click puts
            // the cell) is the default ratio itself, not a decimal a float's
            // rounding away from it ("1.500" in place of 3/2).
            if (value == plug.getDefaultNormalised(tag)) {
                first = spec.defaultValue.ratio.num;
                second = spec.defaultValue.ratio.den;
            } else {
                first = sliderValueToRatio(value);
                second = 1.0;
            }
            break;
        case kCreatorValueFloat:
            first = normalisedToPlain(spec.curve, value, spec.minimum.floatValue, spec.maximum.floatValue);
            break;
        case kCreatorValueInt: first = value; break;
        default: break;
    }
    changeCreatorParameter(tag, first, second, hold);
}

void ControlArea::changeCreatorParameter(int tag, double first, double second, const EngineHold& hold)
{
    auto entry = std::make_unique<ScaleCreatorEDLEntry>(ScaleCreatorEDLEntry::kParamChange, editGestures.gestureScale(),
                                                        tag);
    entry->paramVal1 = first;
    entry->paramVal2 = second;
    // Within a gesture the change is heard at once, applied here or by the
    // worker in turn, and files no undo record: the gesture's end makes the
    // one undo step from the values it began with. A single change (a menu,
    // a step) is its own.
    if (editGestures.editing()) {
        entry->undoable = false;
        entry->newEdit = false;
        applyNowOrPost(plug, hold, std::move(entry));
    } else {
        plug.postEntry(std::move(entry));
    }
}

void ControlArea::postTableSelectionChanged()
{
    if (tableReadingDepth > 0) {
        editor.engineRecordTaken(EDLEntry(kEDLTableSelectionNotice, false));
        editor.refreshStaleViews();
        return;
    }
    plug.editorQueue.enqueue(std::make_unique<EDLEntry>(kEDLTableSelectionNotice, false));
}

Views ControlArea::shownViews() const
{
    return {View::scaleSelectors, View::learnMarks,       View::statistics, View::transposeDrift,
            View::heldChord,      View::referenceChooser, View::layout};
}

void ControlArea::refreshViews(Views stale)
{
    if (stale.has(View::scaleSelectors)) {
        // The selectors show the active and the morph scale the engine holds.
        const std::pair<int, int> shown[] = {{kParamScale, plug.activeIndex.load()},
                                             {kParamMorphScale, plug.morphIndex.load()}};
        for (const auto& [tag, scale] : shown) editor.setParameter(tag, plug.toNormalised(tag, float(scale)));
    }
    if (stale.has(View::learnMarks)) editor.updateMidiLearnMarks();
    if (stale.has(View::statistics)) {
        statisticsBusySince = plug.statsBusy.load() ? editorMilliseconds() : 0;
        for (int tag : kStatisticsTags) editor.setParameter(tag, 0.0f);
    }
    // The read-outs whose texts name scales, the drift and the held chord
    // make their texts again.
    for (const auto& [view, tag] :
         {std::pair{View::transposeDrift, kTransposeDriftTag}, std::pair{View::heldChord, kHeldChordTag},
          std::pair{View::referenceChooser, kReferenceScaleTag}})
        if (stale.has(view)) editor.setParameter(tag, 0.0f);
    // The held chord's ratios follow a retuned scale: the engine makes its
    // record again and hands it back.
    if (stale.has(View::tableDerived)) editor.postToEngine(makePlainEntry(kEDLHeldNotesNotice));
    if (stale.has(View::layout)) editor.requestRelayout();
}

void ControlArea::markScaleSelectors()
{
    auto selectedByMidi = [this](bool morph) {
        const Plug::ScaleSelectWords words = plug.scaleSelectMidi[morph ? 1 : 0].load();
        return words.control != 0 || words.stepWord != -1;
    };
    const bool marked[2] = {selectedByMidi(false), selectedByMidi(true)};
    for (int i = 0; i < editor.getControlCount(); ++i) {
        CControl* control = editor.getControl(i);
        const long tag = control->getTag();
        if (tag != kParamScale && tag != kParamMorphScale) continue;
        if (!marked[tag == kParamMorphScale ? 1 : 0]) continue;
        if (auto* learnable = dynamic_cast<nCanMIDILearn*>(control)) learnable->setMIDILearn(true);
    }
}

float ControlArea::parameterChanged(int tag, float value)
{
    ParameterContext context;
    context.page = editor.uiPage;
    if (stepIndexOfCell(tag, kTonicRatio) >= 0) {
        ScaleHandle& scale = plug.activeScale();
        std::lock_guard<Scale> lock(*scale);
        context.stepCount = scale->definition.octsize;
        context.creatorBuilt = scale->scaleCache != nullptr;
    }
    const ParameterReflection reflection = reflectParameter(tag, value, context);
    for (const UpdateHarmonicsRequest& r : reflection.harmonics) harmonicsRequests.request(r.a, r.b, r.kind);
    for (const auto& [shown, v] : reflection.alsoShown) editor.setParameter(shown, v);
    return reflection.value;
}

void ControlArea::idle()
{
    updateStatisticsIndicator();
    processHarmonics();
    noteSettingsEdits();
}

void ControlArea::noteSettingsEdits()
{
    const ViewSettings& now = editor;
    if (now == settingsToldToHost) return;
    settingsToldToHost = now;
    plug.noteEdited();
}

void ControlArea::updateStatisticsIndicator()
{
    const bool shown = statisticsBusySince != 0 && editorMilliseconds() - statisticsBusySince >= kStatisticsIndicatorDelay;
    const float value = shown ? 1.0f : 0.0f;
    if (value == statisticsIndicator) return;
    statisticsIndicator = value;
    editor.setParameter(kCalculatingStatsTag, value);
}

bool ControlArea::processHarmonics()
{
    if (harmonicsRequests.quiet()) return false;
    ScaleHandle& scale = plug.activeScale();
    HarmonicsSource source;
    {
        std::lock_guard<Scale> lock(*scale);
        source.stepCount = scale->definition.octsize;
    }
    source.hasTuningTable = static_cast<bool>(editGestures.isStepSelected);
    source.pinned = [&scale](int s) {
        std::lock_guard<Scale> lock(*scale);
        return scale->displayHarmonics.test(static_cast<size_t>(s));
    };
    source.sounding = [this](int s) { return plug.isStepSounding(s); };
    // The harmonics count table steps (the tonic is 0); the selection steps.
    source.selected = [this](int s) { return editGestures.isStepSelected && editGestures.isStepSelected(s - 1); };
    const bool reduced = editor.showHarmonicsOctaveReduced;
    source.ratio = [&scale, reduced](int s, int n, bool sub) {
        std::lock_guard<Scale> lock(*scale);
        if (sub) return reduced ? scale->subharmonicInPeriod(s, n) : scale->subharmonic(s, n);
        return reduced ? scale->harmonicInPeriod(s, n) : scale->harmonic(s, n);
    };
    HarmonicsOptions options;
    options.shown = editor.displayHarmonics;
    options.harmonicType = editor.harmonicType;
    options.showPlayed = editor.showPlayedHarmonics;
    options.showSelected = editor.showSelectedHarmonics;
    return harmonicsRequests.process(source, options);
}


}  // namespace rareri
