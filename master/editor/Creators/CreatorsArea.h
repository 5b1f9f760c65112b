#pragma once
// The scale creators' controls: each creator's page of parameter controls
// and grid, showing the active scale's creator and following its values;
// parameter cells, option menus and option steps become creator records of
// the active scale; the creator display menu switches the panel between the
// parameters and the tuning table.

#include "master/engine/RareriEditorTags.h"
#include "master/editor/EditorArea.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CControl;

namespace rareri {

class Plug;
class ScaleCreators;
class ScaleCreatorTable;

class CreatorsArea : public EditorArea {
public:
    explicit CreatorsArea(PlugEd& editor);

    void registerWidgets(WidgetRegistry& registry) override;
    bool controlChanged(int tag, float value) override;
    // A file loaded into the active scale's place makes another scale of it;
    // a state read brings its own creator display along.
    void recordApplied(const EDLEntry& entry) override;
    void viewsOpened() override;
    void viewsClosing() override;
    // The grids' ratio cells and value headings follow the value display
    // and the interval measure (a change of either lays the editor out).
    void laidOut() override;
    // Shows the active scale's creator page and moves every control whose
    // parameter changed (all of them after a change of scale or creator).
    void idle() override;
    Views shownViews() const override { return {View::creatorPanel}; }
    // Every control reads its value again at the idle step; another active
    // scale made by a creator, or another creator on it, shows the
    // creator's settings first.
    void refreshViews(Views stale) override;

    // The 100000-form tag whose option menu was built last (-1 none) and the
    // options it offered.
    int creatorMenuTag = -1;
    std::vector<std::string> creatorMenuOptions;

    // The grid of each creator page made (null for a creator without one).
    std::vector<ScaleCreatorTable*> grids;
    // The creator whose page shows (-1 before the first idle step).
    int shownCreator = -1;

private:
    Plug& plug();
    ScaleCreators& creators();
    void postParameter(int tag, double first, double second);
    void buildOptionMenu(int c, int p);
    void stepOption(int c, int p, int value);
    // Sets an option's value as a gesture on its value tag (unless one runs
    // there already, a wheel's): the gesture's end makes one undo step of the
    // option and of the map the creator laid out again.
    void changeOption(int tag, int value);
    void pickOption(int item);
    void showDisplayMenu();
    void setCreatorDisplay(int display);
    // Each parameter's controls are enabled as its creator says.
    void followEnabledStates(int scaleCreator);
    void showValue(int tag, float value);

    std::map<int, std::vector<CControl*>> controls;
    // The scale shown, by identity (0 none): another scale may come to stand
    // at the active index (the active one removed, a load undone, a state
    // read), and a file loaded into it makes it another scale too.
    uint64_t shownScale = 0;
    bool activeScaleLoaded = false;
    // A new active scale was chosen (not merely named again).
    bool activeScaleChosen = false;
    bool stateRead = false;
    bool shownFineAdjust = false;
    bool shownCreatorMode = false;
    bool valuesStale = false;
};

}  // namespace rareri
