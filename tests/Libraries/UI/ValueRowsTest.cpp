// Labelled and paired value rows, toggles, and every layout name of the
// fader, meter, toggle and value families making a view through the
// registry.

#include "Libraries/UI/Editor/WidgetRegistry.h"
#include "Libraries/UI/Widgets/Buttons/TextValueButtons.h"
#include "Libraries/UI/Widgets/Faders/FaderWidgets.h"
#include "Libraries/UI/Widgets/Labels/StaticTextLabels.h"
#include "Libraries/UI/Widgets/Tables/TableCells.h"
#include "Libraries/UI/Widgets/Meters/MeterWidgets.h"
#include "Libraries/UI/Widgets/Text/CTTText.h"
#include "Libraries/UI/Bitmaps/CDIB.h"
#include "Libraries/UI/Widgets/Toggles/AccidentalSelector.h"
#include "Libraries/UI/Widgets/Toggles/FlatButtons.h"
#include "Libraries/UI/Widgets/Toggles/MuteButton.h"
#include "Libraries/UI/Widgets/Toggles/ToggleWidgets.h"
#include "Libraries/UI/Widgets/Buttons/nResizeBox.h"
#include "Libraries/UI/Widgets/Toggles/nResizeBoxXY.h"
#include "Libraries/UI/Widgets/Toggles/selectorTab.h"
#include "Libraries/UI/Widgets/Values/ValueWidgets.h"
#include "Libraries/UI/Widgets/Values/nDualCTTText.h"
#include "Libraries/UI/Widgets/Values/nVaneControlText.h"
#include "Libraries/UI/Widgets/Values/nVaneDualControlText.h"
#include "Platform/kit/COptionMenu.h"
#include "Platform/kit/CRecordingContext.h"
#include "WidgetFixtures.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct NamedEditor : FakeEditor {
    // Every tag gets the same name, so the label text can be checked without any tag setup.
    void getTagName(int, char* text) override { std::strcpy(text, "Gain db"); }
};

TEST(nVaneControlText, LabelAndValueSplitAtTheColon)
{
    NamedEditor editor;
    ValueRowSpec spec;
    auto row = std::make_unique<nVaneControlText>(CRect(0, 0, 200, 20), nullptr, 3, nullptr, &editor, testFont(), spec);
    // With the default spec in a 200-wide row, the label runs to 100 and the value control starts
    // 6 units later, at 106.
    EXPECT_EQ(row->getLabel()->getViewSize(), CRect(0, 0, 100, 20));
    EXPECT_EQ(row->getValueControl()->getViewSize(), CRect(106, 0, 200, 20));
    // A name taken from the editor is put in upper case and followed by two spaces and a colon.
    EXPECT_EQ(row->getLabel()->getText(), "GAIN DB  :");
    spec.colonX = 120;
    spec.label = "Pitch";
    row = std::make_unique<nVaneControlText>(CRect(0, 0, 200, 20), nullptr, 3, nullptr, &editor, testFont(), spec);
    EXPECT_EQ(row->getValueControl()->getViewSize().left, 126);
    // An explicit label keeps its case, and the value control starts at colonX + 6 = 126.
    EXPECT_EQ(row->getLabel()->getText(), "Pitch  :");
}

struct SetupListener : ReportLog {
    // It records the tag of every modifier click and answers with answer, so the test can choose
    // how the row treats that click.
    bool controlModifierClicked(CControl* control, int32_t) override
    {
        clicked.push_back(control->getTag());
        return answer;
    }
    bool answer = false;
    std::vector<int> clicked;
};

// A long label keeps at most 252 bytes and never half a character.
TEST(nVaneControlText, ALongLabelIsCutBetweenCharacters)
{
    const std::string fits(250, 'A');
    // 250 bytes plus a two-byte character is 252, so the whole text fits and is kept.
    EXPECT_EQ(rowLabelText(nullptr, 0, (fits + "\xC3\xA9").c_str()), fits + "\xC3\xA9  :");
    const std::string longer(251, 'A');
    // 251 + 2 = 253 exceeds the limit, so the whole two-byte character is dropped rather than
    // split, and "  :" is appended after the 251 bytes.
    EXPECT_EQ(rowLabelText(nullptr, 0, (longer + "\xC3\xA9").c_str()), longer + "  :");
}

TEST(nVaneControlText, LabelClickGoesToTheSetupTag)
{
    FakeEditor editor;
    SetupListener listener;
    ValueRowSpec spec;
    spec.setupTag = 77;
    spec.label = "Gain";
    nVaneControlText row(CRect(0, 0, 200, 20), &listener, 3, nullptr, &editor, testFont(), spec);
    CPoint onLabel{20, 10};
    listener.answer = true;
    // A left press on the label goes to the listener under the setup tag. If the listener returns
    // true, the press is handled with no further events; if it returns false, it stays a plain
    // handled press.
    EXPECT_EQ(row.onMouseDown(onLabel, kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    listener.answer = false;
    EXPECT_EQ(row.onMouseDown(onLabel, kLButton), kMouseEventHandled);
    EXPECT_EQ(listener.clicked, (std::vector<int>{77, 77}));
    EXPECT_EQ(row.onMouseUp(onLabel, 0), kMouseEventHandled);

    spec.setupTag = -1;
    nVaneControlText plain(CRect(0, 0, 200, 20), &listener, 3, nullptr, &editor, testFont(), spec);
    // With setupTag −1 the label press is not handled and the listener is never called, so the
    // click count stays 2.
    EXPECT_EQ(plain.onMouseDown(onLabel, kLButton), kMouseEventNotHandled);
    EXPECT_EQ(listener.clicked.size(), 2u);
}

TEST(nVaneControlText, KindsMakeTheirControls)
{
    FakeEditor editor;
    struct Case {
        int kind;
        const char* text;
        const char* type;
    };
    const Case cases[] = {{0, nullptr, "CTTText"},        {2, "Off\\nOn", "CTextValueButton"},
                          {3, "A\\nB", "nOptionMenu"},    {4, nullptr, "CNameTTText"},
                          {7, nullptr, "nDualCTTText"},   {10, nullptr, "SLineFader"},
                          {13, nullptr, "AccidentalSelector"}, {512 << 8 | 3, "A\\nB", "nOptionMenu"}};
    for (const auto& c : cases) {
        ValueRowSpec spec;
        spec.kind = c.kind;
        spec.text = c.text;
        nVaneControlText row(CRect(0, 0, 300, 20), nullptr, 3, nullptr, &editor, testFont(), spec);
        ASSERT_NE(row.getValueControl(), nullptr) << c.kind;
        EXPECT_TRUE(row.getValueControl()->isTypeOf(c.type)) << c.kind;
    }
}

TEST(nVaneControlText, AResizedRowPlacesItsValueAsARowBuiltAtThatSize)
{
    FakeEditor editor;
    // A multi-line field, a fader, a bipolar fader, a button strip and a
    // plain field: each keeps the shape its kind gives it.
    for (int kind : {9, 10, 11, 12, 0}) {
        ValueRowSpec spec;
        spec.kind = kind;
        spec.steps = 2;
        spec.text = "A\\nB";
        // Each kind is built at 300×20, resized to 200×40 and compared with a row built at 200×40.
        // The label and the value control must end with the same rects.
        nVaneControlText resized(CRect(0, 0, 300, 20), nullptr, 3, nullptr, &editor, testFont(), spec);
        resized.setViewSize(CRect(0, 0, 200, 40));
        const nVaneControlText built(CRect(0, 0, 200, 40), nullptr, 3, nullptr, &editor, testFont(), spec);
        EXPECT_EQ(resized.getValueControl()->getViewSize(), built.getValueControl()->getViewSize()) << kind;
        EXPECT_EQ(resized.getLabel()->getViewSize(), built.getLabel()->getViewSize()) << kind;
    }
}

TEST(nVaneControlText, StrokedButtonIsPlainAtZeroAndHighlightedOn)
{
    FakeEditor editor;
    ValueRowSpec spec;
    spec.kind = 15;
    spec.text = "Off\\nOn";
    nVaneControlText row(CRect(0, 0, 300, 20), nullptr, 3, nullptr, &editor, testFont(), spec);
    auto* button = dynamic_cast<CTextValueButton*>(row.getValueControl());
    ASSERT_NE(button, nullptr);
    // The text is the last bitmap drawn; the cache knows its colour.
    auto textColourDrawn = [&] {
        CRecordingContext context;
        button->draw(&context);
        const auto bitmaps = context.ofKind(CRecordingContext::kBitmap);
        return bitmaps.empty() ? 0u : labelOf(static_cast<CDIB*>(bitmaps.back().bitmap)).colour;
    };
    // At value 0 the text colour is one value, and at value 1 it is the highlight colour.
    EXPECT_EQ(textColourDrawn(), 0xff698193u);
    button->setValue(1);
    EXPECT_EQ(textColourDrawn(), 0xff4ca0dfu);
}

TEST(nVaneControlText, LabelColourChangesRepaintTheLabelOnce)
{
    FakeEditor editor;
    nVaneControlText row(CRect(0, 0, 300, 20), nullptr, 3, nullptr, &editor, testFont(), ValueRowSpec{});
    CStaticTextLabel* label = row.getLabel();
    label->setDirty(false);
    // Setting the colour the label already has leaves it clean; only a different colour marks it
    // dirty.
    row.setLabelColour(label->getColour());
    EXPECT_FALSE(label->isDirty());
    row.setLabelColour(0xff4ca0df);
    EXPECT_EQ(label->getColour(), 0xff4ca0dfu);
    EXPECT_TRUE(label->isDirty());
}

TEST(nVaneControlText, ALayoutsMenuStyleReachesTheMenu)
{
    WidgetRegistry registry;
    registerValueWidgets(registry);
    FakeEditor editor;
    char style[] = "style", checked[] = "1024", text[] = "text", entries[] = "A\\nB";
    // Attributes come as name/value pairs ended by a null pointer. Here "style" is 1024, and
    // "text" gives the menu's entries.
    char* attributes[] = {style, checked, text, entries, nullptr};
    const LayoutElement element{editor,  "ControlMenu", CRect(0, 0, 200, 20), nullptr, 5,
                                nullptr, nullptr,       CPoint{},             CPoint{}, attributes};
    std::unique_ptr<CView> view(registry.find("ControlMenu")->make(element));
    auto* row = dynamic_cast<nVaneControlText*>(view.get());
    ASSERT_NE(row, nullptr);
    auto* menu = dynamic_cast<COptionMenu*>(row->getValueControl());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getStyle(), 1024);
    char* none[] = {nullptr};
    const LayoutElement plain{editor,  "ControlMenu", CRect(0, 0, 200, 20), nullptr, 5,
                              nullptr, nullptr,       CPoint{},             CPoint{}, none};
    std::unique_ptr<CView> plainView(registry.find("ControlMenu")->make(plain));
    auto* plainMenu = dynamic_cast<COptionMenu*>(static_cast<nVaneControlText*>(plainView.get())->getValueControl());
    // With no attributes the menu keeps the default style, kRightAlignedPopup.
    EXPECT_EQ(plainMenu->getStyle(), COptionMenu::kRightAlignedPopup);
}

// A pair for tags 1 and 2, built with the first tag's text given and laid
// out once.
struct PairEditor : FakeEditor {
    explicit PairEditor(const char* firstText)
    {
        // Tag 1 gets the text given, and tag 2 always shows "4".
        texts[1] = firstText;
        texts[2] = "4";
    }
};
struct LaidOutPair {
    explicit LaidOutPair(const char* firstText) : editor(firstText)
    {
        pair.getFirst()->setValue(0.1f);
        pair.reflow();
    }
    // The editor is declared before the pair, so it is built first. That order matters because the
    // pair's initializer takes its address.
    PairEditor editor;
    nDualCTTText pair{CRect(0, 0, 200, 20), nullptr, 1, 2, nullptr, &editor, testFont(), " = "};
};

TEST(nDualCTTText, SecondFieldFollowsTheFirstText)
{
    LaidOutPair laidOut("9");
    FakeEditor& editor = laidOut.editor;
    nDualCTTText& pair = laidOut.pair;
    const CCoord separatorAt = pair.getSeparator()->getViewSize().left;
    const CCoord secondAt = pair.getSecond()->getViewSize().left;
    editor.texts[1] = "1000";
    pair.getFirst()->setValue(0.2f);
    // Growing the text from "9" to "1000" moves the separator and the second field right by the
    // same distance, and reflow reports a change.
    EXPECT_TRUE(pair.reflow());
    EXPECT_GT(pair.getSeparator()->getViewSize().left, separatorAt);
    EXPECT_GT(pair.getSecond()->getViewSize().left, secondAt);
    EXPECT_EQ(pair.getSecond()->getViewSize().left - secondAt, pair.getSeparator()->getViewSize().left - separatorAt);
    // While a button is held the first field only grows.
    CPoint p{pair.getFirst()->getViewSize().left + 2, 10};
    // A press on the first field marks it as held.
    ASSERT_EQ(pair.onMouseDown(p, kLButton), kMouseEventHandled);
    const CCoord grown = pair.getSeparator()->getViewSize().left;
    editor.texts[1] = "1";
    pair.getFirst()->setValue(0.3f);
    // While the button is held, a shorter text does not narrow the first field: reflow reports no
    // change and the separator stays where it was.
    EXPECT_FALSE(pair.reflow());
    EXPECT_EQ(pair.getSeparator()->getViewSize().left, grown);
    pair.onMouseUp(p, 0);
    // After the release the same shorter text now reflows.
    EXPECT_TRUE(pair.reflow());
}

// A press whose release the pair will not get (the frame forgot it for a
// modal view, the row was hidden, no field kept the press) leaves the button
// no longer held: the first field shrinks again at the next re-flow.
TEST(nDualCTTText, APressWithoutAReleaseLeavesTheFirstFieldFreeToShrink)
{
    struct Case {
        const char* name;
        bool onField;  // else on the separator, which takes no mouse
        void (*lose)(nDualCTTText&);
    };
    const Case cases[] = {
        {"forgotten", true, [](nDualCTTText& pair) { pair.forgetPress(); }},
        {"hidden", true, [](nDualCTTText& pair) { pair.setHidden(true); }},
        {"kept by no field", false, [](nDualCTTText&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LaidOutPair laidOut("1000");
        nDualCTTText& pair = laidOut.pair;
        const CCoord wide = pair.getSeparator()->getViewSize().left;
        CView* pressed = c.onField ? static_cast<CView*>(pair.getFirst()) : pair.getSeparator();
        CPoint at{pressed->getViewSize().left + 2, 10};
        pair.onMouseDown(at, kLButton);
        c.lose(pair);
        // In each case the first field is no longer dragging, so the next reflow with the text "1"
        // moves the separator left of its wide position.
        EXPECT_FALSE(pair.getFirst()->isDragging());
        laidOut.editor.texts[1] = "1";
        pair.getFirst()->setValue(0.2f);
        EXPECT_TRUE(pair.reflow());
        EXPECT_LT(pair.getSeparator()->getViewSize().left, wide);
    }
}

// The release reaches the pressed field unless the container takes no mouse
// (hidden, it still does).
TEST(nDualCTTText, TheReleaseIsKeptFromTheFieldsOnlyByADisabledContainer)
{
    FakeEditor editor;
    editor.texts[1] = "9";
    editor.texts[2] = "4";
    for (const bool hide : {true, false}) {
        nDualCTTText pair(CRect(0, 0, 200, 20), nullptr, 1, 2, nullptr, &editor, testFont(), " = ");
        pair.reflow();
        CTTText* first = pair.getFirst();
        CPoint at(first->getViewSize().left + 2, 10);
        pair.onMouseDown(at, kLButton);
        ASSERT_TRUE(first->isDragging()) << hide;
        if (hide)
            pair.setHidden(true);
        else
            pair.setMouseEnabled(false);
        pair.onMouseUp(at, kLButton);
        EXPECT_EQ(first->isDragging(), !hide) << hide;
        // This clears the held press so that the next loop pass starts with no drag in progress.
        first->forgetPress();
    }
}

TEST(nVaneDualControlText, FieldsLinkAndSnapTogether)
{
    FakeEditor editor;
    DualRowSpec spec;
    spec.linkTag = 40;
    nVaneDualControlText pair(CRect(0, 0, 200, 20), nullptr, 10, nullptr, &editor, testFont(), spec);
    ASSERT_NE(pair.getSecond(), nullptr);
    // The second field takes the row's tag plus one (10 + 1 = 11).
    EXPECT_EQ(pair.getSecond()->getTag(), 11);
    // In the 200-wide row the first field runs 106 to 143, the link button 143 to 161 and the
    // second field 161 to 197.
    EXPECT_EQ(pair.getFirst()->getViewSize(), CRect(106, 0, 143, 20));
    EXPECT_EQ(pair.getSecond()->getViewSize(), CRect(161, 0, 197, 20));
    ASSERT_NE(pair.getLinkButton(), nullptr);
    EXPECT_EQ(pair.getLinkButton()->getTag(), 40);
    EXPECT_TRUE(pair.getLinkButton()->isTypeOf("nLinkIconButton"));
    EXPECT_EQ(pair.getLinkButton()->getViewSize(), CRect(143, 0, 161, 20));
    // One call sets the same snap step on both fields; a single-field row has no second field and
    // sets only the first.
    pair.setSnap(0.25f, 4);
    EXPECT_FLOAT_EQ(pair.getFirst()->getSnapStep(), 0.25f);
    EXPECT_FLOAT_EQ(pair.getSecond()->getSnapStep(), 0.25f);

    spec.single = true;
    spec.linkTag = -1;
    nVaneDualControlText single(CRect(0, 0, 200, 20), nullptr, 10, nullptr, &editor, testFont(), spec);
    EXPECT_EQ(single.getSecond(), nullptr);
    single.setSnap(0.5f, 2);
    EXPECT_FLOAT_EQ(single.getFirst()->getSnapStep(), 0.5f);
}

TEST(MuteButton, PartnerFollowsAClickAtOnceAndAValueAtTheNextDrawing)
{
    FakeEditor editor;
    ReportLog log;
    CTTText partner(CRect(0, 0, 50, 20), nullptr, 2, &editor, testFont(), 1, 0.1, 0, 0, 14, 0xff8bafc6, false,
                    0xff8bafc6, 0, true);
    MuteButton mute(CRect(0, 0, 50, 20), &log, 1, "OUT", testFont(), &partner, 1, 10);
    CPoint p{1, 1};
    mute.onMouseDown(p, kLButton);
    // A click disables the partner at once.
    EXPECT_TRUE(partner.isDisabled());
    // A value set from outside does not touch the partner until the next draw, which makes the
    // partner follow the value.
    mute.setValue(0);
    CRecordingContext context;
    for (const bool drawn : {false, true}) {
        if (drawn) mute.draw(&context);
        EXPECT_EQ(partner.isDisabled(), !drawn) << drawn;
    }
    EXPECT_STREQ(mute.shownText(), "OUT");
    mute.onMouseEntered(p, 0);
    // Hovering shows "MUTE" in place of the caption.
    EXPECT_STREQ(mute.shownText(), "MUTE");
    ASSERT_EQ(log.reports.size(), 1u);
    // Only the click reported; the later setValue(0) sent nothing.
    EXPECT_EQ(log.reports[0], std::make_pair(1, 1.0f));
}

TEST(nResizeBoxXY, ReportsXThenY)
{
    ReportLog log;
    nResizeBoxXY box(CRect(0, 0, 18, 18), &log, 508, 509);
    CPoint from{10, 10};
    box.onMouseDown(from, kLButton);
    CPoint to{15, 7};
    box.onMouseMoved(to, kLButton);
    // A move from (10, 10) to (15, 7) reports the x distance, 5, under tag 508 and then the y
    // distance, −3, under tag 509.
    const std::vector<std::pair<int, float>> expected = {{508, 5.0f}, {509, -3.0f}};
    EXPECT_EQ(log.reports, expected);
    EXPECT_EQ(box.getTag(), 508);
}

// A resize drag whose release will not come, or whose box is disabled
// under it, ends there: later moves and the release report nothing.
TEST(nResizeBox, ADragForgottenOrDisabledReportsNoMore)
{
    for (const bool disable : {false, true}) {
        SCOPED_TRACE(disable ? "disabled" : "forgotten");
        ReportLog log;
        nResizeBox box(CRect(0, 0, 18, 18), &log, 508);
        CPoint p{10, 10};
        ASSERT_EQ(box.onMouseDown(p, kLButton), kMouseEventHandled);
        CPoint to{15, 10};
        box.onMouseMoved(to, kLButton);
        ASSERT_EQ(log.reports.size(), 1u);
        // Both disabling the box and forgetting the press end the drag, so the later move and the
        // release add no report.
        if (disable)
            box.setDisabled(true);
        else
            box.forgetPress();
        CPoint later{30, 10};
        box.onMouseMoved(later, kLButton);
        box.onMouseUp(later, 0);
        EXPECT_EQ(log.reports.size(), 1u);
    }
}

TEST(nResizeBox, ReportsEachMovesHorizontalDistanceAndShowsTheResizePointer)
{
    HeadlessFrame window;
    ReportLog log;
    auto* box = new nResizeBox(CRect(0, 0, 18, 18), &log, 508);
    window.frame->addView(box);
    CPoint p{10, 10};
    box->onMouseEntered(p, 0);
    EXPECT_EQ(window.backend().cursor, kCursorHSize);
    EXPECT_EQ(box->onMouseDown(p, kLButton), kMouseEventHandled);
    // Each report is the horizontal distance from the previous point: 15 − 10 = 5, then 12 − 15 =
    // −3, and the release at x = 20 gives 20 − 12 = 8. Vertical movement is ignored.
    for (CPoint to : {CPoint{15, 2}, CPoint{12, 30}}) box->onMouseMoved(to, kLButton);
    CPoint release{20, 30};
    box->onMouseUp(release, 0);
    const std::vector<std::pair<int, float>> expected = {{508, 5.0f}, {508, -3.0f}, {508, 8.0f}};
    EXPECT_EQ(log.reports, expected);
    box->onMouseExited(p, 0);
    EXPECT_EQ(window.backend().cursor, kCursorDefault);
    CRecordingContext context;
    box->draw(&context);
    // An enabled box draws four lines.
    EXPECT_EQ(context.ofKind(CRecordingContext::kLine).size(), 4u);
}

TEST(nResizeBox, DisabledDrawsNothingAndTakesPressesWithoutReporting)
{
    ReportLog log;
    nResizeBox box(CRect(0, 0, 18, 18), &log, 508);
    box.setDisabled(true);
    CPoint p{10, 10};
    // A disabled box takes the press but asks for no further events, reports nothing and draws
    // nothing.
    EXPECT_EQ(box.onMouseDown(p, kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    CPoint to{15, 10};
    box.onMouseMoved(to, kLButton);
    box.onMouseUp(to, 0);
    EXPECT_TRUE(log.reports.empty());
    CRecordingContext context;
    box.draw(&context);
    EXPECT_TRUE(context.operations.empty());
}

TEST(selectorTab, ClickTogglesAndTheOpenTabHidesItsTopLine)
{
    ReportLog log;
    selectorTab tab(CRect(0, 0, 80, 24), &log, 3, 0, "Tuning", testFont());
    CRecordingContext context;
    tab.draw(&context);
    EXPECT_STRNE(tab.glyph(), "X");
    CPoint p{5, 5};
    tab.onMouseDown(p, kLButton);
    // A click reports value 1 under the tab's tag, and the glyph becomes "X".
    EXPECT_STREQ(tab.glyph(), "X");
    ASSERT_EQ(log.reports.size(), 1u);
    EXPECT_EQ(log.reports[0], std::make_pair(3, 1.0f));
    // The top row's middle: the open tab's fill colour, the closed tab's
    // cleared band.
    CDIB* on = tab.getOnBitmap();
    CDIB* off = tab.getOffBitmap();
    ASSERT_TRUE(on && on->pixels && off && off->pixels);
    // Byte 2 of pixel 40 on the top row is 13 in the open tab's bitmap and 0 in the closed tab's
    // bitmap.
    EXPECT_EQ(on->pixels[40 * 4 + 2], 13);
    EXPECT_EQ(off->pixels[40 * 4 + 2], 0);
    // In the closed bitmap's middle row, byte 2 is 0 at pixel 40 and 0x1f at pixel 0.
    EXPECT_EQ(off->pixels[off->rowBytes * (off->height / 2) + 40 * 4 + 2], 0);
    EXPECT_EQ(off->pixels[off->rowBytes * (off->height / 2) + 2], 0x1f);
}

TEST(AccidentalSelector, ThirdCellTurnsFlat)
{
    ReportLog log;
    AccidentalSelector selector(CRect(0, 0, 100, 20), &log, 1, testFont());
    EXPECT_STREQ(selector.cellName(2), "F#");
    CPoint p{50, 10};
    // A click at x = 50 in the 100-wide selector sets the value to 4, which changes the name of
    // cell 2.
    selector.onMouseDown(p, kLButton);
    EXPECT_FLOAT_EQ(selector.getValue(), 4);
    EXPECT_STREQ(selector.cellName(2), "Gb");
}

TEST(FlatButton, SoloCaptionIsGreen)
{
    struct Case {
        const char* text;
        uint8_t red, green, blue;
    } cases[] = {{"S", 22, 84, 43}, {"M", 120, 51, 13}};
    for (const auto& c : cases) {
        FlatButton button(CRect(0, 0, 10, 8), nullptr, 1, c.text, testFont());
        const CDIB* on = button.getOnBitmap();
        ASSERT_NE(on, nullptr);
        // Pixel 5 on row 4 of the 10×8 on-bitmap. Bytes 0, 1 and 2 are checked as blue, green and
        // red.
        const unsigned char* middle = on->pixels + 4 * on->rowBytes + 5 * 4;
        EXPECT_EQ(middle[2], c.red) << c.text;
        EXPECT_EQ(middle[1], c.green) << c.text;
        EXPECT_EQ(middle[0], c.blue) << c.text;
        // The corner's red byte is red·189/256 in integer arithmetic: 22·189/256 = 16 for "S" and
        // 120·189/256 = 88 for "M".
        EXPECT_EQ(on->pixels[2], uint8_t(c.red * 189 / 256)) << c.text;  // a darkened corner
    }
}

TEST(nSectionToggle, ClickSwitchesInsideOneGesture)
{
    ReportLog log;
    nSectionToggle toggle(CRect(0, 0, 100, 20), &log, 9, "Filter", testFont(), 0x0b1720);
    // The toggle starts on, at 1.
    EXPECT_FLOAT_EQ(toggle.getValue(), 1);
    CPoint p{5, 5};
    // A click switches it to 0 within one begin/end pair, as the counts of 1 show.
    EXPECT_EQ(toggle.onMouseDown(p, kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_FLOAT_EQ(toggle.getValue(), 0);
    EXPECT_EQ(toggle.captionColour(), 0xff2e6288u);
    EXPECT_EQ(log.begins, 1);
    EXPECT_EQ(log.ends, 1);
    toggle.setDisabled(true);
    // A disabled toggle still takes the press but keeps its value, and its caption turns to
    // another colour.
    EXPECT_EQ(toggle.onMouseDown(p, kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_FLOAT_EQ(toggle.getValue(), 0);
    EXPECT_EQ(toggle.captionColour(), 0xff8b3a0fu);
}

TEST(WidgetRegistry, EveryFamilyNameMakesAView)
{
    WidgetRegistry registry;
    registerFaderWidgets(registry);
    registerMeterWidgets(registry);
    registerToggleWidgets(registry);
    registerValueWidgets(registry);
    FakeEditor editor;
    // All 22 names must be found in one of the four registered families.
    const char* names[] = {"ControlText",       "ControlNameText",          "MultiLineControlNameText",
                           "ControlButton",     "ControlMenu",              "DynamicControlMenu",
                           "ControlFader",      "DualControlText",          "LinkedControlText",
                           "SnappedLinkedControlText", "nFader",            "nFaderH",
                           "LineFader",         "VLineFader",               "CMeterText",
                           "CVU",               "CVUOut",                   "CVUGR",
                           "nResizeBoxXY",      "MuteButton",               "CTTVU",
                           "selectorTab"};
    // This attribute list holds only the terminating null pointer, so every view is made with no
    // attributes at all.
    char* noAttributes[] = {nullptr};
    for (const char* name : names) {
        const WidgetRegistry::Entry* entry = registry.find(name);
        ASSERT_NE(entry, nullptr) << name;
        LayoutElement element{editor,  name,    CRect(0, 0, 200, 40), nullptr, 5,
                              nullptr, nullptr, CPoint{},             CPoint{}, noAttributes};
        std::unique_ptr<CView> view(entry->make(element));
        EXPECT_NE(view, nullptr) << name;
    }
}

}  // namespace
