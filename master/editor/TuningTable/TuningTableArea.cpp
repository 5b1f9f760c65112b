#include "master/editor/TuningTable/TuningTableArea.h"

#include "Libraries/PlugBase/VaneGlobalPreferences.h"
#include "Libraries/UI/Editor/WidgetRegistry.h"
#include "Libraries/UI/Widgets/Buttons/KickButtons.h"
#include "Libraries/UI/Widgets/Tables/nTableContainer.h"
#include "Platform/kit/COptionMenu.h"
#include "Platform/os/Alerts.h"
#include "master/editor/BoxLayout.h"
#include "master/editor/Control/ControlArea.h"
#include "master/editor/Control/SetupSnapLimits.h"
#include "master/editor/Control/TypedRatio.h"
#include "master/editor/PlugEd.h"
#include "master/editor/PopupMenus.h"
#include "master/editor/TuningTable/TableMenu.h"
#include "master/editor/TuningTable/TuningTable.h"
#include "master/editor/TuningTable/TypedCellRecords.h"
#include "master/engine/Plug.h"
#include "master/engine/RareriPreferences.h"
#include "master/model/Scale.h"

#include <strings.h>

#include <cmath>
#include <cstdlib>
#include <mutex>
#include <utility>

namespace rareri {

namespace {

constexpr double kFrequencyRange = 21999.999, kLowestFrequency = 0.001;
// Reset buttons: lit while there is something to reset.
constexpr uint32_t kResetLit = 0xff8bafc6, kResetUnlit = 0xff3a3f46;

bool inRange(int tag, int base) { return tag > base && tag <= base + kMaxStepsPerPeriod; }

}  // namespace

// The table menu's choices: its macro items make a macro of every edited
// step; the others go to the editor like any control's change.
class TuningTableArea::TableMenuChoices : public CControlListener {
public:
    explicit TableMenuChoices(TuningTableArea& area) : area(area) {}
    void valueChanged(CControl* control) override
    {
        const int tag = control->getTag();
        if (tag >= kCreateBendTag && tag <= kScaleSwitchTag) {
            if (area.table) area.table->tableMacroChosen(tag, int(control->getValue()));
            return;
        }
        area.editor.valueChanged(control);
    }

private:
    TuningTableArea& area;
};

TuningTableArea::TuningTableArea(PlugEd& editor)
    : EditorArea(editor), plug(editor.effect()), menuChoices(std::make_unique<TableMenuChoices>(*this))
{
    poster = [this](EDLEntryPtr entry) { plug.postEntry(std::move(entry)); };
}

TuningTableArea::~TuningTableArea()
{
    // Kept across layouts, so a gesture that ends after one still counts.
    if (ControlArea* control = controlAreaOf(editor)) control->gestures().rowGesture = nullptr;
    cJSON_Delete(savedViewState);
}

void TuningTableArea::registerWidgets(WidgetRegistry& registry)
{
    registry.add("TuningTable", [this](const LayoutElement& e) -> CView* {
        container = TuningTable::makeWithHeadings(e.rect, e.frame, e.listener, &e.editor, *this, table);
        // The editor retitles its measure column when the measure changes.
        editor.views.container(TableBox::tuningTable) = container;
        ControlArea::TableReading reading(controlAreaOf(editor));
        if (savedViewState) table->readViewState(savedViewState);
        return container;
    });
}

void TuningTableArea::viewsOpened()
{
    // A graph's marker drag, like a cell's, moves the other selected rows
    // from where the gesture began.
    if (ControlArea* control = controlAreaOf(editor))
        control->gestures().rowGesture = [this](bool begin) { cellGesture(begin); };
    if (!table) return;
    layoutTuningTableColumns();
    table->rebuild(true, false);
    showSortOrder();
    resetButtons = {};
    for (int tag : {kResetTable, kResetMapping, kResetScale})
        for (int i = editor.findNextIndexWithTag(tag, -1); i >= 0; i = editor.findNextIndexWithTag(tag, i))
            if (auto* button = dynamic_cast<nTTKickButton*>(editor.getControl(i))) resetButtons.push_back(button);
    litResets = -1;
    lightResetButtons();
}

void TuningTableArea::viewsClosing()
{
    resetButtons.clear();
    if (table) {
        cJSON_Delete(savedViewState);
        savedViewState = cJSON_CreateObject();
        table->writeViewState(savedViewState);
    }
    table = nullptr;
    container = nullptr;
}

void TuningTableArea::readSettings(const cJSON* state)
{
    // A loaded container replaces the kept one, even when it holds no part
    // of the table's: the previous state's selection and scroll go with it.
    const cJSON* ui = savedViewStates(state);
    if (!ui) return;
    cJSON_Delete(savedViewState);
    savedViewState = cJSON_Duplicate(ui, true);
    ControlArea::TableReading reading(controlAreaOf(editor));
    if (table) table->readViewState(savedViewState, true);
}

void TuningTableArea::writeSettings(cJSON* state)
{
    cJSON* ui = viewStatesForWriting(state);
    if (!ui) return;
    if (table)
        table->writeViewState(ui);
    else if (const cJSON* kept =
                 savedViewState ? cJSON_GetObjectItemCaseSensitive(savedViewState, "TuningTable") : nullptr)
        replaceMember(ui, "TuningTable", cJSON_Duplicate(kept, true));
}

void TuningTableArea::recordApplied(const EDLEntry& entry)
{
    // The steps a record moved: their rows alone take the new values when
    // nothing else of the table is stale.
    for (int s : movedStepsOf(entry)) {
        if (s == kReferenceMoved)
            referenceMoved = true;
        else
            movedSteps.push_back(s);
    }
    if (!table) return;
    // A creator chosen for the active scale, or its creator entered, makes
    // the scale's steps anew: the selection would name steps of the old ones.
    if (entry.kind == kEDLScaleCreator) {
        const auto& creatorEntry = static_cast<const ScaleCreatorEDLEntry&>(entry);
        const bool made = creatorEntry.action == ScaleCreatorEDLEntry::kCreatorSelect ||
                          creatorEntry.action == ScaleCreatorEDLEntry::kEnterScaleCreator;
        if (made && creatorEntry.scale == activeScaleIndex()) {
            ControlArea::TableReading reading(controlAreaOf(editor));
            table->selectOnlyStep(-1);
        }
        return;
    }
    // An inserted row (from the table or the tuning line, or put back by an
    // undo) is selected and scrolled to; one inserted from the tuning line,
    // or put back by undoing a removal, is also where Shift+arrow keys extend
    // the selection from. After a removal the selection would name other
    // steps, so it goes.
    if (entry.kind != kEDLTuningTable) return;
    const auto& tableEntry = static_cast<const TuningTableEDLEntry&>(entry);
    switch (tableEntry.action) {
        case TuningTableEDLEntry::kInsertSingleTable:
        case TuningTableEDLEntry::kInsertSingleTableUndo:
        case TuningTableEDLEntry::kInsertSingleLine:
        case TuningTableEDLEntry::kInsertSingleLineUndo:
        case TuningTableEDLEntry::kInsertUndo: {
            if (tableEntry.selection.empty()) break;
            const int step = tableEntry.selection.front();
            const bool anchored = tableEntry.action == TuningTableEDLEntry::kInsertSingleLine ||
                                  tableEntry.action == TuningTableEDLEntry::kInsertUndo;
            table->revealStep(step, anchored ? step : -1);
            break;
        }
        case TuningTableEDLEntry::kRemoveSingleUndo:
        case TuningTableEDLEntry::kRemove:
        case TuningTableEDLEntry::kRemoveUndo:
            table->selectOnly(-1);
            table->rebuild(true, false);
            selectionChanged();
            break;
        default: break;
    }
}

void TuningTableArea::parameterShown(int tag, float value)
{
    if (!inRange(tag, kRatioTagBase)) return;
    if (table) table->markStepRows(tag - kRatioTagBase - 1, value);
    editor.markStale({View::graphs});
}

void TuningTableArea::refreshViews(Views stale)
{
    const std::vector<int> moved = std::exchange(movedSteps, {});
    const bool headerMoved = std::exchange(referenceMoved, false);
    if (!table) return;
    if (stale.has(View::sounding)) table->redrawRows();
    if (!stale.anyOf({View::tableRows, View::tableReset, View::tableValues, View::tableSteps, View::tableDerived}))
        return;
    showSortOrder();
    // Sorted by key, the order follows every change of the mapping (or of
    // the mode a Transpose macro shifts), though such a change leaves only
    // the values or derived cells behind: a new order rebuilds the rows (a
    // held press defers it to the idle step).
    mappedResortWanted = true;
    const bool resorted = resortMapped();
    if (stale.anyOf({View::tableReset, View::tableRows}) || resorted) {
        // Another scale, other rows or another order: nothing of the old
        // rows is kept.
        table->rebuild(!stale.has(View::tableReset), false);
        return;
    }
    // Every row reads its values again, or only the rows of the steps that
    // moved (a drag, a typed value) take their new values.
    if (stale.has(View::tableValues)) {
        if (!table->refreshValues()) editor.markStale({View::tableValues});  // the rows are busy: next step
    } else if (stale.has(View::tableSteps)) {
        markMovedSteps(moved, headerMoved);
    }
    // The frequencies, keys and macro adjustments that publishing the
    // tuning recomputes.
    if (stale.has(View::tableDerived) && !table->refreshDerivedCells()) editor.markStale({View::tableDerived});
}

void TuningTableArea::markMovedSteps(const std::vector<int>& steps, bool header)
{
    std::vector<std::pair<int, float>> values;
    float reference = 0.0f;
    {
        ScaleHandle& scale = activeScale();
        std::lock_guard<Scale> lock(*scale);
        const int n = scale->definition.octsize;
        for (int s : steps) {
            const int step = s == kPeriodMoved ? n - 1 : s;
            if (step >= 0 && step < n) values.emplace_back(step, float(scale->stepSliderValue(step)));
        }
        reference = float((scale->definition.reffreq - kLowestFrequency) / kFrequencyRange);
    }
    for (const auto& [step, value] : values) table->markStepRows(step, value);
    if (header) table->markHeaderRow(reference);
}

bool TuningTableArea::resortMapped()
{
    // Not while a press or a value drag is on the table: its rows stay put
    // under the pointer until it is let go.
    if (!mappedResortWanted || !table || table->isPressHeld() || gestureDepth > 0) return false;
    mappedResortWanted = false;
    ScaleHandle& scale = activeScale();
    std::lock_guard<Scale> lock(*scale);
    if (scale->sort != 2) return false;
    const std::vector<int> before = scale->displayOrder;
    scale->setSort(2, scale->sortUp);
    return scale->displayOrder != before;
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

const StepSnapshot* TuningTableArea::gestureStart()
{
    if (gestureDepth == 0) return nullptr;
    // Another scale made active mid-gesture: the gesture goes on from that
    // scale's steps, never from the old one's.
    if (const int active = activeScaleIndex(); !gestureSteps || gestureStepsScale != active) {
        gestureSteps = currentSteps();
        gestureStepsScale = active;
    }
    return &*gestureSteps;
}

void TuningTableArea::editStep(
    int, const std::function<std::vector<StepChange>(const StepSnapshot&, std::vector<int>)>& edit)
{
    if (table) table->clearPendingClick();
    const StepSnapshot* start = gestureStart();
    postChanges(edit(start ? *start : currentSteps(), selectedSteps()));
}

bool TuningTableArea::controlChanged(int tag, float value)
{
    const double v = value;
    if (inRange(tag, kRatioTagBase) || inRange(tag, kFreqTagBase)) {
        const int s = tag - (tag > kFreqTagBase ? kFreqTagBase : kRatioTagBase) - 1;
        // A graph's dragged marker may snap (it reports as the ratio row).
        ControlArea* control = inRange(tag, kRatioTagBase) ? controlAreaOf(editor) : nullptr;
        if (const MarkerMove move = control && control->gestures().markerSnap
                                        ? control->gestures().markerSnap(s, cellValueRatio(v).value())
                                        : MarkerMove{};
            move.snapping) {
            if (move.ratio)
                editStep(tag, [&](const StepSnapshot& steps, std::vector<int> selected) {
                    return ratioStepEdit(steps, s, *move.ratio, selected);
                });
            return true;
        }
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
        case kResetTable: return value == 0 || resetPressed(tag, ResetEDLEntry::kTable);
        case kResetMapping: return value == 0 || resetPressed(tag, ResetEDLEntry::kMapping);
        case kResetScale: return value == 0 || resetPressed(tag, ResetEDLEntry::kAll);
        case kGUITableMenu:
            if (value != 0) openTableMenu();
            return true;
        case kTableMenu:
        case kScaleParamsMenu: return tableMenuChosen(tag, int(value));
        case kApproximateMenuTag: return approximationChosen(int(value));
        default: break;
    }
    // Another view's macro command (the macro list takes dropped rows so):
    // a macro of the table's selected steps, when it holds any.
    if (tag >= kCreateBendTag && tag <= kScaleSwitchTag) {
        if (table && !table->selectedStepsBeyondTonic().empty()) table->selectionMacroChosen(tag, int(value));
        return true;
    }
    if (tag == kMacroDisplayMenuTag) {
        // "Difference" shows each step's adjustment alone, "Absolute" the
        // adjusted value.
        editor.macroAdjustmentDisplayDifference = int(value) != 0;
        editor.showsAdjustmentsAlone.store(editor.macroAdjustmentDisplayDifference);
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
        if (!writesDirectly(plug, hold)) return false;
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
    if (table) table->setKeyboardEnabled(editor.acceptKeyboardInput);
    followCreatorMode();
    sortNow();
    if (resortMapped()) table->rebuild(true, false);
    layoutTuningTableColumns();
    lightResetButtons();
}

void TuningTableArea::followCreatorMode()
{
    if (!table) return;
    bool creator = false;
    {
        ScaleHandle& scale = activeScale();
        std::lock_guard<Scale> lock(*scale);
        creator = scale->scaleCache != nullptr;
    }
    if (creator == table->isDisabled()) return;
    // The rows' cells take the table's state when they are filled.
    table->setDisabled(creator);
    table->rebuild(true, false);
}

void TuningTableArea::layoutTuningTableColumns()
{
    if (!container) return;
    bool macros = false;
    {
        std::lock_guard<std::mutex> lock(plug.macros.mutex);
        macros = plug.macros.count() > 0;
    }
    if (!macros) {
        ScaleHandle& scale = activeScale();
        std::lock_guard<Scale> scaleLock(*scale);
        std::lock_guard<std::mutex> lock(scale->macros.mutex);
        macros = scale->macros.count() > 0;
    }
    if (TuningTable::layOutColumns(*container, macros)) table->rebuild(true, false);
}

int TuningTableArea::resetsWanted()
{
    ScaleHandle& scale = activeScale();
    std::lock_guard<Scale> lock(*scale);
    // A creator-built scale offers no reset.
    if (scale->scaleCache) return 0;
    return (scale->stepsModified ? 1 : 0) | (scale->mappingModified ? 2 : 0);
}

bool TuningTableArea::resetLit(int tag, int wanted)
{
    return tag == kResetTable ? (wanted & 1) != 0 : tag == kResetMapping ? (wanted & 2) != 0 : wanted != 0;
}

void TuningTableArea::lightResetButtons()
{
    if (resetButtons.empty()) return;
    const int wanted = resetsWanted();
    if (wanted == litResets) return;
    litResets = wanted;
    for (nTTKickButton* button : resetButtons) {
        const bool lit = resetLit(button->getTag(), wanted);
        button->setActive(lit);
        button->setOffColour(lit ? kResetLit : kResetUnlit);
        button->invalid();
    }
}

void TuningTableArea::openTableMenu()
{
    COptionMenu* menu = editor.popupMenu(kTableMenu);
    if (!menu) return;
    const TableMenuFacts facts = readTableMenuFacts(plug, editor.macroAdjustmentDisplayDifference);
    fillTableMenu(*menu, facts, menuChoices.get());
    if (table && !facts.creator) {
        menu->addEntry("---MACRO---", -1, COptionMenu::kMenuTitle);
        table->addEditedStepsMacroMenu(*menu);
    }
    // Choices in the sub-menus come back under their own tags.
    menu->setListener(menuChoices.get());
    editor.popUpMenuAtPointer(menu);
}

void TuningTableArea::laidOut()
{
    if (!container || !table) return;
    const TableBottoms bottoms = tuningTableBottoms(editor.uiLayoutMode, editor.tableMode, editor.showSmallTuningLine);
    CRect outer = container->getViewSize();
    outer.bottom = bottoms.container;
    container->setViewSize(outer);
    container->setMouseableArea(outer);
    CRect inner = table->getViewSize();
    inner.bottom = bottoms.table;
    table->setViewSize(inner);
    table->setMouseableArea(inner);
    table->rebuildAfterLayout();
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

bool TuningTableArea::resetPressed(int tag, int action)
{
    // A button that is not lit resets nothing.
    if (!resetLit(tag, resetsWanted())) return true;
    auto group = std::make_unique<EDLGroupEntry>();
    group->children.push_back(std::make_unique<ResetEDLEntry>(action, activeScaleIndex(), nullptr));
    post(adjusterNotice());
    post(std::move(group));
    return true;
}

std::string TuningTableArea::menuEntryTitle(int tag, int index)
{
    COptionMenu* menu = editor.popupMenu(tag);
    // The table menu's sub-menus are made with it.
    if (COptionMenu* tableMenu = menu ? nullptr : editor.popupMenu(kTableMenu))
        for (int32_t i = 0; i < tableMenu->getNbEntries() && !menu; ++i)
            if (COptionMenu* sub = tableMenu->getSubMenu(i); sub && sub->getTag() == tag) menu = sub;
    if (!menu) {
        const int found = editor.findNextIndexWithTag(tag, -1);
        menu = found >= 0 ? dynamic_cast<COptionMenu*>(editor.getControl(found)) : nullptr;
    }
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
    const int k = std::atoi(menuEntryTitle(kApproximateMenuTag, index).c_str());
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
    settings.gestureStart = gestureStart();
    TypedCellOutcome outcome;
    {
        ScaleHandle& scale = activeScale();
        std::lock_guard<Scale> lock(*scale);
        outcome = typedCellRecords(*scale, tag, text, settings);
    }
    if (outcome.refused && !text.empty()) alert(refusedTextMessage(text));
    if (outcome.records) {
        post(adjusterNotice());
        post(std::move(outcome.records));
    } else if (table) {
        // Refused or unchanged: the cell shows the scale's value again.
        table->refreshValues();
    }
    return true;
}

bool TuningTableArea::isStepSounding(int step) { return plug.isStepSounding(step); }

void TuningTableArea::cellGesture(bool begin)
{
    // The editor's gesture makes the cell's records one undo step; the table
    // keeps the steps the drag started from.
    if (begin) {
        if (gestureDepth++ == 0) {
            gestureSteps.reset();
            gestureStart();
        }
        return;
    }
    if (gestureDepth == 0) return;
    if (--gestureDepth == 0) gestureSteps.reset();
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

LIMConvert TuningTableArea::measure() { return plug.getLIMConvert(); }

SnapLimits TuningTableArea::snapLimits() { return setupSnapSettings(plug); }

bool TuningTableArea::fineAdjustByDefault()
{
    const std::optional<std::string> adjust = rareriPreferences().getString("Default Tuning Adjust");
    return adjust && strcasecmp(adjust->c_str(), "Fine") == 0;
}

void TuningTableArea::setContext(int step, int row)
{
    editor.setTuningTableContext(step);
    // The rows' texts count the row in the scale's own order: a turned-round
    // table counts it from its far end.
    bool turned = false;
    if (row >= 0 && table) {
        ScaleHandle& scale = activeScale();
        std::lock_guard<Scale> lock(*scale);
        turned = scale->sortUp;
    }
    editor.tuningTableSelectedIndex.store(turned ? table->getRowCount() - 1 - row : row);
}
PlugBaseJSON& TuningTableArea::json() { return plug; }

void TuningTableArea::selectionChanged()
{
    if (!table) return;
    // The graph tooltip follows the row selected last.
    const int row = table->lastSelectedRow();
    const std::vector<int> steps = table->selectedSteps();
    const int step = row >= 0 && table->isRowSelected(row) ? table->stepOfRow(row) : steps.empty() ? -1 : steps.front();
    editor.tuningTableSelectedStep.store(step);
    if (ControlArea* control = controlAreaOf(editor)) control->postTableSelectionChanged();
}

void TuningTableArea::alert(const std::string& text) { Alerts::post("Orvix Rareri", text.c_str()); }

}  // namespace rareri
