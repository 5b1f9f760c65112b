#include "master/editor/TuningTable/TableMenu.h"

#include "master/editor/MidiFiles/MidiScaleMenus.h"
#include "master/editor/PopupMenus.h"

#include "Platform/kit/COptionMenu.h"

namespace rareri {

namespace {

// A sub-menu that the parent keeps; disabled as a whole when asked.
COptionMenu* addSubMenu(COptionMenu& parent, const char* title, int tag, CControlListener* listener, int style,
                        bool enabled)
{
    auto* sub = new COptionMenu(CRect(), listener, tag, nullptr, nullptr, style);
    const int32_t at = parent.addEntry(sub, title);
    sub->forget();
    if (!enabled) parent.setEntryDisabled(at, true);
    return sub;
}

void addItem(COptionMenu& menu, const char* title, bool enabled)
{
    menu.addEntry(title, -1, enabled ? 0 : COptionMenu::kMenuDisabled);
}

}  // namespace

void fillTableMenu(COptionMenu& menu, const TableMenuFacts& facts, CControlListener* listener)
{
    menu.removeAllEntry();
    menu.addEntry("---DISPLAY---", -1, COptionMenu::kMenuTitle);
    COptionMenu* display =
        addSubMenu(menu, "Display macro adjustments as", kMacroDisplayMenuTag, listener, kCheckStyle, true);
    addItem(*display, "Absolute", facts.macrosExist);
    addItem(*display, "Difference", facts.macrosExist);
    display->checkEntry(facts.differenceDisplay ? 1 : 0, true);

    if (!facts.creator) {
        menu.addEntry("---SCALE---", -1, COptionMenu::kMenuTitle);
        addItem(menu, "Rearrange scale in increasing pitch order", facts.outOfOrder);
        addItem(menu, "Delete unmapped steps", facts.someUnmapped);
        addItem(menu, "Delete duplicate steps", facts.duplicates);
        addItem(menu, "Invert scale", true);
        // The scales with fewer steps than the active one; disabled when none.
        const int own = facts.active >= 0 && facts.active < int(facts.stepsPerScale.size())
                            ? facts.stepsPerScale[size_t(facts.active)]
                            : 0;
        std::vector<std::string> smaller;
        for (size_t i = 0; i < facts.stepsPerScale.size() && i < facts.scaleNames.size(); ++i)
            if (int(i) != facts.active && facts.stepsPerScale[i] < own)
                smaller.push_back(std::to_string(i + 1) + " : " + facts.scaleNames[i]);
        COptionMenu* approximate =
            addSubMenu(menu, "Approximate scale", kApproximateMenuTag, listener, 0, !smaller.empty());
        for (const std::string& title : smaller) approximate->addEntry(title.c_str());
    }

    // The MIDI items are the scale-parameters menu's, appended.
    auto* midi = new COptionMenu(CRect(), listener, -1);
    fillScaleParamsMenu(*midi, facts.scaleNames, facts.active, facts.maxScales);
    for (int32_t i = 0; i < midi->getNbEntries(); ++i) {
        const COptionMenu::Entry* entry = midi->getEntry(i);
        if (entry->subMenu)
            menu.addEntry(entry->subMenu, entry->title.c_str());
        else
            menu.addEntry(entry->title.c_str(), -1, entry->flags);
    }
    midi->forget();
}

}  // namespace rareri
