#include "master/editor/TuningTable/TuningTableArea.h"

#include "Libraries/PlugBase/VaneGlobalPreferences.h"
#include "Libraries/UI/Editor/WidgetRegistry.h"
#include "Libraries/UI/Widgets/Tables/nTableContainer.h"
#include "Platform/kit/COptionMenu.h"
#include "Platform/os/Alerts.h"
#include "master/editor/PlugEd.h"
#include "master/editor/TuningTable/TuningTable.h"
#include "master/editor/TuningTable/TypedCellRecords.h"
#include "master/engine/Plug.h"
#include "master/engine/RareriPreferences.h"
#include "master/model/Scale.h"

#include <strings.h>

#include <cmath>
#include <cstdlib>
#include <mutex>

namespace rareri {

namespace {

constexpr double kFrequencyRange = 21999.999, kLowestFrequency = 0.001;
constexpr int kMacroAdjustmentDisplay = 591;
constexpr int kResetTable = 586, kResetMapping = 626, kResetScale = 820;
constexpr int kTableMenu = 589, kScaleParamsMenu = 801, kApproximateMenu = 592;
// The small tuning line's strip at the bottom of the table's frame.
constexpr CCoord kTuningLineHeight = 25;

bool inRange(int tag, int base) { return tag > base && tag <= base + kMaxStepsPerPeriod; }

// Kinds of applied records after which the table shows the scale afresh.
bool changesTable(int32_t kind)
{
    return (kind >= kEDLScaleList && kind <= kEDLReset) || kind == kEDLTuningTable || kind == kEDLKeyboard ||
           kind == kEDLKeyboardMenu || kind == kEDLKeyboardDrop || kind == kEDLMacro || kind == kEDLMacroList ||
           kind == kEDLReorderScale || kind == kEDLSetMode || kind == kEDLScaleCreator || kind == kEDLLoadFromJSON ||
           kind == kEDLUndo || kind == kEDLRedo || kind == kEDLGroup || kind == kEDLGroupUndo;
}

}  // namespace

TuningTableArea::TuningTableArea(PlugEd& editor) : EditorArea(editor), plug(editor.effect())
{
    poster = [this](EDLEntryPtr entry) { plug.postEntry(std::move(entry)); };
}

TuningTableArea::~TuningTableArea() { cJSON_Delete(savedViewState); }

void TuningTableArea::registerWidgets(WidgetRegistry& registry)
{
    registry.add("TuningTable", [this](const LayoutElement& e) -> CView* {
        container = TuningTable::makeWithHeadings(e.rect, e.frame, e.listener, &e.editor, *this, table);
        if (savedViewState) table->readViewState(savedViewState);
        return container;
    });
}

void TuningTableArea::viewsOpened()
{
    if (!table) return;
    fitToFrame();
    table->rebuild(true, false);
    showSortOrder();
}

void TuningTableArea::viewsClosing()
{
    if (table) {
        cJSON_Delete(savedViewState);
        savedViewState = cJSON_CreateObject();
        table->writeViewState(savedViewState);
    }
    table = nullptr;
    container = nullptr;
    fittedFrameHeight = -1;
}

void TuningTableArea::readSettings(const cJSON* state)
{
    const cJSON* ui = savedViewStates(state);
    if (!cJSON_GetObjectItemCaseSensitive(ui, "TuningTable")) return;
    cJSON_Delete(savedViewState);
    savedViewState = cJSON_Duplicate(ui, true);
    if (table) table->readViewState(savedViewState);
}

void TuningTableArea::writeSettings(cJSON* state)
{
    cJSON* ui = viewStatesForWriting(state);
    if (!ui) return;
    if (table)
        table->writeViewState(ui);
    else if (const cJSON* kept =
                 savedViewState ? cJSON_GetObjectItemCaseSensitive(savedViewState, "TuningTable") : nullptr)
        cJSON_AddItemToObject(ui, "TuningTable", cJSON_Duplicate(kept, true));
}

void TuningTableArea::recordApplied(const EDLEntry& entry)
{
    if (!table || !changesTable(entry.kind)) return;
    showSortOrder();
    const auto* tableEntry = entry.kind == kEDLTuningTable ? static_cast<const TuningTableEDLEntry*>(&entry) : nullptr;
    if (tableEntry && tableEntry->action == TuningTableEDLEntry::kInsertSingleTable && !tableEntry->selection.empty())
        table->revealStep(tableEntry->selection.front());
    else
        table->refreshValues();
}

StepSnapshot TuningTableArea::currentSteps()
{
    ScaleHandle& scale = activeScale();
    std::lock_guard<Scale> lock(*scale);
    return takeStepSnapshot(*scale);
}

std::vector<int> TuningTableArea::selectedSteps() const { return table ? table->selectedSteps() : std::vector<int>{}; }

void TuningTableArea::postChanges(const std::vector<StepChange>& changes)
{
    auto group = stepChangeGroup(activeScaleIndex(), changes);
    if (!group) return;
    post(adjusterNotice());
    post(std::move(group));
}

void TuningTableArea::editStep(
    int, const std::function<std::vector<StepChange>(const StepSnapshot&, std::vector<int>)>& edit)
{
    if (table) table->clearPendingClick();
    const StepSnapshot steps = gestureSteps ? *gestureSteps : currentSteps();
    postChanges(edit(steps, selectedSteps()));
}

bool TuningTableArea::controlChanged(int tag, float value)
{
    const double v = value;
    if (inRange(tag, kRatioTagBase) || inRange(tag, kFreqTagBase)) {
        const int s = tag - (tag > kFreqTagBase ? kFreqTagBase : kRatioTagBase) - 1;
        editStep(tag, [&](const StepSnapshot& steps, std::vector<int> selected) {
            return ratioCellEdit(steps, s, v, selected);
        });
        return true;
    }
    if (inRange(tag, kIntervalTagBase)) {
        const int s = tag - kIntervalTagBase - 1;
        editStep(tag, [&](const StepSnapshot& steps, std::vector<int> selected) {
            return intervalCellEdit(steps, s, v, selected);
        });
        return true;
    }
    if (inRange(tag, kMeasureTagBase)) {
        const int s = tag - kMeasureTagBase - 1;
        const LIMConvert m = measure();
        editStep(tag, [&](const StepSnapshot& steps, std::vector<int> selected) {
            return measureCellEdit(steps, m, s, v, selected);
        });
        return true;
    }
    if (tag == kFreqTagBase) {
        const double f = std::isnan(v) ? kDefaultRefFreq : std::clamp(v, 0.0, 1.0) * kFrequencyRange + kLowestFrequency;
        post(std::make_unique<RefFreqEDLEntry>(activeScaleIndex(), f, true));
        return true;
    }
    switch (tag) {
        case kSortStepTag:
        case kSortKeyTag:
        case kSortPitchTag:
            if (value != 0) sortPressed(tag);
            return true;
        case kResetTable: return value != 0 && resetPressed(ResetEDLEntry::kTable);
        case kResetMapping: return value != 0 && resetPressed(ResetEDLEntry::kMapping);
        case kResetScale: return value != 0 && resetPressed(ResetEDLEntry::kAll);
        case kTableMenu:
        case kScaleParamsMenu: return tableMenuChosen(tag, int(value));
        case kApproximateMenu: return approximationChosen(int(value));
        default: break;
    }
    if (tag == kMacroAdjustmentDisplay) {
        editor.macroAdjustmentDisplayDifference = int(value) != 0;
        if (table) table->refreshValues();
        return true;
    }
    return false;
}

void TuningTableArea::sortPressed(int headingTag)
{
    // While the worker is busy the latest press waits; an earlier one that
    // could not be done yet is dropped.
    pendingSort = headingTag;
    sortNow();
}

bool TuningTableArea::sortNow()
{
    if (pendingSort < 0) return true;
    {
        // The order lives in the scale and the worker rewrites it when it
        // applies a step change, so it changes only while the worker is held.
        EngineHold hold(plug, holdSignal);
        if (!hold.obtained()) return false;
        ScaleHandle& scale = activeScale();
        std::lock_guard<Scale> lock(*scale);
        const int mode = pendingSort - kSortStepTag + 1;
        // A first press sorts upwards; each further press on it turns it round.
        scale->setSort(mode, scale->sort == mode ? !scale->sortUp : false);
    }
    pendingSort = -1;
    if (table) table->rebuild(true, false);
    showSortOrder();
    return true;
}

void TuningTableArea::idle()
{
    sortNow();
    fitToFrame();
}

void TuningTableArea::fitToFrame()
{
    const CView* frameView = container ? container->getParentView() : nullptr;
    if (!frameView || !table) return;
    // Only when the frame's height changed (the page layout's tall table).
    const CCoord frameHeight = frameView->getViewSize().height();
    if (frameHeight == fittedFrameHeight) return;
    fittedFrameHeight = frameHeight;
    CRect outer = container->getViewSize();
    const CCoord room = frameHeight - kTuningLineHeight - outer.top;
    const CCoord chrome = TuningTable::kHeaderHeight + 2 * TuningTable::kEndMargin;
    const int rows = std::max(1, int((room - chrome) / TuningTable::kRowHeight));
    const CCoord height = chrome + rows * TuningTable::kRowHeight;
    if (outer.height() == height) return;
    outer.bottom = outer.top + height;
    container->setViewSize(outer);
    container->setMouseableArea(outer);
    CRect inner = table->getViewSize();
    inner.bottom = inner.top + height - TuningTable::kHeaderHeight;
    table->setViewSize(inner);
    table->setMouseableArea(inner);
    table->rebuild(true, false);
}

void TuningTableArea::showSortOrder()
{
    if (!container) return;
    int mode = 1;
    bool up = false;
    {
        ScaleHandle& scale = activeScale();
        std::lock_guard<Scale> lock(*scale);
        mode = scale->sort;
        up = scale->sortUp;
    }
    const int column = mode == 1 ? 0 : mode == 2 ? 1 : mode == 3 ? 2 : -1;
    container->setSortColumn(column, up);
}

bool TuningTableArea::resetPressed(int action)
{
    bool lit = false;
    {
        ScaleHandle& scale = activeScale();
        std::lock_guard<Scale> lock(*scale);
        // A creator-built scale offers no reset; otherwise the button is lit
        // while its part differs from the saved scale.
        const bool steps = scale->stepsModified, mapping = scale->mappingModified;
        lit = !scale->scaleCache && (action == ResetEDLEntry::kTable     ? steps
                                     : action == ResetEDLEntry::kMapping ? mapping
                                                                         : steps || mapping);
    }
    if (!lit) return true;
    auto group = std::make_unique<EDLGroupEntry>();
    group->children.push_back(std::make_unique<ResetEDLEntry>(action, activeScaleIndex(), nullptr));
    post(adjusterNotice());
    post(std::move(group));
    return true;
}

std::string TuningTableArea::menuEntryTitle(int tag, int index)
{
    const int found = editor.findNextIndexWithTag(tag, -1);
    auto* menu = found >= 0 ? dynamic_cast<COptionMenu*>(editor.getControl(found)) : nullptr;
    const COptionMenu::Entry* entry = menu ? menu->getEntry(index) : nullptr;
    return entry ? entry->title : std::string();
}

bool TuningTableArea::tableMenuChosen(int tag, int index)
{
    const std::string title = menuEntryTitle(tag, index);
    auto starts = [&](const char* prefix) { return title.rfind(prefix, 0) == 0; };
    const int scaleIndex = activeScaleIndex();
    EDLEntryPtr entry;
    {
        ScaleHandle& scale = activeScale();
        std::lock_guard<Scale> lock(*scale);
        if (starts("Delete unmapped"))
            entry = deleteUnmappedRecord(*scale, scaleIndex);
        else if (starts("Delete duplicate"))
            entry = deleteDuplicatesRecord(*scale, scaleIndex);
        else if (starts("Invert"))
            entry = invertScaleGroup(*scale, scaleIndex);
        else if (starts("Rearrange"))
            entry = std::make_unique<ReorderScaleEDLEntry>(scaleIndex);
        else
            return false;  // not a table action (the subset from MIDI files is another part's)
    }
    if (entry) {
        post(adjusterNotice());
        post(std::move(entry));
    }
    return true;
}

bool TuningTableArea::approximationChosen(int index)
{
    const int k = std::atoi(menuEntryTitle(kApproximateMenu, index).c_str());
    if (k < 1 || k > plug.scaleCount()) return true;
    const LIMConvert m = measure();
    std::vector<double> target, active;
    {
        ScaleHandle& scale = plug.scaleAt(k - 1);
        std::lock_guard<Scale> lock(*scale);
        target = stepMeasures(*scale, m);
    }
    int refKey = 0;
    {
        ScaleHandle& scale = activeScale();
        std::lock_guard<Scale> lock(*scale);
        active = stepMeasures(*scale, m);
        refKey = scale->definition.refkey;
    }
    if (auto entry = approximationRecord(activeScaleIndex(), refKey, active, target)) {
        post(adjusterNotice());
        post(std::move(entry));
    }
    return true;
}

bool TuningTableArea::cellTextTyped(int tag, const std::string& text)
{
    TypedCellSettings settings;
    settings.scaleIndex = activeScaleIndex();
    settings.measure = measure();
    settings.valueDisplay = editor.valueDisplay;
    settings.isSelected = [this](int stepIndex) { return table && table->isStepSelected(stepIndex + 1); };
    if (gestureSteps) settings.gestureStart = &*gestureSteps;
    TypedCellOutcome outcome;
    {
        ScaleHandle& scale = activeScale();
        std::lock_guard<Scale> lock(*scale);
        outcome = typedCellRecords(*scale, tag, text, settings);
    }
    if (outcome.records) {
        post(adjusterNotice());
        post(std::move(outcome.records));
    } else if (table) {
        // Refused or unchanged: the cell shows the scale's value again.
        table->refreshValues();
    }
    return true;
}

void TuningTableArea::cellGesture(bool begin)
{
    if (begin) {
        if (gestureDepth++ == 0) {
            gestureSteps = currentSteps();
            post(std::make_unique<EDLEntry>(kEDLGroupStart, false));
        }
        return;
    }
    if (gestureDepth == 0) return;
    if (--gestureDepth == 0) {
        gestureSteps.reset();
        post(std::make_unique<EDLEntry>(kEDLGroupEnd, false));
    }
}

ScaleHandle& TuningTableArea::activeScale() { return editor.activeScaleAccessor(); }
int TuningTableArea::activeScaleIndex() { return plug.activeIndex.load(); }
Macros& TuningTableArea::globalMacros() { return plug.macros; }

double TuningTableArea::macroPosition(int listScale, int macro)
{
    return plug.getPlain((listScale == -1 ? 8 : 154) + macro);
}

void TuningTableArea::post(EDLEntryPtr entry)
{
    if (entry && poster) poster(std::move(entry));
}

void TuningTableArea::updateAdjusters() { plug.updateAdjusterRatios(true, nullptr, false); }
LIMConvert TuningTableArea::measure() { return plug.getLIMConvert(); }

SnapLimits TuningTableArea::snapLimits()
{
    SnapLimits limits;
    limits.primeLimit = plug.primeLimit;
    limits.compoundLimit = plug.compoundLimit;
    limits.maxTenneyHeight = plug.maxTenneyHeight;
    limits.measure = measure();
    limits.maxErrorUnits = limits.measure.ratioToUnits(plug.maxError.value());
    limits.primes = plug.primeSettingsAreDefault() ? nullptr : &plug.primeSettings;
    return limits;
}

bool TuningTableArea::fineAdjustByDefault()
{
    const std::optional<std::string> adjust = rareriPreferences().getString("Default Tuning Adjust");
    return adjust && strcasecmp(adjust->c_str(), "Fine") == 0;
}

void TuningTableArea::setContextRow(int index, int step) { editor.setTuningTableContext(index, step); }
PlugBaseJSON& TuningTableArea::json() { return plug; }

void TuningTableArea::selectionChanged()
{
    if (!table) return;
    const std::vector<int> steps = table->selectedSteps();
    editor.tuningTableSelectedStep.store(steps.empty() ? -1 : steps.front());
    // The graphs and their hover read-out follow the selection on the
    // editor's next idle step.
    EDLEntryPtr notice = std::make_unique<EDLEntry>(kEDLTableSelectionNotice, false);
    plug.relayToEditor(notice);
}

void TuningTableArea::alert(const std::string& text) { Alerts::post("Orvix Rareri", text.c_str()); }

}  // namespace rareri
