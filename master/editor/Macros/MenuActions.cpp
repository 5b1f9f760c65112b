/*
 * Keeps an option menu together with the actions of its items. The root and every sub-menu made
 * through subMenu are held here, and actions maps each menu to its item indexes and their actions.
 * A build starts with clear and then adds items, sub-menus and separators. When the listener is
 * told of a choice, runChoice finds the chosen menu and index and runs that action.
 */
#include "master/editor/Macros/MenuActions.h"

#include "Libraries/UI/Statics/PresetFolders.h"
#include "Platform/kit/COptionMenu.h"

#include <cstring>

namespace rareri {

// The 1 x 1 rectangle only serves construction; the menu pops up where the caller places it.
MenuActions::MenuActions(CControlListener* listener, int tag)
    : listener(listener), menu(new COptionMenu(CRect(0, 0, 1, 1), listener, tag))
{}

MenuActions::~MenuActions()
{
    // Clearing first releases the sub-menus before the root goes.
    clear();
    menu->forget();
}

void MenuActions::clear()
{
    menu->removeAllEntry();
    for (COptionMenu* sub : subMenus) sub->forget();
    subMenus.clear();
    // Dropping the actions keeps a stale index from running an item of the previous build.
    actions.clear();
}

int MenuActions::add(COptionMenu* into, const char* title, Action action, Flags flags)
{
    const int32_t itemFlags = (flags.checked ? COptionMenu::kMenuChecked : 0) |
                              (flags.disabled ? COptionMenu::kMenuDisabled : 0);
    const int index = into->addEntry(title, -1, itemFlags);
    // A disabled item, or one with an empty action, gets no entry, so runChoice returns false for
    // it.
    if (action && !flags.disabled) actions[into][index] = std::move(action);
    return index;
}

COptionMenu* MenuActions::subMenu(COptionMenu* into, const char* title, int tag, Flags flags)
{
    // Each sub-menu reports with its own tag to the same listener, so the kit reports a choice
    // inside it with that tag.
    auto* sub = new COptionMenu(CRect(0, 0, 1, 1), listener, tag);
    subMenus.push_back(sub);
    const int index = into->addEntry(sub, title);
    // The flags mark the parent's entry that holds the sub-menu, not its items.
    if (flags.checked) into->checkEntry(index, true);
    if (flags.disabled) into->setEntryDisabled(index, true);
    return sub;
}

void MenuActions::separator(COptionMenu* into) { into->addSeparator(); }

void MenuActions::addPresetFiles(COptionMenu* into, const std::string& folder, int subTag,
                                 const std::string& extension,
                                 const std::function<void(const std::string& path)>& choose)
{
    // The sub-menus belong to the entries that hold them: emptying the root
    // lets them go with their actions.
    fillMenuFromFolder(into, listener, folder, subTag, {extension}, false,
                       [&](COptionMenu* menu, int32_t index, const std::string& path) {
                           // Keyed by whichever menu the folder walk passes, so files in
                           // sub-folders run their actions too; the path is copied into the
                           // action.
                           actions[menu][index] = [choose, path] { choose(path); };
                       });
}

bool MenuActions::runChoice(const CControl* reported)
{
    int32_t index = -1;
    COptionMenu* chosen = menu->getLastItemMenu(index);
    // The deepest chosen menu has to be the one reported, so a report from another menu never runs
    // an item of this one.
    if (!chosen || chosen != reported) return false;
    const auto items = actions.find(chosen);
    if (items == actions.end()) return false;
    const auto item = items->second.find(index);
    if (item == items->second.end()) return false;
    // The action may rebuild this menu: run a copy.
    const Action action = item->second;
    action();
    return true;
}

// Walks the titles: each one but the last names a sub-menu entry, and the last is chosen through
// the root. For example, {"MIDI", "CC", "CC7"} in a trigger menu goes into MIDI, then CC, and
// chooses index 7 there.
bool chooseByTitles(COptionMenu* root, const std::vector<const char*>& titles)
{
    COptionMenu* menu = root;
    for (size_t t = 0; t < titles.size(); ++t) {
        int found = -1;
        // On duplicate titles the first match wins.
        for (int32_t i = 0; i < menu->getNbEntries() && found < 0; ++i)
            if (menu->getEntry(i)->title == titles[t]) found = i;
        if (found < 0) return false;
        if (t + 1 == titles.size()) return root->choose(menu, found);
        menu = menu->getSubMenu(found);
        if (!menu) return false;
    }
    // Reached only with an empty title list.
    return false;
}

}  // namespace rareri
