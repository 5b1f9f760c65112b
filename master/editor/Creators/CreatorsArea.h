#pragma once
// The scale creators' controls: parameter cells, option menus and option
// steps become creator records of the active scale; the creator display
// menu switches the panel between the parameters and the tuning table.

#include "master/engine/RareriEditorTags.h"
#include "master/editor/EditorArea.h"

#include <string>
#include <vector>

namespace rareri {

class Plug;
class ScaleCreators;

enum CreatorPanelTag {
};

class CreatorsArea : public EditorArea {
public:
    explicit CreatorsArea(PlugEd& editor);

    bool controlChanged(int tag, float value) override;

    // The 100000-form tag whose option menu was built last (-1 none) and the
    // options it offered.
    int creatorMenuTag = -1;
    std::vector<std::string> creatorMenuOptions;

private:
    Plug& plug();
    ScaleCreators& creators();
    void postParameter(int tag, double first, double second);
    void buildOptionMenu(int c, int p);
    void stepOption(int c, int p, int value);
    void pickOption(int item);
    void showDisplayMenu();
    void setCreatorDisplay(int display);
};

}  // namespace rareri
