// The piano keyboard's hit-testing and pointer tracking, and the bypass
// overlay.

#include "WidgetFixtures.h"

#include "Libraries/UI/Widgets/Keyboard/nKeyboard.h"
#include "Libraries/UI/Widgets/Overlays/BypassOverlay.h"
#include "Libraries/UI/Bitmaps/CDIB.h"
#include "Platform/kit/CRecordingContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// 750 wide: white keys 10 px, black keys about 4.4 px.
struct KeyboardTest : testing::Test {
    nKeyboard keyboard{CRect(0, 0, 750, 40), nullptr, 3};
};

TEST_F(KeyboardTest, KeysUnderPoints)
{
    const struct {
        CPoint where;
        int note;
    } cases[] = {
        {{1, 1}, 0},       // C, no black key on its left
        {{9, 1}, 1},       // upper half near the C/D border: C#
        {{11, 1}, 1},      // left edge of D, upper half: C#
        {{11, 39}, 2},     // the same column low down: D
        {{15, 1}, 2},      // middle of D
        {{21, 1}, 3},      // left edge of E: D#
        {{81, 1}, 13},     // one octave up: C#
        {{745, 1}, 127},   // G of the top octave
        {{749, 1}, 127},   // its black-key zone would be 128
        {{749, 39}, 127},
        {{-5, 1}, 0},      // left of the keyboard
        {{750, 1}, 127},   // right of it
        {{900, 20}, 127},
    };
    for (const auto& c : cases) EXPECT_EQ(keyboard.keyAt(c.where), c.note) << c.where.x << "," << c.where.y;
}

TEST_F(KeyboardTest, APressSelectsAndADragMovesTheSelectionWhileHoverFollowsAlone)
{
    EXPECT_EQ(keyboard.getValue(), -1);
    CPoint at{15, 30};
    // Without the left button the press is not the keyboard's.
    EXPECT_EQ(keyboard.onMouseDown(at, kRButton), kMouseEventNotHandled);
    EXPECT_EQ(keyboard.getValue(), -1);
    EXPECT_EQ(keyboard.onMouseDown(at, kLButton), kMouseEventHandled);
    EXPECT_EQ(keyboard.getValue(), 2);
    CPoint drag{81, 1};
    keyboard.onMouseMoved(drag, kLButton);
    EXPECT_EQ(keyboard.getValue(), 13);
    keyboard.onMouseUp(drag, kLButton);
    CPoint hover{1, 1};
    keyboard.onMouseMoved(hover, 0);
    EXPECT_EQ(keyboard.getValue(), 13);
    EXPECT_EQ(keyboard.getHoverKey(), 0);
    keyboard.onMouseExited(hover, 0);
    EXPECT_EQ(keyboard.getHoverKey(), -1);
}

// In a frame, moves without a button reach the keyboard: the hover mark
// follows the pointer and leaves with it.
TEST(Keyboard, TheHoverMarkFollowsThePointerInsideAFrame)
{
    HeadlessFrame window;
    // 375 wide: white keys 5 px, black keys about 2.2 px.
    auto* keyboard = new nKeyboard(CRect(0, 100, 375, 140), nullptr, 3);
    window.frame->addView(keyboard);
    const struct {
        CPoint where;
        int hover;
    } moves[] = {{{7.5, 135}, 2}, {{40.5, 101}, 13}, {{374, 139}, 127}, {{300, 20}, -1}};
    for (const auto& m : moves) {
        CPoint p = m.where;
        window.frame->onMouseMoved(p, 0);
        EXPECT_EQ(keyboard->getHoverKey(), m.hover) << m.where.x << "," << m.where.y;
    }
    EXPECT_EQ(keyboard->getValue(), -1);  // hovering selects nothing

    // Leaving the window from over the keyboard takes the mark away.
    CPoint over(7.5, 135), outside(7.5, 200);
    window.frame->onMouseMoved(over, 0);
    ASSERT_EQ(keyboard->getHoverKey(), 2);
    window.frame->onMouseExited(outside, 0);
    EXPECT_EQ(keyboard->getHoverKey(), -1);
    EXPECT_EQ(window.frame->getMouseOverView(), nullptr);
}

TEST_F(KeyboardTest, ANewSizeTakesEffectAtTheNextDraw)
{
    keyboard.setViewSize(CRect(0, 0, 75, 20));
    EXPECT_TRUE(keyboard.checkUpdate(CRect(500, 500, 501, 501)));
    EXPECT_EQ(keyboard.keyAt({15, 1}), 2);  // still 750 wide
    CRecordingContext context;
    keyboard.draw(&context);
    EXPECT_EQ(context.ofKind(CRecordingContext::kBitmap).size(), 1u);
    EXPECT_EQ(keyboard.keyAt({1.5, 19}), 2);  // white keys now 1 px
    keyboard.setViewSize(CRect(0, 0, 0, 20));
    context.clear();
    keyboard.draw(&context);
    EXPECT_TRUE(context.operations.empty());
}

// A value that names no key marks none: below -1, past the keys or not a
// number draws the keyboard as with no selection.
TEST_F(KeyboardTest, AValueThatNamesNoKeyMarksNone)
{
    auto drawnPixels = [&](float value) {
        keyboard.setValue(value);
        CRecordingContext context;
        keyboard.draw(&context);
        const auto drawn = context.ofKind(CRecordingContext::kBitmap);
        auto* bitmap = drawn.empty() ? nullptr : dynamic_cast<CDIB*>(drawn[0].bitmap);
        return bitmap ? std::vector<uint8_t>(bitmap->pixels, bitmap->pixels + bitmap->rowBytes * bitmap->height)
                      : std::vector<uint8_t>{};
    };
    const std::vector<uint8_t> none = drawnPixels(-1);
    ASSERT_FALSE(none.empty());
    EXPECT_NE(drawnPixels(13), none);
    for (float value : {-5.0f, -13.0f, 128.0f, 1e9f, std::nanf("")}) EXPECT_EQ(drawnPixels(value), none) << value;
}

// The top line is centred on the top edge: the first row of a white key is
// half darkened, the row below it untouched.
TEST_F(KeyboardTest, TheTopLineLiesOnTheTopEdge)
{
    CRecordingContext context;
    keyboard.draw(&context);
    const auto drawn = context.ofKind(CRecordingContext::kBitmap);
    ASSERT_FALSE(drawn.empty());
    auto* bitmap = dynamic_cast<CDIB*>(drawn[0].bitmap);
    ASSERT_NE(bitmap, nullptr);
    const auto red = [bitmap](int x, int y) { return int(bitmap->pixels[y * bitmap->rowBytes + x * 4 + 2]); };
    const int x = 5;  // the middle of the first white key, far from any line
    EXPECT_GT(red(x, 0), 0);
    EXPECT_LT(red(x, 0), red(x, 1));
    EXPECT_EQ(red(x, 1), red(x, 30));
}

TEST(BypassOverlay, ShowsItsWordOnlyWhileOnAndLetsClicksThrough)
{
    nBypassOverlay overlay(CRect(0, 32, 200, 100), 0, testFont(), 0xff481313, "BYPASSED");
    EXPECT_TRUE(overlay.isTypeOf("nBypassOverlay"));
    EXPECT_TRUE(overlay.isTypeOf("nDarken"));
    EXPECT_FALSE(overlay.isVisible());
    overlay.setValue(1);
    EXPECT_TRUE(overlay.isVisible());
    EXPECT_FALSE(overlay.hitTest(CPoint{50, 50}, kLButton));
    CRecordingContext context;
    overlay.draw(&context);
    // The veil, then the word.
    ASSERT_EQ(context.ofKind(CRecordingContext::kBitmap).size(), 2u);
    const CRect word = context.operations.back().rect;
    EXPECT_NEAR((word.left + word.right) / 2, 100, 2);
    EXPECT_NEAR((word.top + word.bottom) / 2, 66, 3);
    overlay.setValue(0);
    context.clear();
    overlay.draw(&context);
    EXPECT_TRUE(context.operations.empty());
}

}  // namespace
