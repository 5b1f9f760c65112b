#pragma once
// The keyboard menu (lay the active scale's steps onto the keys by a
// pattern, or remove every mapping) and the automatic-mapping menu (a
// pattern a creator-built scale keeps and lays again after each rebuild).
// Choices become keyboard-menu records posted to the engine.
//
// Threads: UI thread.

#include "master/engine/MasterEDLEntries.h"

class COptionMenu;
class CControlListener;

namespace rareri {

class Plug;

// "Restart after", "Divide between" and "Spread over", each a menu of "1
// Octave" .. "10 Octaves", with tags first..first + 2.
void addOctaveSpreadMenus(COptionMenu* menu, CControlListener* listener, int first);

class MappingMenus {
public:
    explicit MappingMenus(Plug& plug) : plug(plug) {}

    // Menu 600 with its sub-menus 601-612, and menu 613 with its check-style
    // sub-menus 614-625; the caller owns them (one reference each).
    static COptionMenu* makeKeyboardMenu(CControlListener* listener);
    static COptionMenu* makeAutoMapMenu(CControlListener* listener);

    // A choice of index in the menu of tag (600-625); true when it is one.
    bool choose(int tag, int index);
    // Checks the automatic-mapping menu's entries for the active scale's
    // stored choice, every other mark cleared.
    void checkAutoMapMenu(COptionMenu* autoMap, COptionMenu* keyboard);

private:
    int activeIndex() const;
    void removeAllMappings();
    void manualPattern(int tag, int index);
    void automaticPattern(int tag, int index);
    void automaticOff();
    // The record that forgets a creator's automatic choice, when one is held.
    EDLEntryPtr clearingRecord(bool always);
    std::unique_ptr<KeyboardMenuEDLEntry> presetMap(int patternTag, int octaves);
    void postGroup(std::unique_ptr<EDLGroupEntry> group);

    Plug& plug;
};

// "1 Octave", "2 Octaves", ... "10 Octaves".
std::string octaveItemText(int octaves);

}  // namespace rareri
