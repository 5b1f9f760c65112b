#pragma once
// The editor's graphs: the line graph, the circle graph, the tuning lines and
// the graph tooltip, their menus and display options (graph type, labels,
// inner circle, measure scale, harmonics, value display, manual), their view
// state, and their refresh after every record the engine applies.

#include "master/editor/EditorArea.h"
#include "master/editor/Graphs/LineGraph.h"
#include "master/editor/Graphs/MenuButton.h"
#include "master/editor/Graphs/TableStepSelection.h"

#include <initializer_list>
#include <string>
#include <vector>

class COptionMenu;

namespace rareri {

class CircleGraph;
class GraphTooltip;
class TuningLine;

class GraphsArea : public EditorArea {
public:
    explicit GraphsArea(PlugEd& editor);
    ~GraphsArea() override;

    void registerWidgets(WidgetRegistry& registry) override;
    bool controlChanged(int tag, float value) override;
    void recordApplied(const EDLEntry& entry) override;
    void idle() override;
    void viewsOpened() override;
    void viewsClosing() override;
    void readSettings(const cJSON* state) override;
    void writeSettings(cJSON* state) override;

    LineGraph* lineGraph() const { return line; }
    CircleGraph* circleGraph() const { return circle; }
    GraphTooltip* graphTooltip() const { return tooltip; }
    // The harmonics the graphs show, from the editor's settings.
    HarmonicSettings harmonicSettings() const;
    // The display menu's item 7 and above: the product manual.
    static void openManual();

private:
    void applySettings();
    // Takes the editor's harmonic list when it changed.
    void followHarmonics();
    void invalidateAll(bool rescan);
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
    GraphTooltip* tooltip = nullptr;
    std::vector<TuningLine*> lines;
    // The tuning table, found when the views open.
    TuningTable* table = nullptr;
    TableStepSelection selection;
    TableCellOwner cellOwner;
    cJSON* savedState = nullptr;
    int lastRequestedStep = -2;
    std::vector<std::string> graphMenuItems;
    bool referenceMenuHasMorph = false;
    // The editor's harmonic list as the graphs last took it.
    std::vector<Harmonic> editorHarmonics;
    bool harmonicsPage = false;
    MenuChoiceRelay menuRelay;
    std::string lastTuningAdjust;
};

}  // namespace rareri
