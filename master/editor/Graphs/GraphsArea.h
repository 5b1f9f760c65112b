#pragma once
// The editor's graphs: the line graph, the circle graph, the tuning lines and
// the graph tooltip, their menus and display options (graph type, labels,
// inner circle, measure scale, harmonics, value display, manual), their view
// state, and their refresh after every record the engine applies.

#include "master/editor/EditorArea.h"
#include "master/editor/Graphs/LineGraph.h"
#include "master/editor/Graphs/TableStepSelection.h"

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
    void invalidateAll(bool rescan);
    void buildDisplayMenu(COptionMenu& menu);
    void buildGraphMenu(COptionMenu& menu);
    void buildTypeMenu(COptionMenu& menu);
    void buildInnerMenu(COptionMenu& menu);
    COptionMenu* newMenu(int tag);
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
    std::string lastTuningAdjust;
};

}  // namespace rareri
