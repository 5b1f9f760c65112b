/*
 * Tests for the big label widget, run in the shared text-widget fixture. Each test builds a label
 * in the fixture's frame and drives it with the fixture's press, type and key helpers. It then
 * checks the fitted font size, the shown and stored text, what the listener was told, and the
 * editor's gesture records. The fitting test removes each case's label before the next case, so
 * only one label is in the frame at a time.
 */
#include "Libraries/UI/Widgets/Text/CBigLabel.h"

#include "Libraries/TrueType/TrueTypeText.h"
#include "TextWidgetFixtures.h"

namespace {

// Every label uses this tag, and the editor's gesture records carry it as "b9" and "e9".
constexpr int32_t kTag = 9;

// Case widths come from measuring the real font at a given size, so they track the font's glyph
// metrics rather than fixed pixel counts.
float widthAt(const char* text, int size)
{
    float width = 0;
    measureTTString(montserrat(), text, &width, nullptr, float(size));
    return width;
}

using BigLabelTest = TextWidgetTest;

TEST_F(BigLabelTest, TheFontShrinksToTwentyPointsThenTheTextIsShortened)
{
    const char* text = "Tuning";
    struct Case {
        const char* name;
        float width;
        int size;
        bool shortened;
    } cases[] = {
        {"fits at 30", widthAt(text, 30) + 1, 30, false},
        {"fits at 25", widthAt(text, 25) + 0.5f, 25, false},
        {"fits at 20", widthAt(text, 20) + 0.5f, 20, false},
        {"too narrow", widthAt(text, 20) * 0.7f, 20, true},
    };
    // Each width sits just above the text's measured width at 30, 25 or 20 points, so the label
    // must settle on exactly that size. 0.7 of the 20-point width is too narrow even at 20, so the
    // text must be shortened at that floor.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* label = add(
            new CBigLabel(CRect(0, 0, c.width, 40), kTag, &listener, nullptr, false, text, nullptr, montserrat(), 0));
        EXPECT_EQ(label->getFittedSize(), c.size);
        EXPECT_EQ(label->getText(), text);
        if (c.shortened) {
            const std::string shown = label->shownText();
            // A shortened text ends in this three-byte mark. Whatever is left must still fit the
            // label's width at 20 points.
            EXPECT_EQ(shown.substr(shown.size() - 3), "\xE2\x80\xA6");
            EXPECT_LE(widthAt(shown.c_str(), 20), c.width);
        } else {
            EXPECT_EQ(label->shownText(), text);
        }
        frame->removeView(label);
    }
}

TEST_F(BigLabelTest, TheOnTextShowsWhileTheValueIsNotZero)
{
    auto* label =
        add(new CBigLabel(CRect(0, 0, 300, 40), kTag, &listener, nullptr, false, "Off", "Running", montserrat(), 0));
    EXPECT_EQ(label->shownText(), "Off");
    label->setValue(1);
    EXPECT_EQ(label->shownText(), "Running");
}

TEST_F(BigLabelTest, AClickableLabelReportsItsClickTagAndIgnoresTheWheel)
{
    auto* label =
        add(new CBigLabel(CRect(0, 0, 300, 40), kTag, &listener, nullptr, false, "Help", nullptr, montserrat(), 77));
    // The click tag is 77, not the label's tag 9, and the listener gets it with value 0.
    EXPECT_EQ(press({10, 10}, kLButton | kDoubleClick), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(listener.reports, (std::vector<Report>{{77, 0}}));
    EXPECT_FALSE(label->isEditing());
    // The wheel is reported as handled, yet the value stays 0.
    EXPECT_TRUE(label->onWheel({10, 10}, 1, 0));
    EXPECT_FLOAT_EQ(label->getValue(), 0);
}

TEST_F(BigLabelTest, AnEditableLabelTypesItsWholeTextInsideOneGesture)
{
    auto* label = add(
        new CBigLabel(CRect(0, 0, 300, 40), kTag, &listener, nullptr, true, "My scale 12", nullptr, montserrat(), 0));
    press({10, 10}, kLButton | kDoubleClick);
    ASSERT_TRUE(label->isEditing());
    EXPECT_EQ(label->getEditText(), "My scale 12");
    type("x");
    // Escape throws away the typed "x": the text is unchanged and nothing is reported.
    key(VKEY_ESCAPE);
    EXPECT_EQ(label->getText(), "My scale 12");
    EXPECT_TRUE(listener.reports.empty());

    press({10, 10}, kLButton | kDoubleClick);
    type("Other");
    key(VKEY_RETURN);
    EXPECT_EQ(label->getText(), "Other");
    EXPECT_EQ(listener.reports.size(), 1u);

    // A click elsewhere takes the text as Return does.
    press({10, 10}, kLButton | kDoubleClick);
    type("Third");
    // The point (200, 300) lies outside the 300 by 40 label, so this press ends the edit.
    press({200, 300}, kLButton);
    EXPECT_EQ(label->getText(), "Third");
    EXPECT_EQ(listener.reports.size(), 2u);
    // Each of the three edits, the escaped one included, opens and closes exactly one gesture.
    EXPECT_EQ(editor.gestures, (std::vector<std::string>{"b9", "e9", "b9", "e9", "b9", "e9"}));
}

}  // namespace
