// The graphs' menus and display controls on the master's editor: a choice in
// a sub-menu arrives with that sub-menu's tag, and the graph type, harmonics
// and display menu items change the editor's settings.
#include "master/editor/Graphs/GraphsArea.h"
#include "master/editor/Graphs/IntervalMeasureChoice.h"
#include "master/editor/Graphs/MenuButton.h"
#include "master/editor/Graphs/ViewTags.h"
#include "master/editor/PlugEd.h"
#include "master/editor/PopupMenus.h"
#include "master/engine/RareriPreferences.h"
#include "Libraries/PlugBase/VaneGlobalPreferences.h"
#include "Libraries/UI/Widgets/Pages/LayoutControls.h"
#include "Platform/kit/COptionMenu.h"
#include "Platform/os/Alerts.h"
#include "Platform/os/BundleResources.h"
#include "tests/master/engine/PlugTestSupport.h"
#include "tests/support/BundleManual.h"
#include "tests/support/FakeDocumentOpener.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

const auto* const home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

struct Recorder : CControlListener {
    std::vector<std::pair<int, float>> heard;
    void valueChanged(CControl* control) override { heard.emplace_back(control->getTag(), control->getValue()); }
};

struct ControlsFixture : ::testing::Test {
    ControlsFixture() { setBundleContentsFolder(std::string(ORVIX_RARERI_BUNDLE) + "/Contents"); }
    ~ControlsFixture() override
    {
        plug.reset();
        setBundleContentsFolder({});
    }
    PlugEd& editor() { return *static_cast<PlugEd*>(plug->getEditor()); }
    void send(int tag, float value)
    {
        CTagUpdate update(CRect(), &editor(), tag);
        update.setValue(value);
        editor().valueChanged(&update);
    }
    ScopedOrvixTable noLibrary{OrvixFunctions{}};
    std::unique_ptr<Plug> plug = std::make_unique<Plug>(nullptr, &rareri::makeMasterEditor);
};

}  // namespace

TEST(MenuButton, AChoiceInASubMenuArrivesWithTheSubMenusTag)
{
    Recorder target;
    auto* menu = new COptionMenu(CRect(), nullptr, 724);
    MenuButton button(CRect(0, 0, 40, 20), nullptr, "GRAPH", menu, [](COptionMenu& m) {
        m.removeAllEntry();
        auto* sub = new COptionMenu(CRect(), nullptr, 730);
        sub->addEntry("2");
        sub->addEntry("3");
        m.addEntry(sub, "All from 1 to");
        sub->forget();
    }, &target);
    // Built as the press builds it, then a choice in the sub-menu.
    CPoint where(1, 1);
    button.onMouseDown(where, kLButton);  // no container: nothing opens
    EXPECT_TRUE(target.heard.empty());
    menu->removeAllEntry();
    auto* sub = new COptionMenu(CRect(), nullptr, 730);
    sub->addEntry("2");
    sub->addEntry("3");
    menu->addEntry(sub, "All from 1 to");
    ASSERT_TRUE(menu->choose(sub, 1));
    sub->forget();
    ASSERT_EQ(target.heard.size(), 1u);
    EXPECT_EQ(target.heard[0].first, 730);
    EXPECT_EQ(target.heard[0].second, 1.0f);
}

TEST_F(ControlsFixture, GraphTypeHarmonicsAndDisplayItemsChangeTheSettings)
{
    send(kGraphTypeTag, 1);
    EXPECT_EQ(editor().uiGraphDisplay, 1);
    EXPECT_EQ(editor().graphType.load(), 1);
    send(730, 6);  // "All from 1 to" 8
    EXPECT_EQ(displayHarmonicsText(editor().displayHarmonics), std::string(91, '0') + std::string(8, '1'));
    send(729, 1);  // "All"
    EXPECT_EQ(editor().displayHarmonics.count(), 99u);
    send(729, 3);  // not a choice this menu acts on
    EXPECT_EQ(editor().displayHarmonics.count(), 99u);
    send(729, 0);  // "None"
    EXPECT_EQ(editor().displayHarmonics.count(), 0u);
    send(727, 2);
    EXPECT_EQ(editor().harmonicType, 2);
    send(kCircleGraphInnerTag, 1);
    EXPECT_EQ(editor().circleGraphInner, 1);
    EXPECT_TRUE(editor().showCentsScale);
    EXPECT_EQ(editor().snapSource, 1);
    send(kDisplayMenuTag, 1);  // "Ratio"
    EXPECT_EQ(editor().valueDisplay, 0);
    send(kValueDisplayButtonTag, 1);  // the toggle
    EXPECT_EQ(editor().valueDisplay, 1);
    send(kDisplayMenuTag, 5);  // "Keyboard only"
    EXPECT_EQ(editor().uiLayoutMode, 1);
    Alerts::getInstance().takeAll();
    {
        // The opener stays open until the test lets it go: the choice
        // returns first, as the host goes on while the manual is read.
        FakeDocumentOpener opener;
        send(kDisplayMenuTag, 8);  // "Read manual..."
        const std::string html = checkBundleManual(opener.openedPath(), ORVIX_RARERI_BUNDLE, "Orvix_Rareri_Manual.html",
                                                   "<h3>The master's editor</h3>", "master-editor.png");
        // Building and testing the source are no part of the guide.
        EXPECT_EQ(html.find("bash scripts/test.sh"), std::string::npos);
    }
    EXPECT_TRUE(Alerts::getInstance().takeAll().empty());
}

TEST(IntervalMeasureChoice, CommasOnlyOfACommaAboveOneOverOne)
{
    struct Case {
        const char* json;
        double num;  // 0: no measure
    } cases[] = {{R"({"num": 81, "den": 80})", 81}, {R"({"num": 64, "den": 63})", 64}, {R"({"num": 80, "den": 81})", 0},
                 {R"({"num": 1, "den": 1})", 0},    {R"({"num": 81, "den": 0})", 0},   {R"({"num": 81})", 0},
                 {R"({"num": "81", "den": 80})", 0}, {"[81, 80]", 0}};
    for (const Case& c : cases) {
        cJSON* json = cJSON_Parse(c.json);
        const std::optional<LIMConvert> measure = commaMeasure(json);
        cJSON_Delete(json);
        ASSERT_EQ(measure.has_value(), c.num != 0) << c.json;
        if (!measure) continue;
        EXPECT_EQ(measure->unitName, "commas");
        EXPECT_EQ(measure->unitsPerPeriod, 1.0);
        EXPECT_EQ(measure->periodNum, c.num);
    }
    EXPECT_FALSE(commaMeasure(nullptr));
    EXPECT_FALSE(menuComma(4));  // "Custom..."
    EXPECT_EQ(menuComma(1)->num, 531441);
}

TEST_F(ControlsFixture, TheMeasureAndTheCommaMenuSetTheEnginesUnit)
{
    send(kCommaRatioMenu, 0);  // syntonic: the preference
    send(kIntervalMeasureTag, 1);
    EXPECT_EQ(editor().intervalMeasure, 1);
    EXPECT_EQ(plug->getLIMConvert().unitName, "commas");
    EXPECT_EQ(plug->getLIMConvert().periodNum, 81);
    EXPECT_NEAR(plug->getLIMConvert().ratioToUnits(81.0 / 80 * 81 / 80), 2.0, 1e-12);

    send(kCommaRatioMenu, 2);  // septimal, while commas are shown
    EXPECT_EQ(plug->getLIMConvert().periodNum, 64);
    EXPECT_EQ(plug->getLIMConvert().periodDen, 63);
    send(kCommaRatioMenu, 4);  // "Custom...": typed on the setup page
    EXPECT_TRUE(editor().customCommaActive);
    EXPECT_EQ(plug->getLIMConvert().periodNum, 64);

    send(kIntervalMeasureTag, 0);
    EXPECT_EQ(plug->getLIMConvert().unitName, "cents");
    EXPECT_NEAR(plug->getLIMConvert().ratioToUnits(2.0), 1200.0, 1e-9);
    send(kIntervalMeasureTag, 1);  // the preference kept the septimal comma
    EXPECT_EQ(plug->getLIMConvert().periodNum, 64);

    // A comma stored meanwhile (another instance's setup page) is the unit
    // from the next layout on.
    cJSON* pythagorean = cJSON_CreateObject();
    cJSON_AddNumberToObject(pythagorean, "num", 531441);
    cJSON_AddNumberToObject(pythagorean, "den", 524288);
    rareriPreferences().setJSON("Comma Ratio", pythagorean);
    EXPECT_EQ(plug->getLIMConvert().periodNum, 64);
    int window = 0;
    ASSERT_TRUE(editor().open(&window));
    editor().layout();
    EXPECT_EQ(plug->getLIMConvert().periodNum, 531441);
    EXPECT_EQ(plug->getLIMConvert().periodDen, 524288);
    editor().close();
    send(kCommaRatioMenu, 0);
    send(kIntervalMeasureTag, 0);
}
