/*
 * Tests the preset menus and the value text field, driving each widget by simulated presses and
 * keys and checking the listener's reports and the gesture strings the editor records. A left
 * press pops up the menu. A right press, or a left press with kApple, instead opens typed entry of
 * a new preset name. The pixel-font widgets draw from a generated glyph strip. The pure fitting
 * helpers are measured at six units per character.
 */
#include "Libraries/UI/Widgets/Text/CEQText.h"
#include "Libraries/UI/Widgets/Menus/PresetMenus.h"

#include "Libraries/UI/Bitmaps/CDIB.h"
#include "Platform/kit/CRecordingContext.h"
#include "TextWidgetFixtures.h"

namespace {

constexpr int32_t kMenuTag = 516;
constexpr int32_t kNameTag = 519;

void fillPresets(COptionMenu* menu)
{
    for (const char* title :
         {"Preset 1", "Preset 2", "Load Preset...", "Save Preset...", "Save as Default", "Reset to Default"})
        menu->addEntry(title);
}

using PresetMenuTest = TextWidgetTest;

TEST_F(PresetMenuTest, AnActionAsCurrentEntryIsClearedBeforeThePopup)
{
    ScriptedPopup popup;
    struct Case {
        int current;
        int shown;
    } cases[] = {{1, 1}, {0, 0}, {2, -1}, {5, -1}, {-1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        auto* menu = add(new CTTPresetMenu(CRect(0, 0, 200, 20), &listener, kMenuTag, kNameTag, montserrat()));
        fillPresets(menu);
        menu->setValue(float(c.current));
        press({10, 10}, kLButton);
        ASSERT_EQ(popup.shown.back(), menu);
        EXPECT_EQ(menu->getCurrent(), c.shown);
        menu->dismiss();
        frame->removeView(menu);
    }
    // CTTPresetMenu2 keeps an action entry, here 5, current through the popup.
    auto* plain = add(new CTTPresetMenu2(CRect(0, 0, 200, 20), &listener, kMenuTag, kNameTag, montserrat()));
    fillPresets(plain);
    plain->setValue(5);
    press({10, 10}, kLButton);
    EXPECT_EQ(plain->getCurrent(), 5);
}

TEST_F(PresetMenuTest, TheMenuShowsAsAFramedBoxEvenWithoutAPresetName)
{
    auto* menu = add(new CTTPresetMenu(CRect(10, 0, 210, 20), &listener, kMenuTag, kNameTag, montserrat()));
    CRecordingContext context;
    menu->draw(&context);
    const auto rects = context.ofKind(CRecordingContext::kRect);
    ASSERT_FALSE(rects.empty());
    // The first rectangle drawn is the stroked outline of the whole view.
    EXPECT_EQ(rects.front().rect, menu->getViewSize());
    EXPECT_EQ(rects.front().style, kDrawStroked);
    // With no name the placeholder is drawn in its place.
    EXPECT_FALSE(context.ofKind(CRecordingContext::kBitmap).empty());
}

TEST_F(PresetMenuTest, ARightClickTypesANewPresetName)
{
    ScriptedPopup popup;
    auto* menu = add(new CTTPresetMenu(CRect(0, 0, 200, 20), &listener, kMenuTag, kNameTag, montserrat()));
    fillPresets(menu);
    menu->setValue(1);
    menu->setPresetName("Preset 2");
    // Each of these presses must open name entry without showing the popup.
    for (int32_t buttons : {int32_t(kRButton), kLButton | kApple}) {
        SCOPED_TRACE(buttons);
        listener.reports.clear();
        editor.gestures.clear();
        press({10, 10}, buttons);
        EXPECT_TRUE(popup.shown.empty());
        ASSERT_TRUE(menu->getNameText()->isEditing());
        type("Mine");
        key(VKEY_RETURN);
        EXPECT_EQ(menu->getNameText()->getText(), "Mine");
        // Return reports the name tag once with value 0 and leaves the selected entry at 1.
        EXPECT_EQ(listener.reports, (std::vector<Report>{{kNameTag, 0}}));
        EXPECT_EQ(editor.gestures, (std::vector<std::string>{"b519", "e519"}));
        EXPECT_EQ(menu->getCurrent(), 1);
    }
}

TEST_F(PresetMenuTest, RemovingTheMenuEndsANameEntry)
{
    auto* menu = add(new CTTPresetMenu(CRect(0, 0, 200, 20), &listener, kMenuTag, kNameTag, montserrat()));
    menu->setPresetName("Preset 2");
    press({10, 10}, kRButton);
    // Removing the menu with entry open still records the gesture pair but commits nothing, so no
    // report is made.
    frame->removeView(menu);
    EXPECT_EQ(editor.gestures, (std::vector<std::string>{"b519", "e519"}));
    EXPECT_TRUE(listener.reports.empty());
}

// A strip whose glyph i is (i % 4) + 1 columns wide.
CDIB* makeStrip()
{
    auto* strip = new CDIB(int64_t{kStripFontMaxGlyphs} * 7, 9, true);
    for (int g = 0; g < kStripFontMaxGlyphs; g++)
        for (int row = 0; row < 9; row++)
            for (int column = 0; column <= g % 4; column++)
                strip->pixels[row * strip->rowBytes + (g * 7 + column) * 4 + 2] = 255;
    return strip;
}

TEST_F(PresetMenuTest, ThePixelFontMenuOffersTheNameWithoutItsNumber)
{
    CDIB* strip = makeStrip();
    auto* menu = add(new CPresetMenu(CRect(0, 0, 200, 20), &listener, kMenuTag, strip, kNameTag, nullptr));
    menu->setPresetName("12 - Lead");
    press({10, 10}, kRButton);
    ASSERT_TRUE(menu->getNameText()->isEditing());
    // The leading "12 - " is left out of the text offered for editing, and Escape restores the
    // full name without a report, though it still records a gesture pair.
    EXPECT_EQ(menu->getNameText()->getEditText(), "Lead");
    key(VKEY_ESCAPE);
    EXPECT_EQ(menu->getNameText()->getText(), "12 - Lead");
    EXPECT_TRUE(listener.reports.empty());
    press({10, 10}, kRButton);
    type("Bass");
    key(VKEY_RETURN);
    EXPECT_EQ(listener.reports, (std::vector<Report>{{kNameTag, 0}}));
    EXPECT_EQ(editor.gestures, (std::vector<std::string>{"b519", "e519", "b519", "e519"}));
    strip->forget();
}

TEST(CEQTextFit, AWideUnitLosesItsBlankThenShrinksToK)
{
    auto sixEach = [](const std::string& text) { return int(text.size()) * 6; };
    struct Case {
        int width;
        const char* value;
        const char* unit;
        bool fits;
    } cases[] = {
        {48, "12.5", " kHz", true}, {45, "12.5", "kHz", true}, {36, "12.5", "k", true},
        {29, "12.5", "k", false},   {60, "-3.0", " dB", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const std::string text = std::string(c.value) == "-3.0" ? "-3.0 dB" : "12.5 kHz";
        // At six units a character, "12.5 kHz" is 48, "12.5kHz" is 42 and "12.5k" is 30. So width
        // 45 drops the blank, width 36 keeps only "k", and width 29 fits nothing while still
        // returning "k".
        const FittedValueAndUnit fitted = fitValueAndUnit(text, c.width, sixEach);
        EXPECT_EQ(fitted.value, c.value);
        EXPECT_EQ(fitted.unit, c.unit);
        EXPECT_EQ(fitted.fits, c.fits);
    }
    EXPECT_EQ(stripNumberPrefix("12 - Lead"), "Lead");
    // Only a leading number with its separator is removed; a trailing number is kept.
    EXPECT_EQ(stripNumberPrefix("Lead 2"), "Lead 2");
}

TEST_F(PresetMenuTest, TheValueFieldShowsTheUnitOnlyWhenBothFit)
{
    CDIB* strip = makeStrip();
    editor.texts[3] = "12.5 kHz";
    BitmapStripFont font;
    font.init(strip, 7, 9, 1);
    // Spaces take no width, so the two measurements below are exactly the widths of the shown
    // parts.
    font.spaceWidth = 0;
    const int value = pixelFontTextWidth(font, "12.5"), k = pixelFontTextWidth(font, "k");
    auto* field = add(new CEQText(CRect(0, 0, value + k, 20), &listener, 3, strip, &editor, 0, 0, 0));
    field->setValue(0);
    EXPECT_EQ(field->shownParts().value, "12.5");
    EXPECT_EQ(field->shownParts().unit, "k");
    // A field only as wide as the value drops the unit entirely.
    auto* narrow = add(new CEQText(CRect(0, 30, value, 50), &listener, 3, strip, &editor, 0, 0, 0));
    narrow->setValue(0);
    EXPECT_EQ(narrow->shownParts().unit, "");
    strip->forget();
}

TEST_F(PresetMenuTest, TheValueFieldResetsWithEitherModifier)
{
    CDIB* strip = makeStrip();
    for (int32_t modifier : {resetModifier, altModifier}) {
        auto* field = add(new CEQText(CRect(0, 0, 100, 20), &listener, 3, strip, &editor, 0, 0, 0));
        field->setDefaultValue(0.25f);
        field->setValue(0.8f);
        editor.gestures.clear();
        // Either modifier with a left press resets to the default, bracketed by one gesture pair
        // on tag 3.
        press({10, 10}, kLButton | modifier);
        EXPECT_FLOAT_EQ(field->getValue(), 0.25f);
        EXPECT_EQ(editor.gestures, (std::vector<std::string>{"b3", "e3"}));
        frame->removeView(field);
    }
    strip->forget();
}

}  // namespace
