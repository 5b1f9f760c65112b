// The preference panels: the global preferences as buttons with "Save"
// writing the default state, the UI settings panel over a settings tree
// (buttons, menus, drags, resets, the defaults kept in the default-state
// file, copy, paste and propagation) and its one-category graph form.

#include "VaneEdFixtures.h"

#include "Libraries/PlugBase/Utilities.h"
#include "Libraries/UI/Preferences/Preferences.h"
#include "Libraries/UI/Preferences/UIPreferences.h"
#include "Libraries/UI/Widgets/Colour/nColourPicker.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Platform/kit/COptionMenu.h"
#include "Platform/kit/CRecordingContext.h"
#include "Platform/os/Alerts.h"
#include "WidgetFixtures.h"
#include "tests/support/FileSizeLimit.h"

#include <fcntl.h>
#include <filesystem>
#include <future>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <fstream>
#include <sstream>

namespace {

// Three button items on pages 0 and 1 and one number item (datatype 0) with the range 0 to 10 on
// page 2; the page order differs from the listing order, which the global preferences test relies
// on.
constexpr const char* kPanelSchema = R"({
 "Mouseover Help": {"datatype": 2, "values": ["Off", "On"], "value": "Off", "page": 0},
 "OpenGL": {"datatype": 2, "values": ["Off", "On"], "value": "On", "page": 0},
 "Meter Steps": {"datatype": 0, "values": [0, 10], "value": 3, "page": 2},
 "Theme": {"datatype": 2, "values": ["Dark", "Light", "Night"], "value": "Dark", "page": 1}
})";

// Items with a values list read as buttons or a menu, items with min and max as numbers, "colour"
// marks a colour item and "hidden" one left out of the list; both Decay items carry category 1,
// which propagation and pasting go by.
constexpr const char* kSettings = R"({
 "Meters": {
   "Peak": {"value": 1, "values": ["Off", "On"]},
   "Style": {"value": 2, "values": ["A", "B", "C", "D", "E", "F"]},
   "Decay": {"value": 20, "min": 0, "max": 200, "unit": "dB", "category": 1},
   "Colour": {"value": 1193046, "colour": 1},
   "Secret": {"value": 1, "hidden": 1}
 },
 "Graph": {"Zoom": {"value": 1.5, "min": 1, "max": 4}, "Decay": {"value": 5, "min": 0, "max": 200, "category": 1}},
 "Misc": {"Clicks": {"value": 0, "values": ["Off", "On"]}}
})";

// Reads tree[category][item][key] as a double; all three must exist, as nothing here handles a
// missing one.
double valueOf(const cJSON* tree, const char* category, const char* item, const char* key = "value")
{
    return cJSON_GetObjectItem(cJSON_GetObjectItem(cJSON_GetObjectItem(tree, category), item), key)->valuedouble;
}

struct PanelTest : VaneEdFixture {
    PanelTest()
    {
        // Each test gets global preferences loaded from kPanelSchema, so the rows and pages below
        // come from that schema.
        panelPreferences = std::make_unique<VaneGlobalPreferences>("OrvixPanelTest", VaneEd::kFirstPreferenceTag);
        panelPreferences->loadSchema(kPanelSchema);
    }
    // A press inside the panel at (x, y) of its content.
    CMouseEventResult press(CControl& panel, CCoord x, CCoord y, int32_t buttons = kLButton)
    {
        // x and y are taken from the panel's top-left corner, so the same offsets hold wherever
        // the panel sits.
        CPoint p(panel.getViewSize().left + x, panel.getViewSize().top + y);
        return panel.onMouseDown(p, buttons);
    }
    std::string readFile(const std::string& path)
    {
        // Reads the whole file in binary, so compressed states compare byte for byte; a missing
        // file gives an empty string.
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::unique_ptr<VaneGlobalPreferences> panelPreferences;
    ReportLog log;
};

TEST_F(PanelTest, GlobalPreferencesShowButtonsByPageAndAClickStoresTheValue)
{
    // Tag 504 is what every report from this panel carries.
    Preferences panel(CRect(10, 10, 410, 400), &log, 504, testFont(), &effect, panelPreferences.get());
    std::vector<std::string> names;
    for (const auto& row : panel.getRows()) names.push_back(row.name);
    // "OpenGL" is left out; the rows follow their pages.
    EXPECT_EQ(names, (std::vector<std::string>{"Mouseover Help", "Theme", "Meter Steps"}));
    // Three pages (the highest is 2), three rows: 3 x 24 + 3 x 22 + 32.
    EXPECT_EQ(panel.contentHeight(), 3 * 24 + 3 * 22 + 32);
    // Theme is the second row because its page 1 sorts between Mouseover Help on page 0 and Meter
    // Steps on page 2.
    const auto& theme = panel.getRows()[1];
    // The third button of a row (index 2) starts 136 to the right of the first at x 152, is 64
    // wide and runs from 2 to 20 inside the 22-high row.
    EXPECT_EQ(panel.buttonBox(theme, 2), CRect(152 + 136, theme.top + 2, 152 + 136 + 64, theme.top + 20));
    EXPECT_EQ(panel.currentValue(theme), 0);
    // A press inside that third button chooses "Night", the third of Theme's values, and stores it
    // by name.
    press(panel, 152 + 136 + 10, theme.top + 10);
    EXPECT_EQ(panelPreferences->getString("Theme").value_or(""), "Night");
    EXPECT_EQ(panel.currentValue(theme), 2);
    // The click sends one report, tag 504 with value 0.
    EXPECT_EQ(log.reports, (std::vector<std::pair<int, float>>{{504, 0.0f}}));
    EXPECT_STREQ(preferencesPageHeading(1), "Graph");
}

TEST_F(PanelTest, SaveWritesTheWholeStateAndReadsSavedForThreeSeconds)
{
    Preferences panel(CRect(0, 0, 400, 400), &log, 504, testFont(), &effect, panelPreferences.get());
    int64_t now = 5000;
    // The clock is replaced, so the "Saved" display can be timed by moving now by hand.
    panel.clock = [&] { return now; };
    const CRect save = panel.saveButtonBox();
    // The Save button sits at x 152, 64 wide, in the bottom 28 pixels of the content, 24 high.
    EXPECT_EQ(save, CRect(152, panel.contentHeight() - 28, 216, panel.contentHeight() - 4));
    EXPECT_FALSE(panel.showsSaved());
    press(panel, save.left + 5, save.top + 5);
    // The file must hold exactly the chunk the editor returns for the current state.
    const std::vector<char> state = editor->currentChunk(false);
    EXPECT_EQ(readFile(effect.defaultStatePath), std::string(state.begin(), state.end()));
    EXPECT_TRUE(panel.showsSaved());
    // Exactly 3000 later "Saved" still shows; one more and it is gone, so the limit is inclusive.
    now += 3000;
    EXPECT_TRUE(panel.showsSaved());
    now += 1;
    EXPECT_FALSE(panel.showsSaved());
}

TEST_F(PanelTest, ASaveThatCannotBeWrittenWholeKeepsTheFileThereWas)
{
    Preferences panel(CRect(0, 0, 400, 400), &log, 504, testFont(), &effect, panelPreferences.get());
    // A known earlier content, so the test can show the failed save left it in place.
    std::ofstream(effect.defaultStatePath) << "the state saved before";
    const CRect save = panel.saveButtonBox();
    {
        // Files of this process may hold 4 bytes: every write of the state fails.
        const FileSizeLimit limit(4);
        press(panel, save.left + 5, save.top + 5);
    }
    // The failed write leaves the earlier file as it was and shows no "Saved".
    EXPECT_EQ(readFile(effect.defaultStatePath), "the state saved before");
    EXPECT_FALSE(panel.showsSaved());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 2)
        << "the configuration folder and the file, and no temporary file";
}

TEST_F(PanelTest, TallContentScrollsByWheelAndBar)
{
    Preferences panel(CRect(0, 0, 400, 100), &log, 504, testFont(), &effect, panelPreferences.get());
    ASSERT_TRUE(panel.scrollBarShown());
    // With 100 visible over a taller content a bar shows; each of the three wheel steps down moves
    // the value by 0.1.
    panel.onWheel(CPoint(50, 50), -3, 0);
    EXPECT_FLOAT_EQ(panel.getValue(), 0.3f);
    // The shift in pixels is the value times the hidden height, contentHeight minus the 100
    // visible.
    EXPECT_NEAR(panel.scrollShift(), 0.3 * (panel.contentHeight() - 100), 1e-4);
    // A wheel turn on the X axis leaves the vertical scroll as it was.
    panel.onWheel(CPoint(50, 50), kMouseWheelAxisX, -3, 0);
    EXPECT_FLOAT_EQ(panel.getValue(), 0.3f);
    // A press in the bar scrolls there, a drag follows, the release stops.
    EXPECT_EQ(press(panel, 395, 100), kMouseEventHandled);
    // The bar's value follows the press height over the panel height: y 100 of 100 gives 1, y 25
    // gives 0.25.
    EXPECT_FLOAT_EQ(panel.getValue(), 1.0f);
    CPoint up(395, 25);
    panel.onMouseMoved(up, kLButton);
    EXPECT_FLOAT_EQ(panel.getValue(), 0.25f);
    panel.onMouseUp(up, 0);
    CPoint later(395, 75);
    // Moves after the release, with no button down, no longer scroll.
    panel.onMouseMoved(later, 0);
    EXPECT_FLOAT_EQ(panel.getValue(), 0.25f);
}

// A bar drag whose release the panel never gets (an alert took it) ends
// there: moves no longer scroll.
TEST_F(PanelTest, AForgottenPressEndsTheBarDrag)
{
    Preferences panel(CRect(0, 0, 400, 100), &log, 504, testFont(), &effect, panelPreferences.get());
    ASSERT_EQ(press(panel, 395, 100), kMouseEventHandled);
    // Drops the press as if its release had been taken elsewhere; the move after it must leave the
    // value at 1.
    panel.forgetPress();
    CPoint up(395, 25);
    panel.onMouseMoved(up, kLButton);
    EXPECT_FLOAT_EQ(panel.getValue(), 1.0f);
}

struct UIPanelTest : PanelTest {
    // The fixture parses its own tree and deletes it; the panels are only given it through
    // setSettings.
    UIPanelTest() : tree(cJSON_Parse(kSettings)) {}
    ~UIPanelTest() override { cJSON_Delete(tree); }
    // Returns the first row whose item has this name, so "Decay" finds the Meters one, which is
    // listed before Graph's; an empty static row comes back when nothing matches.
    const UIPreferences::Row& rowOf(const UIPreferences& panel, const char* item)
    {
        for (const auto& row : panel.getRows())
            if (row.item && std::string(row.item->string) == item) return row;
        static const UIPreferences::Row none{};
        return none;
    }
    // Heading rows are the ones with no item; gives the heading's row index, or -1 if the category
    // is not listed.
    int headingRow(const UIPreferences& panel, const char* category)
    {
        for (size_t r = 0; r < panel.getRows().size(); ++r)
            if (!panel.getRows()[r].item && std::string(panel.getRows()[r].category->string) == category) return int(r);
        return -1;
    }
    cJSON* tree;
    HeadlessFrame window;
};

TEST_F(UIPanelTest, ItemsAreListedUnderTheirCategoriesAndStartAsTheirDefaults)
{
    UIPreferences panel(CRect(0, 0, 500, 600), &log, 505, testFont(), &effect);
    panel.setSettings(tree);
    // setSettings gives each item a "default" key holding its starting value.
    EXPECT_EQ(valueOf(tree, "Meters", "Decay", "default"), 20);
    EXPECT_EQ(valueOf(tree, "Graph", "Zoom", "default"), 1.5);
    // Headings 24, items 22; the hidden item is left out.
    std::vector<std::string> listed;
    for (const auto& row : panel.getRows()) listed.push_back(row.item ? row.item->string : row.category->string);
    EXPECT_EQ(listed, (std::vector<std::string>{"Meters", "Peak", "Style", "Decay", "Colour", "Graph", "Zoom", "Decay",
                                                "Misc", "Clicks"}));
    // Style's row starts below the Meters heading (24) and the Peak row (22).
    EXPECT_EQ(rowOf(panel, "Style").top, 24 + 22);
    // Three headings and seven items; Secret, being hidden, adds nothing.
    EXPECT_EQ(panel.contentHeight(), 3 * 24 + 7 * 22);
    // A number shows its value with its unit; a values item shows the text at its index, 2 giving
    // "C".
    EXPECT_EQ(panel.valueText(rowOf(panel, "Decay").item), "20 dB");
    EXPECT_EQ(panel.valueText(rowOf(panel, "Style").item), "C");
    // With all sections off the Graph heading goes while Misc stays.
    panel.showAllSections(false);
    EXPECT_EQ(headingRow(panel, "Graph"), -1);
    EXPECT_GE(headingRow(panel, "Misc"), 0);
}

TEST_F(UIPanelTest, ButtonsMenusDragsAndResetsChangeTheTree)
{
    // Built on the heap and added to the window, as in the other tests whose presses open menus or
    // the picker.
    auto* panel = new UIPreferences(CRect(0, 0, 500, 600), &log, 505, testFont(), &effect);
    window.frame->addView(panel);
    panel->setSettings(tree);
    // A button.
    const auto& peak = rowOf(*panel, "Peak");
    // A press at x 157 in Peak's row flips the button from 1 to 0.
    press(*panel, 152 + 5, peak.top + 5);
    EXPECT_EQ(valueOf(tree, "Meters", "Peak"), 0);
    // Six value texts: a menu.
    const auto& style = rowOf(*panel, "Style");
    // With six value texts, a press on the value opens a menu instead of stepping, and the chosen
    // entry's index becomes the value.
    press(*panel, 160, style.top + 5);
    ASSERT_TRUE(panel->getValuesMenu()->isOpen());
    panel->getValuesMenu()->choose(4);
    EXPECT_EQ(valueOf(tree, "Meters", "Style"), 4);
    // A drag 20 units up raises Decay by 20 x 200 / 200.
    const auto& decay = rowOf(*panel, "Decay");
    EXPECT_EQ(press(*panel, 160, decay.top + 5), kMouseEventHandled);
    CPoint up(160, decay.top + 5 - 20);
    panel->onMouseMoved(up, kLButton);
    panel->onMouseUp(up, 0);
    // 20 up with a range of 200 gives 20 x 200 / 200 = 20, so 20 becomes 40.
    EXPECT_EQ(valueOf(tree, "Meters", "Decay"), 40);
    // The reset modifier puts it back.
    press(*panel, 160, decay.top + 5, kLButton | resetModifier);
    // The reset press puts back the "default" recorded by setSettings.
    EXPECT_EQ(valueOf(tree, "Meters", "Decay"), 20);
    // A colour: the picker opens and its colour becomes the value.
    press(*panel, 160, rowOf(*panel, "Colour").top + 5);
    ASSERT_TRUE(panel->getColourPicker()->isVisible());
    panel->getColourPicker()->setColour(0x00ff00);
    // The panel is told of the picker's change by hand and takes its colour as the item's value.
    panel->valueChanged(panel->getColourPicker());
    EXPECT_EQ(valueOf(tree, "Meters", "Colour"), 0x00ff00);
    // Five changes above, five reports, each under the panel's tag 505.
    EXPECT_EQ(log.reports.size(), 5u);
    for (const auto& [tag, value] : log.reports) EXPECT_EQ(tag, 505);
}

// A number item's drag ends when its release will not come (an alert took
// it) or its settings tree is replaced under it: later moves change no
// tree.
TEST_F(UIPanelTest, ANumberDragEndsWhenItsPressIsForgottenOrItsTreeReplaced)
{
    struct Case {
        const char* name;
        // A plain function pointer, so each case is a lambda that captures nothing.
        void (*lose)(UIPreferences&);
    };
    const Case cases[] = {
        {"forgotten", [](UIPreferences& panel) { panel.forgetPress(); }},
        {"tree replaced", [](UIPreferences& panel) { panel.adoptSettings(cJSON_Parse(kSettings)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UIPreferences panel(CRect(0, 0, 500, 600), &log, 505, testFont(), &effect);
        panel.setSettings(tree);
        const CCoord top = rowOf(panel, "Decay").top;
        ASSERT_EQ(press(panel, 160, top + 5), kMouseEventHandled);
        c.lose(panel);
        CPoint up(160, top + 5 - 20);
        panel.onMouseMoved(up, kLButton);
        panel.onMouseUp(up, 0);
        // Neither the fixture's tree nor the panel's current one moved from 20 after the lost
        // drag.
        EXPECT_EQ(valueOf(tree, "Meters", "Decay"), 20);
        EXPECT_EQ(valueOf(panel.getSettings(), "Meters", "Decay"), 20);
    }
}

// A colour item opens the picker with its text field below it and a closer
// beside them; the panel builds the three and hears them. Text that reads as
// no colour changes nothing.
TEST_F(UIPanelTest, AColourOpensThePickerWithItsTextAndACloserBesideThem)
{
    auto* panel = new UIPreferences(CRect(0, 0, 500, 600), &log, 505, testFont(), &effect);
    window.frame->addView(panel);
    panel->setSettings(tree);
    nColourPicker* picker = panel->getColourPicker();
    nColourPickerText* text = panel->getColourText();
    nPickerCloser* closer = panel->getPickerCloser();
    ASSERT_TRUE(picker && text && closer);
    // The three parts have their own tags, -11 to -13, apart from the panel's 505.
    EXPECT_EQ(picker->getTag(), -11);
    EXPECT_EQ(closer->getTag(), -12);
    EXPECT_EQ(text->getTag(), -13);
    auto shown = [&] {
        return std::vector<bool>{picker->isVisible(), text->isVisible(), closer->isVisible()};
    };
    // A full press and release through the window, so the click reaches whichever view is at that
    // point, picker parts included.
    auto click = [&](CPoint at) {
        window.frame->onMouseDown(at, kLButton);
        window.frame->onMouseUp(at, kLButton);
    };
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, false}));

    click(CPoint(160, rowOf(*panel, "Colour").top + 5));
    EXPECT_EQ(shown(), (std::vector<bool>{true, true, true}));
    // The item holds 1193046, which is 0x123456, shown as "#123456".
    EXPECT_EQ(text->getText(), "#123456");  // the item's 0xRRGGBB
    // The picker holds the item's bytes in reverse order: 0x123456 becomes 0x563412.
    EXPECT_EQ(picker->getColour(), 0x563412u);

    // A drag in the picker's field: the item and the text follow.
    const CRect field = picker->getViewSize();
    click(CPoint(field.left + 40, field.top + 30));
    const uint32_t picked = picker->getColour();
    EXPECT_NE(picked, 0x563412u);
    EXPECT_EQ(text->getText(), colourText(picked));
    // Turns the picker's packed colour back into the item's 0xRRGGBB by swapping the lowest and
    // highest bytes.
    EXPECT_EQ(uint32_t(valueOf(tree, "Meters", "Colour")),
              (picked & 0xff) << 16 | (picked & 0xff00) | (picked >> 16 & 0xff));

    // Typed text: the item and the picker follow; text without a hex digit
    // reads as black.
    const struct {
        const char* typed;
        int item;  // 0xRRGGBB
        uint32_t packed;
        const char* shown;
    } cases[] = {{"#00FF80", 0x00ff80, 0x80ff00u, "#00FF80"}, {"zz", 0, 0, "#000000"}};
    for (const auto& c : cases) {
        // A click on the text field starts editing it, and the keys below go to it one by one.
        click(CPoint(text->getViewSize().left + 5, text->getViewSize().top + 5));
        ASSERT_TRUE(text->isEditing()) << c.typed;
        for (const char* k = c.typed; *k; ++k) {
            VstKeyCode key{*k, 0, 0};
            text->onKeyDown(key);
        }
        VstKeyCode enter{0, VKEY_RETURN, 0};
        // Return ends the edit and passes the text to the item and the picker.
        text->onKeyDown(enter);
        EXPECT_EQ(valueOf(tree, "Meters", "Colour"), c.item) << c.typed;
        EXPECT_EQ(picker->getColour(), c.packed) << c.typed;
        EXPECT_EQ(text->getText(), c.shown) << c.typed;
    }

    // A click beside them closes all three and changes nothing.
    const size_t reports = log.reports.size();
    // The point lies outside the picker, the text and the closer.
    click(CPoint(50, 280));
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, false}));
    // The colour stays at 0 from the last typed case, and no report was added by closing.
    EXPECT_EQ(valueOf(tree, "Meters", "Colour"), 0);
    EXPECT_EQ(log.reports.size(), reports);
    for (const auto& [tag, value] : log.reports) EXPECT_EQ(tag, 505);
}

TEST_F(UIPanelTest, DefaultsAreSavedAndRestoredThroughTheDefaultStateFile)
{
    UIPreferences panel(CRect(0, 0, 500, 600), &log, 505, testFont(), &effect);
    panel.setSettings(tree);
    const int meters = headingRow(panel, "Meters");
    // The category actions are given the Meters heading row and work on that category.
    panel.fileAction(meters, UIPreferences::kSaveCategory);
    // The file holds the state, written first, and the category.
    cJSON* file = cJSON_Parse(readFile(effect.defaultStatePath).c_str());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(valueOf(cJSON_GetObjectItem(file, "uiprefs"), "Meters", "Decay"), 20);
    EXPECT_EQ(cJSON_GetObjectItem(cJSON_GetObjectItem(file, "uiprefs"), "Graph"), nullptr);
    cJSON_Delete(file);
    // The tree's Decay is moved to 99 so the restore has something to undo.
    cJSON_SetNumberValue(cJSON_GetObjectItem(cJSON_GetObjectItem(cJSON_GetObjectItem(tree, "Meters"), "Decay"), "value"),
                         99);
    panel.fileAction(meters, UIPreferences::kRestoreCategory);
    EXPECT_EQ(valueOf(tree, "Meters", "Decay"), 20);
    // The whole tree.
    panel.fileAction(meters, UIPreferences::kSaveAll);
    cJSON_SetNumberValue(cJSON_GetObjectItem(cJSON_GetObjectItem(cJSON_GetObjectItem(tree, "Graph"), "Zoom"), "value"),
                         3);
    panel.fileAction(meters, UIPreferences::kRestoreAll);
    EXPECT_EQ(valueOf(tree, "Graph", "Zoom"), 1.5);
}

// "Save as Default" writes the state compressed, as hosts get it: the panel
// reads that file too, keeps the state in it and restores what it saved.
TEST_F(UIPanelTest, ACompressedDefaultStateFileIsReadAsAState)
{
    // Compression level 9 makes the Save button write the state compressed, beginning with "ZIP ".
    effect.setCompressionLevel(9);
    Preferences preferences(CRect(0, 0, 400, 400), &log, 504, testFont(), &effect, panelPreferences.get());
    const CRect save = preferences.saveButtonBox();
    press(preferences, save.left + 5, save.top + 5);
    ASSERT_EQ(readFile(effect.defaultStatePath).substr(0, 4), "ZIP ");
    UIPreferences panel(CRect(0, 0, 500, 600), &log, 505, testFont(), &effect);
    panel.setSettings(tree);
    const int meters = headingRow(panel, "Meters");
    panel.fileAction(meters, UIPreferences::kSaveCategory);
    std::string written = readFile(effect.defaultStatePath);
    // The category save wrote JSON text, so the compressed state was read and written out again
    // with the category.
    cJSON* file = cJSON_Parse(written.c_str());
    ASSERT_NE(file, nullptr) << "the file was left as it was";
    EXPECT_EQ(valueOf(cJSON_GetObjectItem(file, "uiprefs"), "Meters", "Decay"), 20);
    cJSON_Delete(file);
    // A nonzero return from setChunk shows the rewritten file still holds a state the effect can
    // load.
    EXPECT_NE(effect.setChunk(written.data(), int32_t(written.size()), false), 0) << "the state was lost";
    cJSON_SetNumberValue(cJSON_GetObjectItem(cJSON_GetObjectItem(cJSON_GetObjectItem(tree, "Meters"), "Decay"), "value"),
                         99);
    panel.fileAction(meters, UIPreferences::kRestoreCategory);
    EXPECT_EQ(valueOf(tree, "Meters", "Decay"), 20);
}

TEST_F(UIPanelTest, ASaveThatCannotBeWrittenKeepsTheFileAndSaysSo)
{
    UIPreferences panel(CRect(0, 0, 500, 600), &log, 505, testFont(), &effect);
    panel.setSettings(tree);
    const int meters = headingRow(panel, "Meters");
    panel.fileAction(meters, UIPreferences::kSaveCategory);
    const std::string before = readFile(effect.defaultStatePath);
    // Alerts left from earlier steps are cleared, so only this save's alert is counted below.
    Alerts::getInstance().takeAll();
    {
        // The whole tree is longer than the one category written before.
        const FileSizeLimit limit(rlim_t(before.size()));
        panel.fileAction(meters, UIPreferences::kSaveAll);
    }
    // The file keeps its earlier bytes and exactly one file access alert is raised.
    EXPECT_EQ(readFile(effect.defaultStatePath), before);
    const auto alerts = Alerts::getInstance().takeAll();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, kFileAccessErrorTitle);
}

TEST_F(UIPanelTest, AFileThatCannotBeReadChangesNothing)
{
    // The path runs through "deeper", a regular file, so it can be neither opened nor created.
    effect.defaultStatePath = (folder / "missing" / "deeper" / "\x01").string();
    std::filesystem::create_directories(folder / "missing");
    std::ofstream(folder / "missing" / "deeper") << "a file where a folder should be";
    UIPreferences panel(CRect(0, 0, 500, 600), &log, 505, testFont(), &effect);
    panel.setSettings(tree);
    cJSON_SetNumberValue(cJSON_GetObjectItem(cJSON_GetObjectItem(cJSON_GetObjectItem(tree, "Graph"), "Zoom"), "value"),
                         3);
    panel.fileAction(headingRow(panel, "Graph"), UIPreferences::kRestoreAll);
    // The failed read leaves Zoom at 3 and sends no report.
    EXPECT_EQ(valueOf(tree, "Graph", "Zoom"), 3);
    EXPECT_TRUE(log.reports.empty());
}

// A default state file that is a named pipe is refused at once, with an
// alert, instead of waiting for a writer; nothing changes.
TEST_F(UIPanelTest, ADefaultStateFileThatIsAPipeIsRefusedWithoutWaiting)
{
    effect.defaultStatePath = (folder / "pipe.state").string();
    // mkfifo returns 0 when the named pipe was made.
    ASSERT_EQ(mkfifo(effect.defaultStatePath.c_str(), 0600), 0);
    UIPreferences panel(CRect(0, 0, 500, 600), &log, 505, testFont(), &effect);
    panel.setSettings(tree);
    cJSON_SetNumberValue(cJSON_GetObjectItem(cJSON_GetObjectItem(cJSON_GetObjectItem(tree, "Graph"), "Zoom"), "value"),
                         3);
    Alerts::getInstance().takeAll();
    std::promise<void> done;
    std::future<void> ended = done.get_future();
    // The restore runs on its own thread, so a read that blocks on the pipe cannot hang the test.
    std::thread restore([&] {
        panel.fileAction(headingRow(panel, "Graph"), UIPreferences::kRestoreAll);
        done.set_value();
    });
    const bool returned = ended.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    EXPECT_TRUE(returned) << "the read waits for a writer";
    // Opening the write end without blocking gives the waiting reader a writer, and closing it at
    // once ends that read, so the join below can return.
    if (!returned) ::close(::open(effect.defaultStatePath.c_str(), O_WRONLY | O_NONBLOCK));  // lets it end
    restore.join();
    EXPECT_EQ(valueOf(tree, "Graph", "Zoom"), 3);
    EXPECT_TRUE(log.reports.empty());
    const auto alerts = Alerts::getInstance().takeAll();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, kFileAccessErrorTitle);
}

// A default state file that is no state (damaged compressed text, or text
// that is no JSON object) is refused with an alert, and nothing changes.
TEST_F(UIPanelTest, ADefaultStateFileThatIsNoStateIsRefusedWithAnAlert)
{
    UIPreferences panel(CRect(0, 0, 500, 600), &log, 505, testFont(), &effect);
    panel.setSettings(tree);
    cJSON_SetNumberValue(cJSON_GetObjectItem(cJSON_GetObjectItem(cJSON_GetObjectItem(tree, "Graph"), "Zoom"), "value"),
                         3);
    // Damaged compressed bytes, JSON that is an array and text that is not JSON each get a
    // separate check.
    for (const char* bytes : {"ZIP damaged", "[1, 2]", "not a state"}) {
        // Each case rewrites the file from scratch, so no bytes of the one before remain.
        std::ofstream(effect.defaultStatePath, std::ios::binary | std::ios::trunc) << bytes;
        Alerts::getInstance().takeAll();
        panel.fileAction(headingRow(panel, "Graph"), UIPreferences::kRestoreAll);
        EXPECT_EQ(valueOf(tree, "Graph", "Zoom"), 3) << bytes;
        const auto alerts = Alerts::getInstance().takeAll();
        ASSERT_EQ(alerts.size(), 1u) << bytes;
        EXPECT_EQ(alerts[0].title, kFileAccessErrorTitle) << bytes;
    }
    // None of the three refused files sends a report.
    EXPECT_TRUE(log.reports.empty());
}

TEST_F(UIPanelTest, CopyPasteAndPropagateGoByNameAndCategoryNumber)
{
    UIPreferences panel(CRect(0, 0, 500, 600), &log, 505, testFont(), &effect);
    panel.setSettings(tree);
    const int meters = headingRow(panel, "Meters"), graph = headingRow(panel, "Graph");
    // Propagate copies Meters' values to items of the same name and category number elsewhere, so
    // Graph's Decay becomes 20.
    panel.editAction(meters, UIPreferences::kPropagate);
    EXPECT_EQ(valueOf(tree, "Graph", "Decay"), 20);
    cJSON_SetNumberValue(cJSON_GetObjectItem(cJSON_GetObjectItem(cJSON_GetObjectItem(tree, "Graph"), "Decay"), "value"),
                         7);
    panel.editAction(graph, UIPreferences::kCopyAll);
    // Pasting Graph's copy into Meters sets Decay to 7 and leaves Peak, which Graph lacks, at 1.
    panel.editAction(meters, UIPreferences::kPasteAll);
    EXPECT_EQ(valueOf(tree, "Meters", "Decay"), 7);
    EXPECT_EQ(valueOf(tree, "Meters", "Peak"), 1);  // not in the copy: unchanged
}

TEST_F(UIPanelTest, TheHeadingsMenusOfferTheirActions)
{
    auto* panel = new UIPreferences(CRect(0, 0, 500, 600), &log, 505, testFont(), &effect);
    window.frame->addView(panel);
    panel->setSettings(tree);
    // (300, 5) lies in the Meters heading, the first row; a left press there opens its file menu.
    press(*panel, 300, 5);
    ASSERT_TRUE(panel->getFileMenu()->isOpen());
    EXPECT_EQ(panel->getFileMenu()->getEntry(0)->title, "Save settings for Meters as default");
    EXPECT_EQ(panel->getFileMenu()->getEntry(3)->title, "Save all UI settings as Default");
    panel->getFileMenu()->dismiss();
    // A right press on the same heading opens its edit menu instead.
    press(*panel, 20, 5, kRButton);
    ASSERT_TRUE(panel->getEditMenu()->isOpen());
    EXPECT_EQ(panel->getEditMenu()->getEntry(2)->title, "Propagate to All Graph Types");
    // Choosing the propagate entry does what kPropagate does: Graph's Decay becomes Meters' 20.
    panel->getEditMenu()->choose(2);
    EXPECT_EQ(valueOf(tree, "Graph", "Decay"), 20);
}

TEST_F(UIPanelTest, TheGraphPanelListsOneCategorySideBySide)
{
    // The graph panel is given one category name and lists only that category's items.
    UIGraphPreferences panel(CRect(0, 0, 500, 60), &log, 505, testFont(), &effect, "Graph");
    panel.setSettings(tree);
    ASSERT_EQ(panel.getRows().size(), 2u);
    // The two items sit side by side, 100 apart, and not one under the other.
    EXPECT_EQ(panel.getRows()[1].left - panel.getRows()[0].left, 100);
    // Neither item has a unit, so only a trailing space follows the number.
    EXPECT_EQ(panel.valueText(panel.getRows()[0].item), "1.5 ");
    EXPECT_EQ(panel.valueText(panel.getRows()[1].item), "5 ");
    // A drag on the second item changes only it.
    const auto& decay = panel.getRows()[1];
    press(panel, decay.valueX + 5, decay.valueY + 5);
    CPoint up(decay.valueX + 5, decay.valueY + 5 - 10);
    panel.onMouseMoved(up, kLButton);
    // A drag 10 up with the range 200 gives 10 x 200 / 200 = 10, taking Decay from 5 to 15; Zoom
    // stays.
    EXPECT_EQ(valueOf(tree, "Graph", "Decay"), 15);
    EXPECT_EQ(valueOf(tree, "Graph", "Zoom"), 1.5);
}

}  // namespace
