#pragma once
// The editor's graphs: the line graph, the circle graph, the tuning lines and
// the graph tooltip, their menus and display options (graph type, labels,
// inner circle, measure scale, harmonics, value display, manual), their view
// state, and their refresh after every record the engine applies.

#include "master/editor/Control/MarkerSnap.h"
#include "master/editor/EditorArea.h"
#include "master/editor/Graphs/GraphData.h"
#include "master/editor/Graphs/LineGraph.h"
#include "master/editor/Graphs/TableStepSelection.h"
#include "Platform/kit/CControlListener.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

class COptionMenu;
class VGEditor;
struct stbtt_fontinfo;

namespace rareri {

class CircleGraph;
class GraphTooltip;
class TuningLine;
class CTuningTTText;

class GraphsArea : public EditorArea {
public:
    explicit GraphsArea(PlugEd& editor);
    ~GraphsArea() override;

    void registerWidgets(WidgetRegistry& registry) override;
    bool controlChanged(int tag, float value) override;
    void recordApplied(const EDLEntry& entry) override;
    // The graphs and the tooltip's fields follow every change of the tuning.
    Views shownViews() const override
    {
        return {View::graphs, View::tableSelection, View::sounding, View::tableReset, View::tableDerived};
    }
    void refreshViews(Views stale) override;
    void idle() override;
    void viewsOpened() override;
    // Each layout takes the unit again, the comma from the preferences, and
    // shows it in the setup page's rows and the line graph's switch.
    void laidOut() override;
    void viewsClosing() override;
    void readSettings(const cJSON* state) override;
    void writeSettings(cJSON* state) override;

    // The harmonics the graphs show, from the editor's settings.
    HarmonicSettings harmonicSettings() const;
    // The display menu's item 7 and above: the product manual.
    static void openManual();

private:
    void applySettings();
    // The engine's unit from the editor's "intervalMeasure"; true when the
    // commas were taken from a usable "Comma Ratio".
    bool applyIntervalMeasure();
    void chooseIntervalMeasure(int choice);
    // The comma menu: a named comma becomes the "Comma Ratio" preference
    // (and the unit while commas are shown); "Custom..." lets it be typed.
    void chooseCommaRatio(int item);
    // Everything that shows values in the unit or as ratios follows.
    void refreshValueDisplay();
    void refreshSetupMeasureRows();
    // The line graph's switch between harmonics and the measure scale: its
    // text names the unit, its value is "showCentsScale".
    void showMeasureToggle();
    // A graph menu item that belongs to the tuning table's menu.
    void forwardToTableMenu(int item);
    // A choice in the graph menu or its sub-menus: its macro items make a
    // macro of every edited step; the others reach the editor, the table
    // menu holding the graph menu's items and sub-menus meanwhile (its
    // handler reads the chosen titles there).
    void graphMenuChoice(int tag, int index);
    // Takes the editor's harmonic list when it changed.
    void followHarmonics();
    void invalidateAll(bool rescan);
    void refreshTooltips();
    // A move of a marker dragged on the line or circle graph snaps (Alt, or
    // without Alt while "Enable snap" is on) to what "Snap to" names.
    MarkerMove snapDraggedMarker(int s, double r);
    // The circle graph's typed entry of a step: a table cell over its label.
    bool openCircleEntry(const stbtt_fontinfo* font, CControlListener* listener, VGEditor* owner, const CRect& box,
                         int tag, double value, double saved);
    void buildDisplayMenu(COptionMenu& menu);
    void buildGraphMenu(COptionMenu& menu);
    void buildTypeMenu(COptionMenu& menu);
    void buildInnerMenu(COptionMenu& menu);
    // The reference-scale chooser: "NONE", "Morph scale" while a Scale
    // morph macro is active, then the scales; the reference checked.
    void buildReferenceMenu(COptionMenu& menu);
    // A chooser item to a reference index: -1 none, -2 the morph scale.
    int referenceOfItem(int item) const;
    std::vector<std::string> scaleNames() const;
    COptionMenu* newMenu(int tag);
    COptionMenu* addSubMenu(COptionMenu& parent, const char* title, int tag, std::initializer_list<const char*> items,
                            int checked);
    bool graphMenuChosen(int item);
    // Queues a harmonics update while the graphs' page shows.
    void requestHarmonics(int a, int b, int kind);
    // Fills one of the editor's kept menus and pops it up at the pointer.
    void popUp(int menuTag, void (GraphsArea::*build)(COptionMenu&));
    template <class View>
    View* keep(View* view);

    LineGraph* line = nullptr;
    CircleGraph* circle = nullptr;
    // One read-out under each graph, given to the graph made before it.
    std::vector<GraphTooltip*> tooltips;
    LineGraph* lastGraph = nullptr;
    CTuningTTText* circleEntry = nullptr;
    std::vector<TuningLine*> lines;
    // The plain tuning lines (the table's and the creator's), which take
    // "showMacroAdjustmentsInTuningLine".
    std::vector<TuningLine*> tuningLines;
    // The tuning table, found when the views open.
    TuningTable* table = nullptr;
    TableStepSelection selection;
    TableCellOwner cellOwner;
    cJSON* savedState = nullptr;
    int lastRequestedStep = -2;
    ActiveScaleFacts lastFacts;
    std::vector<std::string> graphMenuItems;
    bool referenceMenuHasMorph = false;
    // The editor's harmonic list as the graphs last took it.
    std::vector<Harmonic> editorHarmonics;
    bool harmonicsPage = false;
    // Set while a graph menu item is handed to the table menu.
    bool forwardingGraphMenu = false;
    // The graph menu's choices (see graphMenuChoice), from its button or
    // from the editor's kept menu.
    class GraphMenuChoices : public CControlListener {
    public:
        explicit GraphMenuChoices(GraphsArea& area) : area(area) {}
        void valueChanged(CControl* control) override;

    private:
        GraphsArea& area;
    } graphMenuChoices{*this};
    // The graph menu as last built.
    COptionMenu* graphMenu = nullptr;
    std::string lastTuningAdjust;
    uint64_t preferenceChangesSeen = 0;
    // The harmonics requests' change count the graphs show.
    std::optional<uint64_t> harmonicsFollowed;
};

}  // namespace rareri
