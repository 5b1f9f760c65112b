/*
 * Checks how the editor builds pages and widgets from layout text and how the preference page
 * follows the schema. The page gives one row per entry, each laid out in sections with headings
 * and scrolled by the wheel. Other tests cover how row edits are written to the global preferences
 * and shown again on a tick, and how preference tags answer value and text queries. The setup tab
 * strip and mergeJSONValues are tested on their own. PagesTest builds each layout by opening the
 * fixture's editor on a root that wraps one element.
 */
#include "VaneEdFixtures.h"

#include "Libraries/UI/Widgets/Pages/LayoutControls.h"
#include "Libraries/UI/Statics/PresetFolders.h"
#include "Libraries/UI/Widgets/Pages/SetupWindow.h"
#include "Libraries/UI/Preferences/MergeJSONValues.h"
#include "Platform/gl/GLTestSupport.h"
#include "Libraries/UI/Preferences/VanePreferences.h"
#include "Libraries/UI/Widgets/Pages/nPage.h"
#include "Libraries/UI/Widgets/Tables/nTable.h"
#include "Libraries/UI/Widgets/Buttons/nResizeBox.h"
#include "Libraries/UI/Widgets/Labels/StaticTextLabels.h"
#include "Libraries/UI/Widgets/Menus/OptionMenus.h"
#include "Libraries/UI/Widgets/Text/CTTText.h"
#include "Libraries/UI/Widgets/Values/nVaneControlText.h"
#include "Platform/kit/CRecordingContext.h"
#include "Platform/os/BundleResources.h"

#include <climits>

namespace {

// A bundle with the editor font for as long as it lives.
struct BundleWithFont {
    // Copies the editor font from the resource directory into Contents/Resources and points the
    // bundle lookup there; the destructor undoes that setting.
    explicit BundleWithFont(const std::filesystem::path& contents)
    {
        std::filesystem::create_directories(contents / "Resources");
        std::filesystem::copy_file(std::string(ORVIX_RESOURCE_DIR) + "/Montserrat-Bold.TTF",
                                   contents / "Resources" / "Montserrat-Bold.TTF");
        setBundleContentsFolder(contents.string());
    }
    ~BundleWithFont() { setBundleContentsFolder(""); }
    // Copying is deleted so only one object undoes the bundle setting.
    BundleWithFont(const BundleWithFont&) = delete;
    BundleWithFont& operator=(const BundleWithFont&) = delete;
};

struct PagesTest : VaneEdFixture {
    CView* build(const std::string& element)
    {
        open("<root>" + element + "</root>");
        CFrame* f = editor->getFrame();
        // The MIDI-learn menu comes last; the element is the first view.
        return f->getChildren().size() > 1 ? f->getChildren().front() : nullptr;
    }
    VanePreferences* preferencesPage(const char* pages)
    {
        // In C++ source the "\\n" in pages is a backslash and an n, which the layout text uses to
        // split page names; numPages=2 matches the schema's pages 0 and 1.
        return dynamic_cast<VanePreferences*>(
            build(std::string("<Preferences x=0 y=0 width=600 height=400 pages=\"") + pages + "\" numPages=2/>"));
    }
    // Preference rows take tags kFirstPreferenceTag plus the entry's index in schema order.
    CControl* row(int entry) { return firstWithTag(VaneEd::kFirstPreferenceTag + entry); }
    // value() throws when the entry has no row description, which fails the test.
    PreferenceRowSpec spec(int entry) { return editor->describePreferenceRow(entry).value(); }
};

TEST_F(PagesTest, TypeNamesMakeTheirWidgetsInAnyLetterCase)
{
    // The resize box comes back with tag 508, kGUIResize in the enum text, whatever tag the layout
    // gave it.
    auto* box = dynamic_cast<nResizeBox*>(build("<NRESIZEBOX x=0 y=0 width=18 height=18 tag=kLevel/>"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getTag(), 508);
    // A preferences page takes 504, kGUIPrefsChange, in place of kLevel.
    auto* page = dynamic_cast<VanePreferences*>(build("<preferences x=0 y=0 width=600 height=400 tag=kLevel/>"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getTag(), 504);
    EXPECT_NE(dynamic_cast<SetupWindow*>(build("<setupWINDOW x=0 y=0 width=150 height=200 tag=kGUISetupPage/>")),
              nullptr);
    EXPECT_NE(dynamic_cast<CPresetSubMenu*>(build("<cpresetsubmenu x=0 y=0 width=9 height=9 tag=kGUIPresetMenu/>")),
              nullptr);
    auto* line = dynamic_cast<nVerticalMarker*>(build("<redline x=0 y=0 width=2 height=50 tag=kLevel/>"));
    ASSERT_NE(line, nullptr);
    // A red line drops its tag and takes no mouse input.
    EXPECT_EQ(line->getTag(), 0);
    EXPECT_FALSE(line->getMouseEnabled());
    // A non-zero fill makes the page opaque; fill=0 leaves it transparent.
    auto* filled = dynamic_cast<nPage*>(build("<NPAGE x=0 y=0 width=50 height=50 fill=0x123456/>"));
    ASSERT_NE(filled, nullptr);
    EXPECT_FALSE(filled->getTransparency());
    auto* plain = dynamic_cast<nPage*>(build("<nPage x=0 y=0 width=50 height=50 fill=0/>"));
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(plain->getTransparency());
    EXPECT_NE(dynamic_cast<nDarken*>(build("<ndarken x=0 y=0 width=9 height=9 tag=kGUISetup/>")), nullptr);
}

TEST_F(PagesTest, UnknownNamesSkipTheElementAndItsChildren)
{
    // The unknown element's child CTextEdit with kLevel is never built, while its sibling with
    // kSix is.
    build("<NotBuilt x=0 y=0 width=50 height=50><CTextEdit x=0 y=0 width=9 height=9 tag=kLevel/></NotBuilt>"
          "<CTextEdit x=0 y=0 width=9 height=9 tag=kSix/>");
    EXPECT_EQ(firstWithTag(kLevel), nullptr);
    EXPECT_NE(firstWithTag(kSix), nullptr);
}

TEST_F(PagesTest, PreferenceRowsFollowTheSchema)
{
    // The rows measure their texts in the bundle's font.
    const BundleWithFont bundle(folder / "Bundle" / "Contents");
    preferences->setString("MouseWheel Sensitivity", "Broad");
    preferences->setString("Mouseover Help", "On");
    preferencesPage("General\\nMeters");
    // Entries in schema order: help, wheel, steps, fade, theme, odd.
    ASSERT_NE(row(0), nullptr);
    EXPECT_TRUE(row(0)->isTypeOf("CTextValueButton"));
    // "On" is index 1 of ["Off", "On"], so the button's value is 1.
    EXPECT_FLOAT_EQ(row(0)->getValue(), 1.0f);
    EXPECT_TRUE(row(1)->isTypeOf("VaneSelectorButtonStrip"));
    EXPECT_EQ(spec(1).steps, 3);
    // "Broad" is index 2 of the three choices, and the selector keeps the index itself, not a
    // fraction.
    EXPECT_FLOAT_EQ(row(1)->getValue(), 2.0f);
    EXPECT_EQ(spec(1).text, "Fine\\nMed\\nBroad");
    auto* steps = dynamic_cast<CTTText*>(row(2));
    ASSERT_NE(steps, nullptr);
    // Values [0, 10] give 11 integer steps.
    EXPECT_EQ(steps->getNumSteps(), 11);
    EXPECT_FLOAT_EQ(steps->getValue(), 3.0f);
    EXPECT_TRUE(row(3)->isTypeOf("CTTText"));
    EXPECT_EQ(spec(3).kind, 1);
    // Fade 25 in the range 0..100 is shown as the normalized value 0.25.
    EXPECT_FLOAT_EQ(row(3)->getValue(), 0.25f);
    auto* menu = dynamic_cast<nOptionMenu*>(row(4));
    ASSERT_NE(menu, nullptr);
    // An option menu (kind 3) with style 512 in bits 8 to 23.
    EXPECT_EQ(spec(4).kind, 512 << 8 | 3);
    EXPECT_EQ(menu->getStyle(), 512);
    EXPECT_TRUE(menu->isCachedText());
    EXPECT_EQ(menu->shownText(), menu->getCurrentText());
    EXPECT_FALSE(menu->wantsMouseoverTooltip());
    // A choice too long for the row is shortened and asks for hover help.
    menu->setValue(2);
    const std::string shown = menu->shownText();
    EXPECT_LT(shown.size(), std::strlen(menu->getCurrentText()));
    EXPECT_EQ(shown.substr(shown.size() - 3), "\xE2\x80\xA6");
    EXPECT_TRUE(menu->wantsMouseoverTooltip());
    // "Odd", a slider with one value, gets no row.
    EXPECT_EQ(row(5), nullptr);
    // Each row is a labelled value row at the page's colon.
    auto* labelled = dynamic_cast<nVaneControlText*>(row(3)->getParentView());
    ASSERT_NE(labelled, nullptr);
    // Value controls start 6 past the page's colon column.
    EXPECT_EQ(labelled->getValueControl()->getViewSize().left, VanePreferences::kColonX + 6);
}

TEST_F(PagesTest, PageScrollsWithTheWheelAndItsBracketsFollow)
{
    VanePreferences* page = preferencesPage("General\\nMeters");
    ASSERT_NE(page, nullptr);
    // Shrinking the page to 100 high makes its rows overflow, so there is room to scroll.
    page->setViewSize(CRect(0, 0, 600, 100));
    page->setMouseableArea(CRect(0, 0, 600, 100));
    CRecordingContext context;
    // The first draw lays the rows out before any position is measured.
    page->drawRect(&context, page->getViewSize());
    const CCoord rowTop = row(3)->getParentView()->getViewSize().top;
    const auto before = page->bracketSpans();
    // Over a heading the wheel scrolls the page. A press that comes before
    // the next drawing pass meets the rows where they will be drawn.
    EXPECT_TRUE(page->onWheel(CPoint{20, 30}, -1, 0));
    CPoint onHeading{20, 30};
    // The click lands before the next draw, so it hits the rows at their scrolled place.
    page->onMouseDown(onHeading, kLButton);
    page->onMouseUp(onHeading, kLButton);
    const CCoord moved = row(3)->getParentView()->getViewSize().top - rowTop;
    EXPECT_LT(moved, 0);
    page->drawRect(&context, page->getViewSize());
    // Drawing after the scroll moves nothing further; the shift was applied at once.
    EXPECT_EQ(row(3)->getParentView()->getViewSize().top - rowTop, moved);
    EXPECT_FLOAT_EQ(page->getScrollShift(), float(moved));
    EXPECT_FLOAT_EQ(page->bracketSpans()[0].first, before[0].first + float(moved));
    // Over a value it scrolls the page too, and leaves the value alone.
    const float fade = row(3)->getValue();
    CRect field = row(3)->getViewSize();
    // The point is inside the fade field, offset by the page's row margin, on the row's line.
    const CPoint onFade{field.left + 10 + VanePreferences::kRowLeft, row(3)->getParentView()->getViewSize().top + 10};
    float shift = page->getScrollShift();
    EXPECT_TRUE(page->onWheel(onFade, -1, 0));
    page->drawRect(&context, page->getViewSize());
    // The wheel scrolled the page without changing the fade value.
    EXPECT_EQ(row(3)->getValue(), fade);
    EXPECT_LT(page->getScrollShift(), shift);
    // Over a table inside the page, also over its empty space, the table
    // takes the wheel, and the page's deep search answers the table.
    auto* table = new nTable(CRect(556, 0, 584, 60), editor->getFrame(), 7, nullptr, editor, 24, 2, nullptr, 10, false,
                             1, 0, 0, 0);
    page->addView(table);
    EXPECT_EQ(page->getViewAt(CPoint{570, 30}, true), table);
    shift = page->getScrollShift();
    EXPECT_TRUE(page->onWheel(CPoint{570, 30}, -1, 0));
    page->drawRect(&context, page->getViewSize());
    // The table took the wheel, so the page shift did not change.
    EXPECT_FLOAT_EQ(page->getScrollShift(), shift);
}

TEST_F(PagesTest, HeadingsStartWhereThePageChanges)
{
    // Schema order gives page 0 (help, wheel), page 1 (steps), then page 0 again (fade, theme,
    // odd), so three sections. The backslash splits page 0's heading in two.
    VanePreferences* page = preferencesPage("Top\\Bottom\\nMeters");
    ASSERT_NE(page, nullptr);
    std::vector<std::pair<std::string, CRect>> headings;
    for (CView* view : page->getChildren())
        if (auto* label = dynamic_cast<CStaticTextLabel*>(view))
            headings.emplace_back(label->getText(), label->getViewSize());
    ASSERT_EQ(headings.size(), 6u);
    // Page 0 (split at its middle), page 1, page 0 again, then the last heading.
    EXPECT_EQ(headings[0].first, "Top");
    EXPECT_EQ(headings[1].first, "Bottom");
    // (12 + 12 + 110) / 2 is 67, where "Top" ends and "Bottom" begins.
    const CCoord middle = (12 + 12 + 110) / 2;
    EXPECT_EQ(headings[0].second.bottom, middle);
    EXPECT_EQ(headings[1].second.top, middle);
    EXPECT_EQ(headings[2].first, "Meters");
    EXPECT_EQ(headings[2].second.top, 12 + 110 + 16);
    EXPECT_EQ(headings[3].first, "Top");
    EXPECT_EQ(headings[4].first, "Bottom");
    // The second page 0 section starts at 160, so "Bottom" is at 160 + 55 = 215.
    EXPECT_EQ(headings[4].second.top, (12 + 110 + 16 + 22) + 110 / 2);
    EXPECT_EQ(headings[5].first, "Meters");
    EXPECT_EQ(headings[5].second.top, 12 + 110 + 16 + 22 + 110 + 16);
    EXPECT_EQ(page->getSectionHeights(), (std::vector<float>{110, 22, 110}));
    // Fade, the first row of the third section, starts at 12 + 110 + 16 + 22 = 160.
    EXPECT_EQ(row(3)->getParentView()->getViewSize().top, 12 + 110 + 16 + 22);
}

TEST_F(PagesTest, RowChangesAreStoredAndShownOnTheNextTick)
{
    preferencesPage("General\\nMeters");
    // A first tick at 1000 sets the editor's time before the edits.
    editor->tickAt(1000);
    struct Case {
        int entry;
        float value;
    } cases[] = {{1, 2.0f}, {0, 1.0f}, {3, 0.5f}, {2, 99.0f}};
    for (const Case& c : cases) {
        row(c.entry)->setValue(c.value);
        editor->preferenceControlChanged(row(c.entry));
    }
    EXPECT_EQ(preferences->getString("MouseWheel Sensitivity"), "Broad");
    EXPECT_EQ(preferences->getString("Mouseover Help"), "On");
    double fade = 0;
    ASSERT_TRUE(preferences->getDouble("Fade", fade));
    EXPECT_DOUBLE_EQ(fade, 50.0);
    int32_t steps = 0;
    ASSERT_TRUE(preferences->getInt("Meter Steps", steps));
    EXPECT_EQ(steps, 10);

    // Indices outside the list of texts are ignored.
    for (float outside : {float(INT_MIN), -1.0f, 3.0f, 1e12f}) {
        row(1)->setValue(outside);
        editor->preferenceControlChanged(row(1));
        EXPECT_EQ(preferences->getString("MouseWheel Sensitivity"), "Broad");
    }
    row(1)->setValue(0.0f);
    // A queued value is not shown at once; the row shows 1 only after the next tick.
    editor->queuePreferenceValue(1, 1.0f);
    editor->tickAt(2000);
    EXPECT_FLOAT_EQ(row(1)->getValue(), 1.0f);
}

TEST_F(PagesTest, PreferenceTagsGiveValuesAndTexts)
{
    preferences->setString("MouseWheel Sensitivity", "Broad");
    build("<CTextEdit x=0 y=0 width=9 height=9 tag=kLevel/>");
    char text[256] = {};
    editor->getDisplayText(VaneEd::kFirstPreferenceTag + 3, text, 0, -1);
    // Fade is shown with one decimal and its schema unit.
    EXPECT_STREQ(text, "25.0 ms");
    // The wheel's tag answers the choice index of "Broad", 2, not a normalized value.
    EXPECT_FLOAT_EQ(editor->getTagValue(VaneEd::kFirstPreferenceTag + 1), 2.0f);
    // Text past the schema range is clamped: 250 becomes Fade's maximum, 100.
    editor->setParameterFromText(VaneEd::kFirstPreferenceTag + 3, "250", false);
    double fade = 0;
    preferences->getDouble("Fade", fade);
    EXPECT_DOUBLE_EQ(fade, 100.0);
}

TEST_F(PagesTest, SetupTabsSelectByClickAndTintTheOthers)
{
    // The strip begins at y 100, so clicks below are measured from there; 503 is kGUISetupPage in
    // the enum text.
    SetupWindow tabs(CRect(0, 100, 150, 400), nullptr, 503, nullptr);
    ASSERT_EQ(tabs.getTabCount(), 4);
    EXPECT_EQ(tabs.getTabName(3), "About/Credits");
    struct Case {
        CCoord below;
        float selected;
    } cases[] = {{10, 0}, {30, 0}, {80, 2}, {140, 2}};
    for (const Case& c : cases) {
        CPoint where{20, 100 + c.below};
        EXPECT_EQ(tabs.onMouseDown(where, kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
        EXPECT_FLOAT_EQ(tabs.getValue(), c.selected) << c.below;
    }
    tabs.setValue(2);
    // isTabTinted counts from 1, so with value 2 tab 3 is the one left untinted.
    EXPECT_TRUE(tabs.isTabTinted(1));
    EXPECT_TRUE(tabs.isTabTinted(2));
    EXPECT_FALSE(tabs.isTabTinted(3));
    EXPECT_TRUE(tabs.isTabTinted(4));

    // -1 selects the last tab, 3 of 0..3.
    tabs.setCurrentTab(-1);
    EXPECT_FLOAT_EQ(tabs.getValue(), 3);
    tabs.setCurrentTab(1);
    EXPECT_FLOAT_EQ(tabs.getValue(), 1);
    // 4 is past the last tab, so the selection stays at 1.
    tabs.setCurrentTab(4);
    EXPECT_FLOAT_EQ(tabs.getValue(), 1);

    // The names are TrueType text in the strip's own font: one bitmap each,
    // none through the kit's plain text.
    SetupWindow drawn(CRect(0, 0, 150, 300), nullptr, 503, testFont());
    CRecordingContext context;
    drawn.draw(&context);
    EXPECT_TRUE(context.texts().empty());
    EXPECT_EQ(context.ofKind(CRecordingContext::kBitmap).size(), 4u);

    SetupWindow named(CRect(0, 0, 150, 200), nullptr, 503, nullptr, "One\nTwo\nignored");
    EXPECT_EQ(named.getTabCount(), 2);
    // Ten names: the tab strip keeps the eight it has room for.
    SetupWindow ten(CRect(0, 0, 150, 300), nullptr, 503, nullptr, "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n");
    EXPECT_EQ(ten.getTabCount(), SetupWindow::kMaxTabs);
    ten.setCurrentTab(-1);
    // With eight tabs kept, -1 selects the last, index 7.
    EXPECT_FLOAT_EQ(ten.getValue(), 7);
}

TEST_F(PagesTest, MergeCopiesValuesOfItemsBothTreesHave)
{
    // Only numbers replace numbers; a category that is not an object is
    // passed over.
    cJSON* source = cJSON_Parse(
        R"({"meters": {"Peak": {"value": 5}, "Hold": {"value": 7}, "Decay": {"value": "text"}}, "other": {}, "Graph": 4})");
    cJSON* target = cJSON_Parse(
        R"({"Meters": {"peak": {"value": 1, "default": 1}, "Decay": {"value": 2}}, "Graph": {"Zoom": {"value": 3}}})");
    mergeJSONValues(source, target);
    cJSON* meters = cJSON_GetObjectItem(target, "Meters");
    EXPECT_EQ(cJSON_GetObjectItem(cJSON_GetObjectItem(meters, "peak"), "value")->valuedouble, 5);
    EXPECT_EQ(cJSON_GetObjectItem(cJSON_GetObjectItem(meters, "Decay"), "value")->valuedouble, 2);
    // No item is added to the target; it keeps its own two entries and two categories.
    EXPECT_EQ(cJSON_GetArraySize(meters), 2);
    EXPECT_EQ(cJSON_GetArraySize(target), 2);
    EXPECT_EQ(cJSON_GetObjectItem(cJSON_GetObjectItem(cJSON_GetObjectItem(target, "Graph"), "Zoom"), "value")->valuedouble, 3);
    // A null source or target leaves the other tree unchanged and does not crash.
    mergeJSONValues(nullptr, target);
    mergeJSONValues(source, nullptr);
    cJSON_Delete(source);
    cJSON_Delete(target);
}

}  // namespace
