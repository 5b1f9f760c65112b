// The tuning table's menu as the facts of the scale and the list fill it:
// which sections stand, what the approximation offers and what is disabled.
#include "master/editor/TuningTable/TableMenu.h"

#include "Platform/kit/COptionMenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace rareri;

namespace {

// The titles of a menu's entries, disabled ones marked with a leading '-'.
std::vector<std::string> titles(const COptionMenu& menu)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < menu.getNbEntries(); ++i) {
        const COptionMenu::Entry* e = menu.getEntry(i);
        // A disabled entry gets a leading "-", so the expected lists record both each title and
        // whether it can be chosen.
        out.push_back(((e->flags & COptionMenu::kMenuDisabled) ? "-" : "") + e->title);
    }
    return out;
}

// Searches for the first entry with this title that also has a submenu and returns that submenu's
// titles.
std::vector<std::string> subTitles(const COptionMenu& menu, const std::string& title)
{
    for (int32_t i = 0; i < menu.getNbEntries(); ++i)
        if (menu.getEntry(i)->title == title && menu.getSubMenu(i)) return titles(*menu.getSubMenu(i));
    // "(none)" means no such entry or submenu exists. It differs from an empty list, which the "a
    // full list" case expects when the approximation submenu is present but has nothing to offer.
    return {"(none)"};
}

}  // namespace

TEST(TableMenuTest, SectionsFollowTheScaleAndTheList)
{
    TableMenuFacts three;
    three.scaleNames = {"twelve", "seven", "five"};
    three.stepsPerScale = {12, 7, 12};
    three.outOfOrder = true;
    three.macrosExist = true;
    three.differenceDisplay = true;
    TableMenuFacts alone;
    alone.scaleNames = {"only"};
    alone.stepsPerScale = {12};
    alone.creator = true;
    // Copied from alone, then changed: not a creator's scale, and the list is capped at one scale,
    // so the list is full.
    TableMenuFacts full = alone;
    full.creator = false;
    full.maxScales = 1;

    const struct {
        const char* what;
        TableMenuFacts facts;
        std::vector<std::string> top, approximate;
    } cases[] = {
        {"three scales",
         three,
         {"---DISPLAY---", "Display macro adjustments as", "---SCALE---", "Rearrange scale in increasing pitch order",
          "-Delete unmapped steps", "-Delete duplicate steps", "Invert scale", "Approximate scale", "---MIDI---",
          "Create subset from MIDI files...", "Convert MIDI files to scale...", "Convert MIDI files from scale..."},
         {"2 : seven"}},
        {"a creator's scale alone",
         alone,
         {"---DISPLAY---", "Display macro adjustments as", "---MIDI---", "Create subset from MIDI files..."},
         {"(none)"}},
        {"a full list",
         full,
         {"---DISPLAY---", "Display macro adjustments as", "---SCALE---", "-Rearrange scale in increasing pitch order",
          "-Delete unmapped steps", "-Delete duplicate steps", "Invert scale", "-Approximate scale", "---MIDI---",
          "-Create subset from MIDI files..."},
         {}},
    };
    for (const auto& c : cases) {
        auto* menu = new COptionMenu(CRect(), nullptr, 589);
        // This leftover entry is absent from every expected list, which shows that fillTableMenu
        // replaces whatever the menu held before.
        menu->addEntry("left from before");
        fillTableMenu(*menu, c.facts, nullptr);
        EXPECT_EQ(titles(*menu), c.top) << c.what;
        EXPECT_EQ(subTitles(*menu, "Approximate scale"), c.approximate) << c.what;
        // The menu is created with new and released with forget(), not delete.
        menu->forget();
    }
}

TEST(TableMenuTest, TheDisplayChoiceIsChecked)
{
    for (bool difference : {false, true}) {
        TableMenuFacts facts;
        facts.scaleNames = {"one"};
        facts.stepsPerScale = {12};
        facts.macrosExist = true;
        facts.differenceDisplay = difference;
        auto* menu = new COptionMenu(CRect(), nullptr, 589);
        fillTableMenu(*menu, facts, nullptr);
        // Entry 1 is "Display macro adjustments as", right after the "---DISPLAY---" heading, as
        // the first test's lists show.
        const COptionMenu* display = menu->getSubMenu(1);
        ASSERT_TRUE(display);
        // Exactly one of the two choices is checked: entry 1 for the difference display, entry 0
        // otherwise.
        EXPECT_EQ(display->isCheckEntry(1), difference);
        EXPECT_EQ(display->isCheckEntry(0), !difference);
        menu->forget();
    }
}
