/*
 * Builds the master editor's pop-up menus. Small helpers make an empty-rect COptionMenu for a
 * listener, tag and style, fill it with titles, and hang sub-menus under parents, the parent
 * keeping the sub-menu's reference. buildFixedMenus returns fourteen menus in a fixed order, the
 * count kPopupMenuCount names. buildScaleChooserMenu clears and refills a given menu each time it
 * is called.
 */
#include "master/editor/PopupMenus.h"

#include "master/model/Primes.h"
#include "Platform/kit/COptionMenu.h"

#include <initializer_list>
#include <string>

namespace rareri {

namespace {

COptionMenu* makeMenu(CControlListener* listener, int tag, int style)
{
    return new COptionMenu(CRect(), listener, tag, nullptr, nullptr, style);
}

void addEntries(COptionMenu& menu, std::initializer_list<const char*> titles)
{
    for (const char* title : titles) menu.addEntry(title);
}

// The parent keeps its own reference to the sub-menu.
COptionMenu& addSubMenu(COptionMenu& parent, const char* title, COptionMenu* sub)
{
    // After forget, the sub-menu lives by the parent's reference, so the returned reference is
    // good only while the parent holds it.
    parent.addEntry(sub, title);
    sub->forget();
    return *sub;
}

// Returns the new sub-menu so further menus can be nested beneath it, as graphMenu does.
COptionMenu& addSubMenu(COptionMenu& parent, CControlListener* listener, const char* title, int tag, int style,
                        std::initializer_list<const char*> titles = {})
{
    COptionMenu& sub = addSubMenu(parent, title, makeMenu(listener, tag, style));
    addEntries(sub, titles);
    return sub;
}

void addTitle(COptionMenu& menu, const char* title) { menu.addEntry(title, -1, COptionMenu::kMenuTitle); }

// Both ends are inclusive: 2 to 99 gives 98 entries, "2" to "99".
COptionMenu* numberedMenu(CControlListener* l, int tag, int style, int from, int to)
{
    COptionMenu* menu = makeMenu(l, tag, style);
    for (int n = from; n <= to; ++n) menu->addEntry(std::to_string(n).c_str());
    return menu;
}

COptionMenu* graphMenu(CControlListener* l)
{
    COptionMenu* menu = makeMenu(l, kGraphMenu, kCheckStyle);
    addTitle(*menu, "---DISPLAY---");
    // Tags 726 to 732 belong to the sub-menus, so a choice reports which sub-menu it came from
    // along with its entry index.
    COptionMenu& harmonics = addSubMenu(*menu, l, "Harmonics", 726, kCheckStyle,
                                        {"Show harmonics period reduced", "Harmonics follow macro adjustments"});
    addSubMenu(harmonics, l, "Show harmonic type", 727, kCheckStyle,
               {"Harmonics (blue)", "Sub-harmonics (red)", "Both"});
    COptionMenu& select = addSubMenu(harmonics, l, "Select harmonics to show", 729, 0, {"None", "All"});
    addSubMenu(select, "All from 1 to", numberedMenu(l, 730, 0, 2, 99));
    COptionMenu& primes = addSubMenu(select, l, "All primes from 1 to", 731, 0);
    // Entries are primeTable values from index 2 onward, stopping at the first value that is not
    // below 100.
    for (size_t i = 2; i < primeTable.size() && primeTable[i] < 100; ++i)
        primes.addEntry(std::to_string(primeTable[i]).c_str());
    addSubMenu(select, "Select individual harmonics", numberedMenu(l, 732, kCheckStyle, 1, 99));
    addSubMenu(harmonics, l, "Auto-show harmonics for steps", 728, kCheckStyle, {"Playing", "Selected"});
    return menu;
}

COptionMenu* displayMenu(CControlListener* l, const std::string& unit)
{
    COptionMenu* menu = makeMenu(l, kDisplayMenu, kCheckStyle);
    addTitle(*menu, "---VALUES---");
    // The unit name, for example "Cents", is the second value entry, after "Ratio".
    addEntries(*menu, {"Ratio", unit.c_str()});
    addSubMenu(*menu, l, "Interval Measure", 778, kCheckStyle, {"Cents", "Commas"});
    addTitle(*menu, "---GUI---");
    menu->addEntry("Keyboard only");
    return menu;
}

COptionMenu* withEntries(CControlListener* l, int tag, int style, std::initializer_list<const char*> titles)
{
    COptionMenu* menu = makeMenu(l, tag, style);
    addEntries(*menu, titles);
    return menu;
}

}  // namespace

std::vector<COptionMenu*> buildFixedMenus(CControlListener* l, const std::string& unit)
{
    // The order of this list is the order callers index the result by; all fourteen menus are new
    // and owned by the caller.
    return {
        withEntries(l, kGUISnapMenu, 0, {"Snap to ratio"}),
        makeMenu(l, kRefScale, kCheckStyle),
        withEntries(l, kMacroSnapMenu, 0, {"Copy to setup", "Copy from setup"}),
        makeMenu(l, kTableMenu, kCheckStyle),
        makeMenu(l, kScaleParamsMenu, 0),
        withEntries(l, kGraphTypeMenu, kCheckStyle, {"Line graph", "Circle graph"}),
        graphMenu(l),
        withEntries(l, kCreatorDisplayMenu, kCheckStyle, {"Scale parameters", "Tuning table"}),
        makeMenu(l, kScaleCreatorParamMenu, 0),
        withEntries(l, kCircleGraphInner, 1024, {"Harmonics", unit.c_str(), "Reference Scale", "-"}),
        displayMenu(l, unit),
        withEntries(
            l, kCommaRatioMenu, 0,
            {"81/80 (syntonic)", "531441/524288 (pythagorean)", "64/63 (septimal)", "128/125 (diesis)", "Custom..."}),
        makeMenu(l, kConvertMidiSrcScaleSelectMenu, 0),
        makeMenu(l, kConvertMidiDestScaleSelectMenu, 0),
    };
}

void buildScaleChooserMenu(COptionMenu* menu, const ChooserEntries& fixed, const std::vector<std::string>& names,
                           int mark)
{
    // A null menu is left alone. Otherwise every old entry is removed before the refill.
    if (!menu) return;
    menu->removeAllEntry();
    if (fixed.none) menu->addEntry("NONE");
    if (fixed.activeScale) menu->addEntry("Active scale");
    if (fixed.morphScale) menu->addEntry("Morph scale");
    if (fixed.graphReference) menu->addEntry("Graph ref scale");
    // The separator follows only when some fixed entry was added. With none and activeScale set
    // and names A and B, the menu reads NONE, Active scale, separator, "1 : A", "2 : B".
    if (menu->getNbEntries() > 0) menu->addSeparator();
    for (size_t i = 0; i < names.size(); ++i) menu->addEntry((std::to_string(i + 1) + " : " + names[i]).c_str());
    if (mark >= 0) menu->checkEntry(mark, true);
}

}  // namespace rareri
