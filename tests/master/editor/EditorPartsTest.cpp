// The editor's parts that stand alone: the tables' starting columns, the
// pop-up menus and their builders, the display texts, the height of each
// layout mode.
#include "master/editor/BoxLayout.h"
#include "master/editor/DisplayTexts.h"
#include "master/editor/PopupMenus.h"
#include "master/editor/TableColumns.h"

#include "Platform/kit/COptionMenu.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace rareri;

namespace {

// Entry titles of a menu.
std::vector<std::string> titles(const COptionMenu& menu)
{
    std::vector<std::string> out;
    // Reads the entries by index from 0 up to getNbEntries(), so an empty menu gives an empty
    // vector and the order matches the menu's.
    for (int i = 0; i < menu.getNbEntries(); ++i) out.push_back(menu.getEntry(i)->title);
    return out;
}

// Returns the entry's stored subMenu pointer as it is; the harmonics lookup below checks it
// against null before use, while the other callers dereference it directly.
const COptionMenu* subMenu(const COptionMenu& menu, int index) { return menu.getEntry(index)->subMenu; }

// Holds the menus buildFixedMenus returns and calls forget() on each one when the holder goes out
// of scope, so a test keeps the built menus only for its own body.
struct OwnedMenus {
    explicit OwnedMenus(std::vector<COptionMenu*> made) : menus(std::move(made)) {}
    ~OwnedMenus()
    {
        for (COptionMenu* m : menus) m->forget();
    }
    // Returns the first held menu whose tag matches; if none does, it throws a runtime_error
    // naming the tag, which gtest reports as a failure of the running test.
    const COptionMenu& byTag(int tag) const
    {
        for (const COptionMenu* m : menus)
            if (m->getTag() == tag) return *m;
        throw std::runtime_error("no menu " + std::to_string(tag));
    }
    std::vector<COptionMenu*> menus;
};

}  // namespace

TEST(TableColumns, EachTableStartsWithItsColumns)
{
    // Title, tag, x and width of every column, table by table.
    struct Column {
        const char* title;
        int64_t tag;
        float x, width;
    };
    // Keyed by table and listed in column order. Some columns overlap: in the scale list, "#" is
    // 64 wide but "TYPE" starts at 48. Others are contiguous: in the macro list, 0+32=32,
    // 32+96=128, 128+192=320 and 320+80=400.
    const std::map<TableBox, std::vector<Column>> expected{
        {TableBox::scaleList,
         {{"#", -1, 0, 64},
          {"TYPE", 1500, 48, 72},
          {"NAME", 1000, 128, 240},
          {"STEPS", -1, 368, 72},
          {"MORPH", -1, 440, 0}}},
        {TableBox::macroList,
         {{"#", -1, 0, 32},
          {"TYPE", 631, 32, 96},
          {"VALUE", 8, 128, 192},
          {"MIDI", 633, 320, 80},
          {"OP", 632, 400, 48}}},
        {TableBox::macroStepList, {{"STEPS", 650, 16, 288}, {"RANGE", 651, 304, 152}}},
        {TableBox::macroDiscreteList, {{"STEP", 653, 16, 288}, {"VALUE", 654, 304, 152}}},
        {TableBox::macroPrimeTable,
         {{"", 704, 0, 32}, {"PRIME", 705, 48, 60}, {"MIN", 706, 108, 48}, {"MAX", 707, 156, 48}}},
        {TableBox::setupPrimeTable,
         {{"ENABLE", 711, 0, 80}, {"PRIME", 712, 80, 152}, {"MIN", 713, 232, 64}, {"MAX", 714, 296, 64}}},
        {TableBox::tuningTable,
         {{"STEP", -1, 0, 80},
          {"KEY", 14000, 112, 88},
          {"RATIO", 2000, 200, 176},
          {"COMMAS", 5000, 376, 176},
          {"FREQ", 8000, 552, 176},
          {"INTERVAL", 11000, 728, 176},
          {"MACRO ADJ", 582, 904, 0}}},
        {TableBox::generatorList,
         {{"#", -1, 0, 64}, {"VALUE", 17000, 64, 240}, {"MAX PRIME", 20000, 296, 72}, {"SPAN", 23000, 368, 72}}},
        {TableBox::exportLocations, {{"LOCATION", 80000, 0, 232}, {"FORMAT", 80100, 232, 64}, {"REMOVE", -1, 296, 64}}},
    };
    for (const auto& [table, columns] : expected) {
        // The second argument here is "COMMAS", and the tuning table's fourth title is expected to
        // be "COMMAS"; the call below that leaves it out yields "CENTS" in that place.
        const std::vector<ColumnSpec> made = columnsOf(table, "COMMAS");
        // A count mismatch ends the test at that table, so the index loop never reads past the end
        // of made.
        ASSERT_EQ(made.size(), columns.size()) << int(table);
        for (size_t i = 0; i < made.size(); ++i) {
            EXPECT_EQ(made[i].title, columns[i].title) << int(table) << " " << i;
            EXPECT_EQ(made[i].tag, columns[i].tag) << int(table) << " " << i;
            EXPECT_EQ(made[i].x, columns[i].x) << int(table) << " " << i;
            EXPECT_EQ(made[i].width, columns[i].width) << int(table) << " " << i;
            // The prime tables' and the macro step lists' cells keep one tag
            // for every row (the engine's texts name the row being built).
            // So do the macro list's TYPE, MIDI and OP (631 + row would be
            // the next tags).
            const bool oneTag = table == TableBox::macroPrimeTable || table == TableBox::setupPrimeTable ||
                                table == TableBox::macroStepList || table == TableBox::macroDiscreteList ||
                                (table == TableBox::macroList && i != 0 && i != 2);
            // The macro list's "#" (index 0) and "VALUE" (index 2) columns are the only ones there
            // that add the row to their tag.
            EXPECT_EQ(made[i].tagPlusRow, !oneTag) << int(table) << " " << i;
        }
    }
    // The tuning table's sortable headings start active, the others not.
    const auto tuning = columnsOf(TableBox::tuningTable);
    EXPECT_EQ(tuning[3].title, "CENTS");
    // Only the first five tuning columns (STEP, KEY, RATIO, CENTS, FREQ) start with an active
    // heading; INTERVAL and MACRO ADJ do not.
    for (size_t i = 0; i < tuning.size(); ++i) EXPECT_EQ(tuning[i].headingActive, i < 5) << i;
    EXPECT_EQ(tuning[5].headingTag, 782);
    EXPECT_FALSE(columnsOf(TableBox::scaleList)[0].headingActive);
    // The expected text holds a literal backslash followed by n between the three format names,
    // not newline characters.
    EXPECT_STREQ(columnsOf(TableBox::exportLocations)[1].text, "TUN\\nSCL\\nSCL+KBM");
    EXPECT_STREQ(columnsOf(TableBox::exportLocations)[2].text, "X");
}

TEST(PopupMenus, TheFixedMenusHoldTheirEntries)
{
    const OwnedMenus menus(buildFixedMenus(nullptr, "Cents"));
    // One menu is built per popup-menu constant, but only the first and last tags are checked for
    // position.
    ASSERT_EQ(menus.menus.size(), size_t(kPopupMenuCount));
    EXPECT_EQ(menus.menus.front()->getTag(), kGUISnapMenu);
    EXPECT_EQ(menus.menus.back()->getTag(), kConvertMidiDestScaleSelectMenu);
    // The scale list's menus are the list's own, and the macro page makes
    // its menus itself.
    for (const COptionMenu* menu : menus.menus)
        for (int own : {int(kScaleMenu), int(kScaleListMenu), int(kScaleListFileMenu), int(kMacroMenu),
                        int(kMacroFileMenu), int(kMacroRandomStepsMenu), int(kMacroRandomRegenTriggerMenu),
                        int(kMacroTransposeResetDriftTrigMenu), int(kMacroTransposeDriftScale), int(kMacroPAdjPickup)})
            EXPECT_NE(menu->getTag(), own);

    EXPECT_EQ(
        titles(menus.byTag(kDisplayMenu)),
        (std::vector<std::string>{"---VALUES---", "Ratio", "Cents", "Interval Measure", "---GUI---", "Keyboard only"}));
    // Only the title flag bit is masked out, so other flags on the "---VALUES---" entry do not
    // affect the check.
    EXPECT_EQ(menus.byTag(kDisplayMenu).getEntry(0)->flags & COptionMenu::kMenuTitle, COptionMenu::kMenuTitle);
    // Entry 3 is "Interval Measure", the display menu's only entry whose submenu is checked here.
    EXPECT_EQ(subMenu(menus.byTag(kDisplayMenu), 3)->getTag(), 778);
    EXPECT_EQ(titles(menus.byTag(kCircleGraphInner)),
              (std::vector<std::string>{"Harmonics", "Cents", "Reference Scale", "-"}));
    EXPECT_EQ(titles(menus.byTag(kCommaRatioMenu)).back(), "Custom...");

    // Graph menu: Harmonics > Select harmonics to show > the primes 2 .. 97.
    const COptionMenu* harmonics = subMenu(menus.byTag(kGraphMenu), 1);
    // Asserting here stops the test before the null pointer could be dereferenced on the next
    // lines.
    ASSERT_NE(harmonics, nullptr);
    EXPECT_EQ(harmonics->getTag(), 726);
    EXPECT_EQ(harmonics->getNbEntries(), 5);
    const COptionMenu* select = subMenu(*harmonics, 3);
    const std::vector<std::string> primes = titles(*subMenu(*select, 3));
    // There are exactly 25 primes from 2 to 97, so the submenu holds every prime below 100 and
    // nothing else.
    EXPECT_EQ(primes.size(), 25u);
    EXPECT_EQ(primes.front(), "2");
    EXPECT_EQ(primes.back(), "97");
    // 99 - 2 + 1 = 98 entries; the next submenu, counting from 1, has 99.
    EXPECT_EQ(subMenu(*select, 2)->getNbEntries(), 98);  // "2" .. "99"
    EXPECT_EQ(subMenu(*select, 4)->getNbEntries(), 99);  // "1" .. "99"
}

TEST(PopupMenus, BuildersRefillTheirMenu)
{
    // The custom deleter releases the menu with forget(), the same way OwnedMenus does, even if an
    // assertion ends the test early.
    auto menu = std::unique_ptr<COptionMenu, void (*)(COptionMenu*)>(new COptionMenu(CRect(), nullptr, 1),
                                                                     [](COptionMenu* m) { m->forget(); });
    ChooserEntries fixed;
    fixed.none = fixed.morphScale = true;
    buildScaleChooserMenu(menu.get(), fixed, {"Just", "Meantone"}, 4);
    // Numbering of the names starts at 1 after the fixed entries and the "-" separator, which
    // appears only because fixed entries come first.
    EXPECT_EQ(titles(*menu), (std::vector<std::string>{"NONE", "Morph scale", "-", "1 : Just", "2 : Meantone"}));
    // With 4 passed as the last argument, entry 4, "2 : Meantone", is the checked one.
    EXPECT_TRUE(menu->isCheckEntry(4));
    buildScaleChooserMenu(menu.get(), ChooserEntries{}, {"Just"}, -1);
    // With no fixed entries, no separator is added, and the earlier five entries are gone, so each
    // build replaces the menu's contents.
    EXPECT_EQ(titles(*menu), std::vector<std::string>{"1 : Just"});
    // The call has to return without touching any menu.
    buildScaleChooserMenu(nullptr, fixed, {"Just"}, 0);  // no menu: nothing
}

TEST(DisplayTexts, TextsAndChoices)
{
    struct Case {
        std::string shown;
        std::string expected;
    };
    const Case cases[] = {
        {macroInfoLine(2, 5, false), "GLOBAL 3 : EXPAND/CONTRACT"},
        {macroInfoLine(150, 0, false), "SCALE 5 : BEND"},
        {macroInfoLine(0, 3, true), "GLOBAL 1 : BYPASSED"},
        {macroInfoLine(-1, 3, false), ""},
        {valueColumnHeading("RANGE", 1, "CENTS"), "RANGE (CENTS)"},
        {valueColumnHeading("VALUE", 0, "CENTS"), "VALUE (RATIO)"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.shown, c.expected);

    struct Choice {
        int index, count, active, stored;
    };
    const Choice choices[] = {
        {0, 2, 0, 1},   // the active scale gives way to scale 1
        {1, 2, 1, 0},   // and otherwise to the one before it
        {7, 3, 0, 2},   // past the list: its last scale
        {-4, 3, 1, 0},  // before it: its first
        {0, 1, 0, -1},  // a list of one scale has nothing to convert to
    };
    for (const Choice& c : choices)
        EXPECT_EQ(midiConvertScaleChoice(c.index, c.count, c.active), c.stored) << c.index << " of " << c.count;
}

TEST(BoxLayout, EditorHeightByLayoutModeHelpAndMaster)
{
    struct Case {
        int layoutMode;
        bool help, master;
        int height;
        bool helpLine;
    };
    // With a registered master, mode 0 is 702 high, or 750 (702 + 48) with help, and mode 1 stays
    // 256. Without one, every case is 702. helpLineShown ignores the master flag and is true only
    // for mode 0 with help.
    const Case cases[] = {
        {0, false, true, 702, false},  {0, true, true, 750, true},    {1, false, true, 256, false},
        {1, true, true, 256, false},   {0, false, false, 702, false}, {0, true, false, 702, true},
        {1, false, false, 702, false}, {1, true, false, 702, false},
    };
    for (const Case& c : cases) {
        HeightSettings s;
        s.layoutMode = c.layoutMode;
        s.help = c.help;
        s.registeredMaster = c.master;
        EXPECT_EQ(editorHeight(s), c.height) << c.layoutMode << c.help << c.master;
        EXPECT_EQ(helpLineShown(c.layoutMode, c.help), c.helpLine) << c.layoutMode << c.help;
    }
    // For a width of 992 the line spans 16 to 976 (992 - 16). Its bottoms, 703 and 257, sit one
    // past the heights 702 and 256 of the two modes, and both rectangles are 47 high.
    EXPECT_EQ(statusLineRect(0, 992), CRect(16, 656, 976, 703));
    EXPECT_EQ(statusLineRect(1, 992), CRect(16, 210, 976, 257));
}
