#pragma once
// The editor's control layer, which the other areas build on: the frame
// every control change goes through (engine hold, gesture restart, the tag
// ranges in their order), the editor's own frame tags (setup page, undo and
// redo, the scale selectors), the scale creators' parameter tags, typed entry
// of the scale settings and tuning-table cells, the edit gestures, the
// harmonics display requests, the statistics indicator, and the editor's
// display settings in the saved state.
//
// Other areas reach it through controlAreaOf(editor): they take the hold for
// their own operations, begin and end gestures, and queue harmonics requests.

#include "master/editor/Control/EditGestures.h"
#include "master/editor/Control/HarmonicsRequests.h"
#include "master/editor/Control/SnapTargets.h"
#include "master/editor/Control/ViewSettings.h"
#include "master/editor/EditorArea.h"

#include <cstdint>
#include <optional>
#include <string>

namespace rareri {

class Plug;

// The editor's value display (its "valueDisplay" setting) while it shows
// values as ratios; 1 shows them in the interval measure.
inline constexpr int kValuesAsRatios = 0;

class ControlArea : public EditorArea {
public:
    explicit ControlArea(PlugEd& editor);
    ~ControlArea() override;

    bool controlChanged(int tag, float value) override;
    // The scale selectors, the learn marks, the statistics indicator, the
    // read-outs that name scales (drift, held chord, reference) and the layout.
    Views shownViews() const override;
    void refreshViews(Views stale) override;
    void idle() override;
    void readSettings(const cJSON* state) override;
    void writeSettings(cJSON* state) override;

    // Typed text for a tag: true when it was this layer's to take (applied or
    // refused), false for the framework's handling.
    bool enterText(int tag, const char* text);

    // A context click on a control that holds a ratio offers the snap menu;
    // true when the click was this layer's (a menu, or a creator parameter
    // that offers nothing), false for the framework's MIDI-learn menu.
    bool contextClicked(int tag, int32_t buttons);

    // A parameter or editor value changed: shows it on the other tags that
    // carry it and queues the harmonics it moves; answers the value the
    // tag's own controls show.
    float parameterChanged(int tag, float value);

    // The tuning table's selection moved: the graphs and the graph tooltip
    // follow it on the editor's next idle step, through the editor's own
    // record queue; at once while the table reads its selection.
    void postTableSelectionChanged();

    // Raised while code, not the user, sets the tuning table's selection
    // (its saved view state being read): the views follow that selection
    // before the read returns, not a frame later.
    class TableReading {
    public:
        explicit TableReading(ControlArea* area) : area(area)
        {
            if (area) ++area->tableReadingDepth;
        }
        ~TableReading()
        {
            if (area) --area->tableReadingDepth;
        }
        TableReading(const TableReading&) = delete;
        TableReading& operator=(const TableReading&) = delete;

    private:
        ControlArea* area;
    };

    // The scale selectors (Scale and Morph Scale) also show the MIDI-learn
    // mark while incoming MIDI selects their scale, learned or not.
    void markScaleSelectors();

    EditGestures& gestures() { return editGestures; }
    HarmonicsRequests& harmonics() { return harmonicsRequests; }
    // Recomputes the harmonics the graphs mark from the queued requests; true
    // when the graphs must re-read them.
    bool processHarmonics();

    // A choice in the preset menu (its trailing command, -1 a preset file),
    // before the framework acts on it.
    void presetMenuChosen(int command);
    // Creator parameter tag takes (first, second): within a gesture at once
    // on the gesture's scale under the hold (the gesture's end makes the
    // undo step), else posted as an edit of its own.
    void changeCreatorParameter(int tag, double first, double second, const EngineHold& hold);

private:
    static constexpr int kSavePresetCommand = 1;
    static constexpr int kSaveAsDefaultCommand = 2;
    bool editorTagChanged(int tag, float value);
    // Shows the setup page when it is hidden, else hides it.
    void toggleSetupPage();
    void selectScale(int tag, float value);
    void setCreatorValue(int tag, float value, const EngineHold& hold);
    void enterCellText(int tag, const char* text, const EngineHold& hold);
    // Text the field cannot take: the alert that says why, and the field
    // shows its value again; true (the text was handled).
    bool refuseTypedText(int tag, const char* text);
    // A field that ended its entry without a change shows the model's value
    // again: a host parameter's or a preference's own value, and for the
    // editor's scale and macro settings (which keep no value of their own)
    // the value their view reads from the scale or the selected macro.
    void showUnchanged(int tag);
    bool enterScaleSetting(int tag, const char* text, const EngineHold& hold);
    bool enterMacroSetting(int tag, const char* text);
    // A whole number typed into one of the selected macro's counted
    // settings: a priority, a pickup, a random mode or a morph scale.
    void enterWholeMacroSetting(int tag, const char* text);
    // A setting of macro `macro` in the list of scaleIndex (-1: the global
    // list), read under the list's lock; none when the list holds no such
    // macro.
    std::optional<double> macroParamNow(int scaleIndex, int macro, int tag);
    bool enterCreatorValue(int tag, const char* text, const EngineHold& hold);
    // Creator text refused: the alert in message's words, and the creator's
    // controls show the scale's values again; true (the text was handled).
    bool refuseCreatorText(const char* text, std::string (*message)(const std::string&));
    // A typed step count or map size while a drain still runs: the change
    // and what keeps its side effects undoable (the previous mapping, else
    // the previous reference key) posted as one group.
    void postWithMappingFollowUp(EDLEntryPtr change, EDLEntryPtr mappingUndo, int scaleIndex, int refKeyBefore);
    void enterExportLocation(int row, const char* text);
    // The snap preferences whose typed numbers name a prime or a ratio;
    // false for the framework's handling of the others.
    bool enterPreference(int tag, const char* text);
    // A typed custom comma becomes the "Comma Ratio" (a ratio not above 1/1
    // is refused); either way the field closes until "Custom..." again.
    void enterCustomComma(const char* text);
    void showTag(int tag, float value);
    void updateStatisticsIndicator();
    // The ratio the snap menu of a tag works on, read under the hold; none
    // for other tags (consumed: the click still ends here).
    std::optional<SnapTarget> snapTarget(int tag, bool& consumed);
    void snapMenuChosen();

    Plug& plug;
    EditGestures editGestures;
    HarmonicsRequests harmonicsRequests;
    int64_t statisticsBusySince = 0;  // ms of the editor clock, 0 when not busy
    float statisticsIndicator = -1.0f;
    int contextTag = -1;  // the control whose snap menu was opened last
    int tableReadingDepth = 0;
    // The display settings as last read from a state or told to the host: a
    // difference in an idle step is the user's change, which the project
    // keeps, so the host hears that the project changed.
    ViewSettings settingsToldToHost;
    void noteSettingsEdits();
};

// The control layer of an editor (null before it is built or after it went).
ControlArea* controlAreaOf(const PlugEd& editor);

// The editor's millisecond clock: monotonic and 64 bits wide, so it never
// wraps in the life of a session.
int64_t editorMilliseconds();

}  // namespace rareri
