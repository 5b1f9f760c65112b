/*
 * Tests the text field variants: snapped fields whose free drags report under a second tag, name
 * fields that shorten their text with an ellipsis only for drawing, multi-line names that wrap by
 * words, dynamic menus that ask the listener for their menu and step with the wheel, and the
 * layout's building of these by type name. Each test adds a widget through the fixture, drives it
 * with press, move, release and key events, and checks what the listener and the editor recorded.
 */
#include "Libraries/PlugBase/ParameterRegistry.h"
#include "Libraries/UI/Widgets/Text/TextFieldVariants.h"

#include "Libraries/TrueType/TrueTypeText.h"
#include "TextWidgetFixtures.h"

#include <cmath>

namespace {

// kTag is the tag every widget is built with; kFreeTag is handed to setFreeDrag and is the tag
// expected on reports from a free drag.
constexpr int32_t kTag = 5;
constexpr int32_t kFreeTag = 99;

// Returns the width of the text in the test font at the given point size.
float widthOf(const char* text, int size)
{
    float width = 0;
    measureTTString(montserrat(), text, &width, nullptr, float(size));
    return width;
}

class VariantTest : public TextWidgetTest {
protected:
    // The field is 20 pixels tall around y = 900, where drag presses, and is exactly the given
    // width, so tests can make a name fit or not.
    CNameTTText* makeName(CCoord width)
    {
        return add(new CNameTTText(CRect(20, 890, 20 + width, 910), &listener, kTag, &editor, montserrat(), 1, 0.1, 0,
                                   kLeftText, 14, 0xff8bafc6, false, 0xff2e6288, 0, true));
    }
    // Presses at (100, 900), moves upward in 10-pixel steps and releases the given distance above;
    // for 450 that is 45 moves, ending and releasing at y = 450.
    void drag(int32_t buttons, int pixels)
    {
        press({100, 900}, buttons);
        for (int moved = 10; moved <= pixels; moved += 10) move({100, 900.0 - moved}, buttons);
        release({100, 900.0 - pixels}, buttons);
    }
};

TEST_F(VariantTest, SnappedFieldReportsFreeDragsUnderTheFreeTag)
{
    // Each case gives the setFreeDrag mode, the buttons held and whether the drag counts as free:
    // in mode 0 shift or the right button, in mode 1 alt, and in mode 2 a plain left button or
    // alt.
    struct Case {
        int mode;
        int32_t buttons;
        bool free;
    } cases[] = {
        {0, kLButton, false}, {0, kLButton | kShift, true},  {0, kRButton, true},  {0, kLButton | kAlt, false},
        {1, kLButton, false}, {1, kLButton | kShift, false}, {1, kRButton, false}, {1, kLButton | kAlt, true},
        {2, kLButton, true},  {2, kLButton | kShift, false}, {2, kRButton, false}, {2, kLButton | kAlt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " buttons " << c.buttons);
        // A new field per case, removed at the end, keeps one case's drag state from reaching the
        // next.
        auto* field = add(new nSnappedTTText(CRect(20, 890, 220, 910), &listener, kTag, &editor, montserrat(), 1, 0.1,
                                             1, kCenterText, 14, 0xff8bafc6, false, 0xff2e6288, 4, true));
        field->setMax(4);
        field->setFreeDrag(kFreeTag, c.mode);
        field->setValue(1);
        // Cleared after setValue so only the drag's own reports are checked.
        listener.reports.clear();
        drag(c.buttons, 450);
        ASSERT_FALSE(listener.reports.empty());
        for (const Report& report : listener.reports) EXPECT_EQ(report.tag, c.free ? kFreeTag : kTag);
        EXPECT_EQ(field->getTag(), kTag);
        const float last = listener.reports.back().value;
        // A free drag is unsnapped at 400 pixels per unit, so 450 pixels from 1 ends at 1.125
        // above it; a snapped drag must land on a whole value.
        if (c.free)
            EXPECT_NEAR(last, 1 + 450 / 400.0f, 1e-4);
        else
            EXPECT_FLOAT_EQ(last, std::round(last));
        frame->removeView(field);
    }
}

TEST_F(VariantTest, FreeDragMovesFromItsStartByTheWholeDistance)
{
    // Pixel by pixel: the rounding of each small move must not add up.
    auto* field = add(new nSnappedTTText(CRect(20, 890, 220, 910), &listener, kTag, &editor, montserrat(), 1, 0.1, 1,
                                         kCenterText, 14, 0xff8bafc6, false, 0xff2e6288, 4, true));
    field->setMax(4);
    field->setFreeDrag(kFreeTag, 2);
    field->setValue(1);
    press({100, 900}, kLButton);
    for (int moved = 1; moved <= 400; ++moved) move({100, 900.0 - moved}, kLButton);
    release({100, 500}, kLButton);
    ASSERT_FALSE(listener.reports.empty());
    // Four hundred one-pixel moves at 400 pixels per unit end exactly on 2 only if the value is
    // taken from the start point each time.
    EXPECT_EQ(listener.reports.back().value, 2.0f);
    EXPECT_EQ(field->getUnsnappedValue(), 2.0f);
}

TEST_F(VariantTest, ANameTooWideIsShortenedForDrawingOnly)
{
    editor.texts[kTag] = "A name that is far too long";
    // The field is only as wide as "A name", so the long text cannot fit.
    CNameTTText* name = makeName(widthOf("A name", 14));
    name->setValue(0);
    const std::string shown = name->fittedText();
    // The ellipsis is three bytes in UTF-8, so the fitted text must end with them.
    EXPECT_EQ(shown.substr(shown.size() - 3), "\xE2\x80\xA6");
    EXPECT_LT(widthOf(shown.c_str(), 14), widthOf("A name", 14) + 0.01f);
    EXPECT_TRUE(name->wantsMouseoverTooltip());
    // Fitting changes only what is drawn; getText still holds the whole name.
    EXPECT_EQ(name->getText(), "A name that is far too long");

    editor.texts[kTag] = "Short";
    name->setValue(0);
    EXPECT_EQ(name->fittedText(), "Short");
    EXPECT_FALSE(name->wantsMouseoverTooltip());
}

TEST_F(VariantTest, AFieldTooNarrowForAnyCharacterShowsTheEllipsisAlone)
{
    editor.texts[kTag] = "Name";
    // One pixel is narrower than any character.
    CNameTTText* name = makeName(1);
    name->setValue(0);
    EXPECT_EQ(name->fittedText(), "\xE2\x80\xA6");
}

TEST_F(VariantTest, ANameFieldIsNeverDragged)
{
    CNameTTText* name = makeName(100);
    name->setMax(10);
    name->setValue(2);
    drag(kLButton, 400);
    EXPECT_FLOAT_EQ(name->getValue(), 2);
    EXPECT_TRUE(editor.gestures.empty());
    EXPECT_TRUE(listener.reports.empty());
}

TEST_F(VariantTest, ANameIsTypedWhole)
{
    editor.texts[kTag] = "Lead 2";
    CNameTTText* name = makeName(100);
    name->setValue(0);
    press({30, 900}, kLButton | kDoubleClick);
    EXPECT_EQ(name->getEditText(), "Lead 2");
    key(VKEY_ESCAPE);
    // Escape cancels the edit, yet the editor still records two entries, each carrying the tag 5.
    EXPECT_EQ(editor.gestures, (std::vector<std::string>{"b5", "e5"}));
}

TEST_F(VariantTest, MultiLineTextWrapsByWordsAndLeavesSingleClicksBelow)
{
    editor.texts[kTag] = "alpha beta gamma";
    // One pixel wider than "alpha beta", so those two words share the first line and "gamma"
    // wraps, keeping its trailing space.
    const float width = widthOf("alpha beta", 14) + 1;
    auto* text = add(new CMultiLineNameTTText(CRect(20, 880, 20 + width, 920), &listener, kTag, &editor, montserrat(),
                                              kLeftText, 14, 2));
    text->setValue(0);
    EXPECT_EQ(text->wrappedLines(), (std::vector<std::string>{"alpha beta", "gamma "}));
    EXPECT_FALSE(text->wantsMouseoverTooltip());
    CPoint at{30, 900};
    // Not handling a single click lets it fall through to the views below.
    EXPECT_EQ(text->onMouseDown(at, kLButton), kMouseEventNotHandled);
}

TEST_F(VariantTest, DynamicMenuAsksForItsMenuAndStepsWithTheWheelWhenAllowed)
{
    auto* menu = add(new DynamicMenu(CRect(20, 890, 220, 910), &listener, kTag, 321, &editor, montserrat(), kLeftText,
                                     14, 0xff8bafc6));
    press({30, 900}, kLButton);
    // A press reports the build tag 321 with value 0, not the field's own tag.
    EXPECT_EQ(listener.reports, (std::vector<Report>{{321, 0}}));

    listener.reports.clear();
    // The wheel is off until setWheelDisabled(false).
    EXPECT_FALSE(menu->onWheel({30, 900}, 1, 0));
    EXPECT_TRUE(listener.reports.empty());
    menu->setWheelDisabled(false);
    EXPECT_TRUE(menu->onWheel({30, 900}, 1, 0));
    EXPECT_TRUE(menu->onWheel({30, 900}, -1, 0));
    EXPECT_EQ(listener.reports, (std::vector<Report>{{kTag, -1}, {kTag, -2}}));
    // Ends the gesture the wheel steps opened.
    menu->finishWheelGesture();
}

}  // namespace

namespace {

TEST_F(VariantTest, TheLayoutMakesNameFieldsAndDynamicMenusByTypeName)
{
    // The menu's builder is named by its tag's name.
    registerParameterNames("kVariantTestBuildMenu=640");
    char build[] = "buildMenuTag", name[] = "kVariantTestBuildMenu", triangle[] = "showTriangle", yes[] = "true";
    // Attributes are name and value pairs, ended by nullptr.
    char* menuAttributes[] = {build, name, triangle, yes, nullptr};
    CView* view = make("DynamicHeaderMenu", kTag, menuAttributes);
    auto* menu = dynamic_cast<DynamicMenu*>(view);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getBuildMenuTag(), 640);
    EXPECT_TRUE(menu->getShowTriangle());
    EXPECT_EQ(menu->getFontSize(), largeFontSize);
    view->forget();

    char* none[] = {nullptr};
    view = make("TextParam", kTag, none);
    EXPECT_NE(dynamic_cast<CNameTTText*>(view), nullptr);
    view->forget();
}

}  // namespace
