/*
 * Builds the tuning table's pop-up menu from a TableMenuFacts snapshot. readTableMenuFacts copies
 * every scale's name and step count, then reads the active scale's state under the scale and
 * macro-list locks. fillTableMenu empties the menu and appends the display section, the scale
 * actions and a copy of the scale-parameters menu's entries. The section builders only read the
 * facts, so the facts must be read again before each fill.
 */
#include "master/editor/TuningTable/TableMenu.h"

#include "master/editor/MidiFiles/MidiScaleMenus.h"
#include "master/editor/PopupMenus.h"
#include "master/editor/TuningTable/StepRecords.h"
#include "master/engine/Plug.h"
#include "master/model/Scale.h"

#include "Platform/kit/COptionMenu.h"

#include <mutex>

namespace rareri {

namespace {

// A sub-menu that the parent keeps; disabled as a whole when asked.
COptionMenu* addSubMenu(COptionMenu& parent, const char* title, int tag, CControlListener* listener, int style,
                        bool enabled)
{
    // The sub-menu reports to listener under its own tag; style is passed through, kCheckStyle for
    // check-mark menus and 0 for the plain approximation list.
    auto* sub = new COptionMenu(CRect(), listener, tag, nullptr, nullptr, style);
    const int32_t at = parent.addEntry(sub, title);
    // forget drops the reference taken by new, so the parent's entry is what keeps the returned
    // sub-menu; the pointer is only good while the parent holds it.
    sub->forget();
    // Only the parent's entry is disabled; the sub-menu's own entries keep their flags.
    if (!enabled) parent.setEntryDisabled(at, true);
    return sub;
}

void addItem(COptionMenu& menu, const char* title, bool enabled)
{
    // Tag -1 gives the entry no tag of its own; a disabled action still shows but cannot be
    // chosen.
    menu.addEntry(title, -1, enabled ? 0 : COptionMenu::kMenuDisabled);
}

}  // namespace

void addMacroDisplaySection(COptionMenu& menu, const TableMenuFacts& facts, CControlListener* listener)
{
    COptionMenu* display =
        addSubMenu(menu, "Display macro adjustments as", kMacroDisplayMenuTag, listener, kCheckStyle, true);
    // Both choices are disabled while no macro exists, but the sub-menu stays enabled, so the
    // current mode can still be seen.
    addItem(*display, "Absolute", facts.macrosExist);
    addItem(*display, "Difference", facts.macrosExist);
    // Entry 0 is Absolute and entry 1 Difference, so the check follows the current mode.
    display->checkEntry(facts.differenceDisplay ? 1 : 0, true);
}

void addSnapAndScaleSections(COptionMenu& menu, const TableMenuFacts& facts, const SnapChoices* snap,
                             CControlListener* listener)
{
    // A creator rebuilds its scale's steps: the scale actions would not last,
    // and its graph's markers are read-only, so there is nothing to snap.
    if (facts.creator) return;
    if (snap) {
        menu.addEntry("---SNAP---", -1, COptionMenu::kMenuTitle);
        menu.addEntry("Enable snap");
        // The entry just added is the last one, so its index is the count minus one.
        menu.checkEntry(menu.getNbEntries() - 1, snap->alwaysSnap);
        COptionMenu* to = addSubMenu(menu, "Snap to", kSnapSourceMenuTag, listener, kCheckStyle, true);
        to->addEntry("Harmonics");
        to->addEntry(snap->unitName.c_str());
        to->addEntry("Reference Scale");
        // source indexes the three entries above: 0 Harmonics, 1 the unit, 2 Reference Scale.
        to->checkEntry(snap->source, true);
    }
    menu.addEntry("---SCALE---", -1, COptionMenu::kMenuTitle);
    addItem(menu, "Rearrange scale in increasing pitch order", facts.outOfOrder);
    addItem(menu, "Delete unmapped steps", facts.someUnmapped);
    addItem(menu, "Delete duplicate steps", facts.duplicates);
    // Invert has no fact to test and is always enabled.
    addItem(menu, "Invert scale", true);
    // The scales with fewer steps than the active one; disabled when none.
    const int own = facts.active >= 0 && facts.active < int(facts.stepsPerScale.size())
                        ? facts.stepsPerScale[size_t(facts.active)]
                        : 0;
    // Example: step counts {12, 7, 19, 5} with active index 0 give own = 12 and the titles "2 : …"
    // and "4 : …". An active index outside the list gives own = 0, so no scale is smaller and the
    // sub-menu is disabled.
    std::vector<std::string> smaller;
    // The loop is bounded by both lists, so names and counts of unequal length are never read past
    // either end.
    for (size_t i = 0; i < facts.stepsPerScale.size() && i < facts.scaleNames.size(); ++i)
        if (int(i) != facts.active && facts.stepsPerScale[i] < own)
            smaller.push_back(std::to_string(i + 1) + " : " + facts.scaleNames[i]);
    COptionMenu* approximate = addSubMenu(menu, "Approximate scale", kApproximateMenuTag, listener, 0, !smaller.empty());
    for (const std::string& title : smaller) approximate->addEntry(title.c_str());
}

TableMenuFacts readTableMenuFacts(Plug& plug, bool differenceDisplay)
{
    TableMenuFacts facts;
    facts.active = plug.activeIndex.load();
    facts.differenceDisplay = differenceDisplay;
    for (int i = 0; i < plug.scaleCount(); ++i) {
        ScaleHandle& scale = plug.scaleAt(i);
        // Each scale is locked only while its name and step count are copied.
        std::lock_guard<Scale> lock(*scale);
        facts.scaleNames.push_back(scale->definition.name);
        facts.stepsPerScale.push_back(scale->definition.octsize);
    }
    bool globalMacros = false;
    {
        // The global macro list has its own mutex, which is released before the active scale is
        // locked.
        std::lock_guard<std::mutex> listLock(plug.macros.mutex);
        globalMacros = plug.macros.count() > 0;
    }
    ScaleHandle& scale = plug.activeScale();
    // The active scale stays locked to the end of the function, through the order check and both
    // record probes.
    std::lock_guard<Scale> lock(*scale);
    // A non-null scale cache marks a scale whose steps a creator makes; the scale sections are
    // then left out.
    facts.creator = scale->scaleCache != nullptr;
    {
        // The lock order is nested: the scale's lock first, then its macro list's mutex.
        std::lock_guard<std::mutex> listLock(scale->macros.mutex);
        facts.macrosExist = globalMacros || scale->macros.count() > 0;
    }
    const int n = scale->definition.octsize;
    // Stops at the first step found out of order. Each step is compared with 1.0, and steps 1 to
    // n-2 also with the step before. Example: ratios 1.0, 1.25, 1.2 at steps 0–2 with n = 4 set
    // outOfOrder at k = 2.
    for (int k = 0; k < n && !facts.outOfOrder; ++k) {
        const double v = scale->stepIndexRatio(k).value();
        facts.outOfOrder = v < 1.0 || (k > 0 && k + 1 < n && v < scale->stepIndexRatio(k - 1).value());
    }
    // Enabled exactly when the action would remove something.
    facts.someUnmapped = deleteUnmappedRecord(*scale, facts.active) != nullptr;
    facts.duplicates = deleteDuplicatesRecord(*scale, facts.active) != nullptr;
    return facts;
}

void fillTableMenu(COptionMenu& menu, const TableMenuFacts& facts, CControlListener* listener)
{
    // Emptied first, so reopening the menu does not add the sections twice.
    menu.removeAllEntry();
    menu.addEntry("---DISPLAY---", -1, COptionMenu::kMenuTitle);
    addMacroDisplaySection(menu, facts, listener);
    // No snap choices are given, so this menu has only the scale actions, and those only when no
    // creator makes the scale.
    addSnapAndScaleSections(menu, facts, nullptr, listener);

    // The MIDI items are the scale-parameters menu's, appended.
    auto* midi = new COptionMenu(CRect(), listener, -1);
    // A temporary menu is filled as the scale-parameters menu would be, then copied entry by
    // entry.
    fillScaleParamsMenu(*midi, facts.scaleNames, facts.active, facts.maxScales);
    for (int32_t i = 0; i < midi->getNbEntries(); ++i) {
        const COptionMenu::Entry* entry = midi->getEntry(i);
        // Sub-menus are added by pointer under their titles; plain entries keep their flags but
        // get tag -1.
        if (entry->subMenu)
            menu.addEntry(entry->subMenu, entry->title.c_str());
        else
            menu.addEntry(entry->title.c_str(), -1, entry->flags);
    }
    midi->forget();
}

}  // namespace rareri
