#pragma once
// The tuning-table part of the master's editor: it makes the table view for
// the layout, turns the value cells' changes (drags, wheel steps, typed
// values) into ratio records for the engine, refreshes the rows when the
// engine hands back what it applied, and keeps the table's view state.
// The sort headings are the one change it makes itself: the row order is
// view state kept in the scale, set while the engine's worker is held.
//
// A drag or a text entry is one undo step: its records are posted between
// the engine's group markers, each computed against the steps as they stood
// when the gesture began.

#include "master/editor/Control/EngineHold.h"
#include "master/editor/EditorArea.h"
#include "master/editor/TuningTable/StepValueEdits.h"
#include "master/editor/TuningTable/TuningTableHost.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class nTableContainer;
class nTTKickButton;

namespace rareri {

class Plug;
class TuningTable;
struct TableMenuFacts;

class TuningTableArea : public EditorArea, public TuningTableHost {
public:
    explicit TuningTableArea(PlugEd& editor);
    ~TuningTableArea() override;

    void registerWidgets(WidgetRegistry& registry) override;
    bool controlChanged(int tag, float value) override;
    void recordApplied(const EDLEntry& entry) override;
    // A step's ratio sent as a parameter (a priority adjuster moved by
    // automation or MIDI writes the step without a record): the rows of
    // the step take it.
    void parameterShown(int tag, float value) override;
    Views shownViews() const override
    {
        return {View::tableRows, View::tableReset, View::tableValues, View::tableSteps, View::tableDerived,
                View::sounding};
    }
    void refreshViews(Views stale) override;
    void idle() override;
    void viewsOpened() override;
    // The container and the table take the heights of the layout mode, the
    // table mode and the small tuning line.
    void laidOut() override;
    void viewsClosing() override;
    void readSettings(const cJSON* state) override;
    void writeSettings(cJSON* state) override;

    // The view while the editor is open, else null.
    TuningTable* view() const { return table; }
    // Where posted records go; the engine's queue unless a test says otherwise.
    std::function<void(EDLEntryPtr)> poster;

    // TuningTableHost.
    ScaleHandle& activeScale() override;
    int activeScaleIndex() override;
    Macros& globalMacros() override;
    double macroPosition(int listScale, int macro) override;
    void post(EDLEntryPtr entry) override;
    LIMConvert measure() override;
    SnapLimits snapLimits() override;
    bool fineAdjustByDefault() override;
    void setContext(int step, int row) override;
    PlugBaseJSON& json() override;
    void selectionChanged() override;
    bool isStepSounding(int step) override;
    void alert(const std::string& text) override;
    bool cellTextTyped(int tag, const std::string& text) override;
    void cellGesture(bool begin) override;

private:
    // A value cell's new ratio for step index s (cell column by tag).
    void editStep(int tag, const std::function<std::vector<StepChange>(const StepSnapshot&, std::vector<int>)>& edit);
    void postChanges(const std::vector<StepChange>& changes);
    // The table actions of the reset buttons and the table menus; false for
    // a choice that is not the table's.
    bool resetPressed(int tag, int action);
    // Bit 1: the steps differ from the saved scale, bit 2: the mapping does
    // (neither for a creator-built scale); whether a reset button is lit by them.
    int resetsWanted();
    static bool resetLit(int tag, int wanted);
    void lightResetButtons();
    // The table menu built afresh and popped up at the pointer.
    void openTableMenu();
    bool tableMenuChosen(int tag, int index);
    bool approximationChosen(int index);
    // A sort heading pressed: the order changes under the engine hold, at
    // once or, while the worker is busy, at a later idle step.
    void sortPressed(int headingTag);
    bool sortNow();
    void showSortOrder();
    // Sorted by key, the active scale is sorted again (its mapping may have
    // changed); true when the order changed. Waits while the table is pressed.
    bool resortMapped();
    bool mappedResortWanted = false;
    // What the records since the last idle step moved: single steps (the
    // period as kPeriodMoved) and the reference frequency.
    void markMovedSteps(const std::vector<int>& steps, bool header);
    std::vector<int> movedSteps;
    bool referenceMoved = false;
    // While a scale creator builds the active scale its steps are the
    // creator's: the table's cells take no edits.
    void followCreatorMode();
    // The macro adjustment column shows while the global list or the active
    // scale holds macros.
    void layoutTuningTableColumns();
    // The title of entry index of the option menu with tag; empty without one.
    std::string menuEntryTitle(int tag, int index);
    StepSnapshot currentSteps();
    // The steps a running cell gesture started from (null outside one).
    const StepSnapshot* gestureStart();
    std::vector<int> selectedSteps() const;

    Plug& plug;
    TuningTable* table = nullptr;
    nTableContainer* container = nullptr;
    int gestureDepth = 0;
    // The steps of the scale (index) a cell gesture started on.
    std::optional<StepSnapshot> gestureSteps;
    int gestureStepsScale = -1;
    cJSON* savedViewState = nullptr;
    HoldSignal holdSignal;
    int pendingSort = -1;  // the heading tag whose sort waits for the hold
    class TableMenuChoices;
    std::unique_ptr<TableMenuChoices> menuChoices;
    std::vector<nTTKickButton*> resetButtons;  // the layout's, while open
    int litResets = -1;                         // what they show (resetsWanted)
};

}  // namespace rareri
