#pragma once
// The macro part of the master's editor: the macro list and its page and
// selection, the step and discrete lists, the Randomise drop page, the
// settings controls of the selected macro (one page per type), the macro
// menu (reset, bypass, unbypass, apply to the scale) and the macro preset files. Every change
// is posted to the engine as a record; the views follow the records the
// engine hands back. UI thread only.

#include "Platform/kit/CControlListener.h"
#include "master/editor/EditorArea.h"
#include "master/editor/Macros/MacroApply.h"
#include "master/editor/Macros/MacroList.h"
#include "master/editor/Macros/MacroStepList.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace rareri {

class MacroListEDLEntry;
class Plug;

class MacroArea : public EditorArea, public CControlListener, private MacroPoster {
public:
    explicit MacroArea(PlugEd& editor);

    void registerWidgets(WidgetRegistry& registry) override;
    bool controlChanged(int tag, float value) override;
    // RANGE and VALUE cells read what the tuning table reads: ratios,
    // cents, and sizes in the measure's units while they show.
    bool takeTypedText(int tag, const char* text) override;
    void recordApplied(const EDLEntry& entry) override;
    Views shownViews() const override { return {View::macroList, View::macroSettings}; }
    void refreshViews(Views stale) override;
    void idle() override;
    // A step's ratio shown changed: the Switch values on that step follow.
    void parameterShown(int tag, float value) override;
    void viewsOpened() override;
    // The setting controls get their neutral defaults again after a layout.
    void laidOut() override;
    void viewsClosing() override;
    void readSettings(const cJSON* state) override;
    void writeSettings(cJSON* state) override;
    // The area's own menus report here.
    void valueChanged(CControl* control) override;

    // The edits of the page shown.
    MacroEdits& edits();
    // Selects macro row r (n or n + 146), as a press on the list does.
    void selectMacro(int row);
    // Shows the global (false) or the scale page.
    void showPage(bool scalePage);
    // The macro menu and the macro file menu, built as their buttons do.
    MenuActions& buildMacroMenu();
    MenuActions& buildFileMenu();
    // The random steps (676), pickup (662) and drift scale (702) menus.
    MenuActions& buildSettingsMenu(int tag);
    // The regeneration (677) or drift-reset (694) trigger menu.
    MenuActions& buildTriggerMenu(int tag);
    // The dialogs' paths of the file menu.
    void loadPresetFromDialog();
    void savePresetFromDialog();

private:
    // A Transpose macro's type typed as its number or its name; other text
    // is refused with an alert.
    void typedTransposeType(const char* text);
    // MacroPoster.
    void post(EDLEntryPtr entry) override;
    void beginGroup() override;
    void endGroup() override;
    void setParameterGesture(int parameter, float normalised) override;
    float normalisedOf(int parameter, float plain) override;
    void setLearnTarget(int target) override;
    int learnTarget() override;

    void show(int tag, float value);
    // A value the editor itself reacts to (the box highlights), as a
    // control of the tag would send it.
    void tellEditor(int tag, float value);
    bool scalePage() const;
    // Ends a learn of a Randomise or Transpose trigger in progress.
    void cancelTriggerLearn();
    int selectedRow() const;
    // The views and controls follow the selected macro.
    void refreshViews();
    void refreshSettings();
    // Whether the list shown combines its macros in parallel.
    bool shownListParallel();
    // The selected macro follows a record of the list shown, and another
    // active scale.
    void followListRecord(const MacroListEDLEntry& entry);
    // Row becomes the selected macro (ending a trigger learn); false when it was.
    bool takeSelectedMacro(int row);
    // afresh: the selection starts over on the scale's first macro and
    // the lists from the top even when the selected row stays (the active
    // scale loaded from a file holds other macros).
    void followActiveScale(bool afresh = false);
    // The list not shown starts over: its first row selected (none without
    // macros), scrolled to the top.
    void resetOtherPage();
    // The rows an undone removal puts back, selected at the next refresh.
    void noteInsertedRows(const MacroListEDLEntry& entry);
    std::vector<int32_t> rowsToSelect;
    int followedScale = -1;
    bool activeScaleReplaced = false;  // a refresh of the active scale not yet followed
    // The settings box's title line: which macro of which list, and its type.
    void refreshMacroInfo(const std::optional<MacroFacts>& facts);
    // The morph scale menus take the scale list afresh and the shown macro's
    // target; they choose only for a macro with a fixed scale.
    void refreshMorphScaleMenus();
    void freeRetiredMacros();
    // The settings' drag steps, defaults and unit display, by "Default
    // Tuning Adjust" and the value display.
    void prepareSettingControls();
    bool settingChanged(int tag, float value);
    // The trigger choices of Randomise and Transpose macros (item: the menu index).
    bool triggerChanged(int tag, int item, int macro);
    // The trigger menus' learn item: arms a learn of the trigger's next
    // note or controller for the selected macro, or cancels it.
    void toggleTriggerLearn(int learnTag);
    float defaultValue(int parameter, const MacroFacts& facts);
    void resetValues(int which);
    void setBypass(int which, bool bypass);

    // Tells the engine the page shown, its selected macro and the other
    // page's kept selection.
    void publishSelection();

    Plug& plug;
    MacroEdits globalEdits, scaleEdits;
    MacroListMenuContext globalContext, scaleContext;
    MenuActions macroMenu, fileMenu, settingsMenu, triggerMenu;
    MacroApplier applier;
    MacroList* list = nullptr;
    MacroStepList* steps = nullptr;
    MacroStepList* discrete = nullptr;
    // The other page's selected macro, selected rows and scroll position.
    int otherPageMacro = -1;
    std::vector<int> otherPageRows;
    float otherPageScroll = 0.0f;
    float listScroll = 0.0f;
    // A settings read's list scroll, still to be shown: the refresh its
    // notice brings rebuilds the rows first (and another active scale's page
    // starts at the top), so the list takes it after that refresh.
    bool listScrollRead = false;
    // The step lists' scroll positions while their views are closed.
    float stepsScroll = 0.0f, discreteScroll = 0.0f;
    // Each step list (null while closed) with its kept position and name.
    std::array<std::tuple<MacroStepList*, float*, const char*>, 2> stepListStates();
    bool preparedFineAdjust = false;
    // The parked-macro count at the last look for parked macros.
    uint64_t parkedSeen = 0;
    int preparedValueDisplay = -1;
};

}  // namespace rareri
