#pragma once
// The scale information part of the master's editor: the box of the active
// scale's settings (tags 563-573), the keyboard-map, automatic-mapping and
// keyboard file menus (596-627) and the MIDI selection of the active and
// morph scale (538-562). Every change is posted to the engine as records;
// what the engine applied comes back and refreshes the box.
//
// Threads: UI thread.

#include "Platform/kit/CControlListener.h"
#include "master/editor/EditorArea.h"
#include "master/editor/ScaleInfo/InfoEdits.h"
#include "master/editor/ScaleInfo/KbmFiles.h"
#include "master/editor/ScaleInfo/MappingMenus.h"
#include "master/editor/ScaleInfo/ScaleSelectMenus.h"

#include <string>

class COptionMenu;

namespace rareri {

class Plug;
class ScaleInfoBox;
struct InfoValues;

class ScaleInfoArea : public EditorArea, public CControlListener {
public:
    explicit ScaleInfoArea(PlugEd& editor);

    void registerWidgets(WidgetRegistry& registry) override;
    bool controlChanged(int tag, float value) override;
    Views shownViews() const override { return {View::scaleInfo}; }
    void refreshViews(Views stale) override;
    // Shown values are texts made from preferences too (note names).
    void idle() override;
    void viewsOpened() override;
    void viewsClosing() override;

    // The menus' choices (this is their listener): the chosen entry's menu
    // tag and index.
    void valueChanged(CControl* control) override;

private:
    // The box's values read from the active scale.
    InfoValues readValues();
    bool typed(int tag, const std::string& text);
    void popUp(COptionMenu* menu);
    COptionMenu* addMenu(COptionMenu* menu);

    Plug& plug;
    InfoEdits edits;
    MappingMenus mapping;
    KbmFiles kbm;
    ScaleSelectMenus select;
    ScaleInfoBox* box = nullptr;
    // The menus, held by the frame while the views are open (else null).
    COptionMenu* keyboard = nullptr;
    COptionMenu* autoMap = nullptr;
    COptionMenu* fileMenu = nullptr;
    COptionMenu* selectMenu = nullptr;
    bool refreshWanted = false;
};

}  // namespace rareri
