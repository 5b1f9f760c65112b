#pragma once
// Option menus built afresh for each opening, each item carrying what it
// does: the builder adds an item with its action, and a choice (of the menu
// or of any of its sub-menus) runs the action of the chosen item. Items
// without an action (titles, disabled ones, read-outs) do nothing.

#include <functional>
#include <map>
#include <string>
#include <vector>

class COptionMenu;
class CControl;
class CControlListener;

namespace rareri {

struct MenuFlags {
    bool checked = false;
    bool disabled = false;
};

class MenuActions {
public:
    using Action = std::function<void()>;

    // A root menu with the listener and tag; owned here until rebuilt.
    MenuActions(CControlListener* listener, int tag);
    ~MenuActions();
    MenuActions(const MenuActions&) = delete;
    MenuActions& operator=(const MenuActions&) = delete;

    // Empties the menu (and forgets its sub-menus) for a new build.
    void clear();
    COptionMenu* root() const { return menu; }

    using Flags = MenuFlags;
    // Into menu (the root or a sub-menu made by subMenu).
    int add(COptionMenu* into, const char* title, Action action, Flags flags = {});
    COptionMenu* subMenu(COptionMenu* into, const char* title, int tag, Flags flags = {});
    void separator(COptionMenu* into);
    // The preset files of folder (ending with '/') with the extension, and
    // its sub-folders as preset sub-menus of subTag, in the order and depth
    // of the editors' preset menus; choosing a file runs choose with its path.
    void addPresetFiles(COptionMenu* into, const std::string& folder, int subTag, const std::string& extension,
                        const std::function<void(const std::string& path)>& choose);

    // Runs the action of the item chosen when the listener is told of a
    // choice in reported (the root or a sub-menu, as the kit reports it);
    // false when reported holds no choice of this menu or the item has no
    // action.
    bool runChoice(const CControl* reported);

private:
    CControlListener* listener;
    COptionMenu* menu;
    std::vector<COptionMenu*> subMenus;  // one reference each
    std::map<const COptionMenu*, std::map<int, Action>> actions;
};

// The menu and index path of an item by its titles, for callers that choose
// by text (tests, the editor's learn menu): false when a title is missing.
bool chooseByTitles(COptionMenu* root, const std::vector<const char*>& titles);

}  // namespace rareri
