#pragma once
// The menus of the scale list's header: the active scale's own menu
// ("Load file...", "Save" or "Save file...", "Export", "Bulk export") and the
// list's MIDI menu (how incoming MIDI selects the active and the morph
// scale). They are refilled just before each opening, so that they show the
// active scale's state; the choices are the scale-list area's.
//
// Threads: UI thread; the scale is locked while it is read.

#include "master/engine/MasterEDLEntries.h"

class CControlListener;
class CFrame;
class COptionMenu;

namespace rareri {

class ScaleSelectMenus;

// Items of the active scale's "Save" submenu.
enum SaveItem : int {
    kSaveToActive = 0,
    kSaveToNew = 1,
    kSaveToNewResetIntervals = 2,
    kSaveToNewResetMapping = 3,
    kSaveToNewResetBoth = 4,
    kSaveFile = 5,
};

// Which "Save" items can be chosen for a scale: saving over it only when its
// intervals or mapping changed, resets only of what changed.
struct SaveChoices {
    bool toActive = false;
    bool resetIntervals = false;
    bool resetMapping = false;
    bool resetBoth = false;
};
SaveChoices saveChoicesOf(Scale& scale);

// The active scale's menu (its tag kScaleMenu): a scale built by a scale
// creator is saved to a file only ("Save file..."); any other gets the
// "Save" submenu (kScaleMenuSave) with the items its changes allow.
void fillScaleMenu(COptionMenu* menu, CControlListener* listener, Scale& active);

// The list's menu (kScaleListMenu): "MIDI", holding "Active scale select"
// and, while a scale morph macro is enabled, "Morph scale select".
void fillScaleListMenu(COptionMenu* menu, CControlListener* listener, ScaleSelectMenus& select, int octaveOffset);

// Exports one scale after a save dialog starting in the remembered export
// folder: item 0 .tun, 1 .scl, 2 .scl and a .kbm beside it. The chosen
// folder is remembered. The scale is written as it was when the dialog
// opened.
void exportScaleWithDialog(CFrame* frame, Scale& scale, int item);

}  // namespace rareri
