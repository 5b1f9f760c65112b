// Labels and tooltips: what they draw, where the hover box goes, and the
// bounded status-line text.

#include "Libraries/TrueType/TrueTypeText.h"
#include "Libraries/UI/Widgets/Labels/StaticTextLabels.h"
#include "Libraries/UI/Widgets/Tooltips/Tooltips.h"
#include "Platform/kit/CRecordingContext.h"
#include "WidgetFixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace {

float widthOf(const std::string& text, float size)
{
    float width = 0;
    measureTTString(testFont(), text.c_str(), &width, nullptr, size);
    return width;
}

// The label's top is 20 and the drawn text is expected at 25 or lower, which checks the
// constructor's 5 as a downward shift.
TEST(StaticTextLabel, DrawsItsTextMovedDownInItsColour)
{
    ASSERT_TRUE(testFont());
    CStaticTextLabel label(CRect(10, 20, 210, 40), "Tuning", testFont(), 0, 12, 0, 5, 0xff102030);
    CRecordingContext context;
    label.draw(&context);
    ASSERT_EQ(context.ofKind(CRecordingContext::kBitmap).size(), 1u);
    EXPECT_GE(context.ofKind(CRecordingContext::kBitmap)[0].rect.top, 25);
    EXPECT_EQ(labelOf(label.getTextBitmap()).text, "Tuning");
    EXPECT_EQ(labelOf(label.getTextBitmap()).colour, 0xff102030u);
    EXPECT_TRUE(label.isTypeOf("CStaticTextLabel"));
}

// Two replacements before one draw: the label turns dirty, and the next draw shows only the later
// text. The first draw is what clears the dirty state.
TEST(StaticTextLabel, ReplacedTextShowsAtTheNextDrawing)
{
    VaneTextLabel label(CRect(0, 0, 200, 20), "before", testFont(), 0, 12, 0, 0, 0xffffffff);
    CRecordingContext context;
    label.draw(&context);
    EXPECT_FALSE(label.isDirty());
    label.setText("after");
    label.setText("after all");
    EXPECT_TRUE(label.isDirty());
    label.draw(&context);
    EXPECT_EQ(label.getText(), "after all");
    EXPECT_EQ(labelOf(label.getTextBitmap()).text, "after all");
}

// The first paint and idle give an empty invalid region as a baseline. After setText, the next
// idle must invalidate exactly the label's rectangle (10, 30, 210, 50). After a repaint, a further
// idle must invalidate nothing again.
TEST(StaticTextLabel, AReplacedTextIsRepaintedAtTheFramesNextIdle)
{
    HeadlessFrame screen;
    auto* label = new VaneTextLabel(CRect(10, 30, 210, 50), "before", testFont(), 0, 12, 0, 0, 0xffffffff);
    screen.frame->addView(label);
    CRecordingContext context;
    screen.backend().paint(&context, true);
    screen.frame->idle();
    EXPECT_TRUE(screen.backend().invalid.isEmpty());

    label->setText("after");
    screen.frame->idle();
    EXPECT_EQ(screen.backend().invalid, label->getViewSize());
    screen.backend().paint(&context);
    EXPECT_EQ(labelOf(label->getTextBitmap()).text, "after");
    screen.frame->idle();
    EXPECT_TRUE(screen.backend().invalid.isEmpty());
}

// The word may fall in the middle, at the start or nowhere. Piece 1 carries the second colour and
// the other pieces the first. Empty pieces are not checked for colour.
TEST(TitleLabel, ColoursTheWordAndSkipsEmptyPieces)
{
    struct Case {
        const char* text;
        const char* word;
        std::vector<std::string> pieces;  // before, word, after; "" not drawn
    };
    for (const Case& c :
         {Case{"SNAP PRIMES", "PRIMES", {"SNAP ", "PRIMES", ""}},
          Case{"PRIMES TABLE", "PRIMES", {"", "PRIMES", " TABLE"}}, Case{"SCALE", "PRIMES", {"", "", ""}}}) {
        CTitleLabel label(CRect(0, 0, 300, 20), c.text, c.word, testFont(), 12, 0xff111111, 0xff222222);
        CRecordingContext context;
        label.draw(&context);
        for (int i = 0; i < 3; ++i) {
            const LabelShown shown = labelOf(label.getPieceBitmap(i));
            EXPECT_EQ(shown.text, c.pieces[size_t(i)]) << c.text << " piece " << i;
            if (!shown.text.empty()) {
                EXPECT_EQ(shown.colour, i == 1 ? 0xff222222u : 0xff111111u);
            }
        }
        // When the word is absent, all three pieces stay empty and the whole text goes to the
        // plain text bitmap.
        if (c.pieces[1].empty()) {
            EXPECT_EQ(labelOf(label.getTextBitmap()).text, c.text);
        }
    }
}

// With tag 0, a left press is refused, the value stays 0, nothing is reported and the text keeps
// the last colour given. With tag 3, the press sets the value to the section number 2, reports
// once and switches the text to the middle colour. Either way a rectangle is drawn first.
TEST(SectionLabel, SelectsItsSectionOnlyWithATag)
{
    struct Case {
        int tag;
        CMouseEventResult result;
        float value;
        bool reported;
    };
    for (const Case& c : {Case{0, kMouseEventNotHandled, 0, false},
                          Case{3, kMouseDownEventHandledButDontNeedMovedOrUpEvents, 2, true}}) {
        ReportLog log;
        nSectionLabel label(CRect(0, 0, 100, 20), &log, c.tag, 2, "Scale", testFont(), 0x0b1720, 0xff808080,
                            0xff8bafc6);
        CPoint where{5, 5};
        EXPECT_EQ(label.onMouseDown(where, kLButton), c.result);
        EXPECT_EQ(label.getValue(), c.value);
        EXPECT_EQ(log.reports.size(), c.reported ? 1u : 0u);
        CRecordingContext context;
        label.draw(&context);
        EXPECT_EQ(labelOf(label.getTextBitmap()).colour, c.reported ? 0xff808080u : 0xff8bafc6u);
        EXPECT_EQ(context.operations.front().kind, CRecordingContext::kRect);
    }
    ReportLog log;
    nSectionLabel label(CRect(0, 0, 100, 20), &log, 3, 2, "Scale", testFont(), 0, 0, 0);
    CPoint where{5, 5};
    // A right press is never taken, even with a tag.
    EXPECT_EQ(label.onMouseDown(where, kRButton), kMouseEventNotHandled);
}

TEST(TextDisplay, EachBackslashStartsALine25PixelsLower)
{
    nTextDisplay display(CRect(0, 10, 300, 100), 1, "Orvix Rareri 1.09\\line two\\three", testFont(), 0, 12, false,
                         0xffffffff);
    EXPECT_FALSE(display.getMouseEnabled());
    CRecordingContext context;
    display.draw(&context);
    const auto lines = context.ofKind(CRecordingContext::kBitmap);
    ASSERT_EQ(lines.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_GE(lines[i].rect.top, 10 + 25.0 * double(i));
        EXPECT_LT(lines[i].rect.top, 10 + 25.0 * double(i + 1));
    }
}

// The tooltip is built with tag -1, and setTag(7) then picks the editor text it shows. The later
// test checks that its own control tag stays -1.
struct MouseoverTooltipTest : ::testing::Test {
    MouseoverTooltipTest()
    {
        tooltip = new MouseoverTooltip(CRect(0, 200, 400, 240), nullptr, -1, &editor, testFont(), 0, 14, 2);
        screen.frame->addView(tooltip);
        tooltip->setVisible(true);
        tooltip->setTag(7);
    }
    // Shows the text of tag 7 with the pointer at x and answers the box.
    CRect show(const std::string& text, CCoord x, CRect area = CRect(0, 200, 400, 240))
    {
        // The pointer is moved to the area's top before the size and value are set, so the
        // placement made on the value change sees it.
        editor.texts[7] = text;
        screen.movePointer(x, area.top);
        tooltip->setViewSize(area);
        tooltip->setValue(0.5f);
        context.clear();
        tooltip->draw(&context);
        return tooltip->getViewSize();
    }
    // The same size that is passed to the constructor, so the expected heights can be written as 8
    // + kFontSize per line.
    static constexpr float kFontSize = 14;
    FakeEditor editor;
    HeadlessFrame screen;
    MouseoverTooltip* tooltip;
    CRecordingContext context;
};

TEST_F(MouseoverTooltipTest, OneLineIsJustWideEnoughAndLongTextSpansTheFrame)
{
    // One line starts at the pointer's x of 50 and is the text's width plus 8 wide. It keeps the
    // area's bottom of 240, with its top at 240 − 22 = 218.
    const CRect one = show("Gain", 50);
    EXPECT_EQ(tooltip->getLines().size(), 1u);
    EXPECT_DOUBLE_EQ(one.left, 50);
    EXPECT_NEAR(one.width(), widthOf("Gain", kFontSize) + 8, 1e-3);
    EXPECT_DOUBLE_EQ(one.bottom, 240);
    EXPECT_DOUBLE_EQ(one.top, 240 - (8 + kFontSize));

    const std::string longText = "The retuning method sets how the client bends each note to the master's tuning "
                                 "table, channel by channel";
    // The long text wraps to two lines. The box then spans the frame's full 400 px and rises to
    // 240 − 36 = 204. Each line must fit in 400 − 8 = 392.
    const CRect two = show(longText, 50);
    EXPECT_EQ(tooltip->getLines().size(), 2u);
    EXPECT_EQ(two, CRect(0, 240 - (8 + 2 * kFontSize), 400, 240));
    for (const std::string& line : tooltip->getLines()) EXPECT_LE(widthOf(line, kFontSize), 400 - 8);
    EXPECT_FALSE(tooltip->wantsMouseoverTooltip());
    EXPECT_EQ(tooltip->getMouseoverTooltipTag(), -1);
    // It shows tag 7's text but is no control of tag 7.
    EXPECT_EQ(tooltip->shownTag(), 7);
    EXPECT_EQ(static_cast<CControl*>(tooltip)->getTag(), -1);
}

TEST_F(MouseoverTooltipTest, StaysInsideTheFrame)
{
    // At x 390 the box would overrun, so it is shifted left until its right edge is 400.
    const CRect nearRight = show("Gain", 390);
    EXPECT_DOUBLE_EQ(nearRight.right, 400);
    EXPECT_NEAR(nearRight.left, 400 - (widthOf("Gain", kFontSize) + 8), 1e-3);

    // In an area 10 px high at the top, the box cannot rise above 0, so it spans 0 to 22.
    const CRect nearTop = show("Gain", 10, CRect(0, 0, 400, 10));
    EXPECT_DOUBLE_EQ(nearTop.top, 0);
    EXPECT_DOUBLE_EQ(nearTop.bottom, 8 + kFontSize);
}

TEST_F(MouseoverTooltipTest, EmptyTextDrawsNothing)
{
    // Empty text yields no lines and no drawing at all. Real text draws two bitmaps, the box and
    // one line.
    show("", 50);
    EXPECT_TRUE(tooltip->getLines().empty());
    EXPECT_TRUE(context.operations.empty());
    show("Gain", 50);
    EXPECT_EQ(context.ofKind(CRecordingContext::kBitmap).size(), 2u);  // box and line
}

// The tooltip starts hidden. A size set before drawing is taken at once and leaves an update
// pending. After setValue and draw, the pending update is gone and the box bitmap covers exactly
// the set rectangle.
TEST(SliderTooltip, TakesASizeOnlyWhenItDraws)
{
    FakeEditor editor;
    editor.texts[3] = "440.00 Hz";
    SliderTooltip tooltip(CRect(0, 0, 80, 22), nullptr, -1, &editor, testFont());
    EXPECT_FALSE(tooltip.isVisible());
    tooltip.setTag(3);
    tooltip.setViewSize(CRect(100, 50, 180, 72));
    EXPECT_EQ(tooltip.getViewSize(), CRect(100, 50, 180, 72));
    EXPECT_TRUE(tooltip.checkUpdate(CRect(0, 0, 1, 1)));
    tooltip.setValue(0.25f);
    EXPECT_EQ(tooltip.getText(), "440.00 Hz");
    CRecordingContext context;
    tooltip.draw(&context);
    EXPECT_FALSE(tooltip.checkUpdate(CRect(0, 0, 1, 1)));
    const auto drawn = context.ofKind(CRecordingContext::kBitmap);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].rect, CRect(100, 50, 180, 72));
}

// Each case repeats one character of 1 to 4 bytes past 700 bytes. The kept length is the largest
// whole number of characters within 515 bytes: 515 × 1, 257 × 2 = 514, 171 × 3 = 513, 128 × 4 =
// 512.
TEST(ToolTips, LongTextIsCutAtACharacterBoundaryAndTerminated)
{
    struct Case {
        const char* character;
        size_t kept;
    };
    for (const Case& c :
         {Case{"a", 515}, Case{"\xC3\xA9", 514}, Case{"\xE2\x82\xAC", 513}, Case{"\xF0\x9F\x98\x80", 512}}) {
        std::string text;
        while (text.size() < 700) text += c.character;
        nToolTips tips(CRect(0, 0, 400, 30), 1, testFont(), 0xff808080, 0xff808080, false);
        tips.setText(text.c_str());
        EXPECT_EQ(std::strlen(tips.getText()), c.kept) << c.character;
        EXPECT_EQ(std::string(tips.getText()), text.substr(0, c.kept));
    }
}

// The line draws its text as it was set, also when it is wider than the room.
TEST(ToolTips, ATextWiderThanTheLineIsDrawnWhole)
{
    const char* text = "Hold Shift for fine steps and Option for the default value";
    // Width of the last bitmap drawn, which is the text. If the line drawn in 100 px equals the
    // one drawn in 800 px, the text was not cut.
    const auto drawnWidth = [text](CCoord width) {
        nToolTips tips(CRect(0, 0, width, 30), 1, testFont(), 0xff808080, 0xff808080, false);
        tips.setShowIcon(false);
        tips.setText(text);
        CRecordingContext context;
        tips.draw(&context);
        const auto bitmaps = context.ofKind(CRecordingContext::kBitmap);
        return bitmaps.empty() ? CCoord(0) : bitmaps.back().rect.width();
    };
    const CCoord whole = drawnWidth(800);
    ASSERT_GT(whole, 100);
    EXPECT_EQ(drawnWidth(100), whole);
}

// With the icon, the icon sits at (7, 3, 26, 22), 19 px wide, and the text starts at least 8 px
// beyond it, at 34. The one rectangle is the view inset by 4 on each side and 26 of its 30 px
// tall.
TEST(ToolTips, WithoutIconTheTextUsesTheInsetRectangleAndItsAlignment)
{
    nToolTips tips(CRect(0, 0, 400, 30), 1, testFont(), 0xff808080, 0xff808080, true);
    tips.setText("Hold Shift for fine steps");
    CRecordingContext context;
    tips.draw(&context);
    auto bitmaps = context.ofKind(CRecordingContext::kBitmap);
    ASSERT_FALSE(bitmaps.empty());
    EXPECT_EQ(bitmaps[0].rect, CRect(7, 3, 26, 22));  // the icon
    EXPECT_GE(bitmaps.back().rect.left, 7 + 19 + 8);
    ASSERT_EQ(context.ofKind(CRecordingContext::kRect).size(), 1u);
    EXPECT_EQ(context.ofKind(CRecordingContext::kRect)[0].rect, CRect(4, 0, 396, 26));

    // Without the icon, and with alignment 2, the text's right edge sits at the inset edge 396 and
    // it starts past the middle.
    tips.setShowIcon(false);
    tips.setAlignment(2);
    context.clear();
    tips.draw(&context);
    bitmaps = context.ofKind(CRecordingContext::kBitmap);
    ASSERT_EQ(bitmaps.size(), 1u);
    EXPECT_NEAR(bitmaps[0].rect.right, 396, 1);
    EXPECT_GT(bitmaps[0].rect.left, 200);
}

}  // namespace
