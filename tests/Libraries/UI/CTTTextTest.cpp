/*
 * Tests for the value text field, run in the shared text-widget fixture. The fixture records the
 * listener's reports, the editor's gestures ("b7"/"e7"), typed texts and values, and the pointer's
 * shows and warps. The tests drive drags, wheel notches, reset clicks, text entry, disabling,
 * auto-sizing and building from the layout. Over and over they check that each interaction opens
 * and closes exactly one gesture, even when an alert, a second button, disabling, removal or
 * closing the frame cuts it short. They also check that a pointer hidden by a drag shows again.
 */
#include "Libraries/UI/Widgets/Text/CTTText.h"
#include "Platform/kit/AlertOverlay.h"

#include "TextWidgetFixtures.h"

namespace {

// This tag appears in the gesture records as "b7" and "e7".
constexpr int32_t kTag = 7;

class CTTTextTest : public TextWidgetTest {
protected:
    // The default rect spans y 890 to 910, so presses at y 900 hit the field. In the drag cases,
    // the 1 and 0.1 passed here show up as the change per 400 pixels: coarse and fine.
    CTTText* makeField(float snap = 0, int steps = 0, CRect rect = CRect(20, 890, 220, 910))
    {
        return add(new CTTText(rect, &listener, kTag, &editor, montserrat(), 1, 0.1, snap, kCenterText, 15, 0xff8bafc6,
                               false, 0xff4ca0df, steps, true));
    }
    // A drag from y 900 by pixels (up when positive) in 10-pixel moves.
    void drag(int32_t buttons, int pixels)
    {
        press({100, 900}, buttons);
        // The loop stops only when `moved` equals exactly -pixels. `pixels` must therefore be a
        // multiple of 10, or the drag never ends.
        const int step = pixels > 0 ? -10 : 10;
        for (int moved = 0; moved != -pixels; moved += step) move({100, 900.0 + moved + step}, buttons);
        release({100, 900.0 - pixels}, buttons);
    }
};

struct DragCase {
    const char* name;
    float snap;
    int steps;
    int32_t buttons;
    int pixels;
    float start, max, expected;
};

TEST_F(CTTTextTest, DragMovesByStepsPerFourHundredPixelsWithinTheRange)
{
    // In the coarse cases, 400 pixels move the value by 1; in the fine ones, by 0.1. Clamping
    // holds the value to 0 through max. With snapping, the value moves in whole steps, and the
    // thresholds are as listed.
    const DragCase cases[] = {
        {"coarse", 0, 0, kLButton, 400, 2, 10, 3},
        {"fine with Shift", 0, 0, kLButton | kShift, 400, 2, 10, 2.1f},
        {"fine with the right button", 0, 0, kRButton, 400, 2, 10, 2.1f},
        {"down", 0, 0, kLButton, -400, 2, 10, 1},
        {"clamped at the top", 0, 0, kLButton, 800, 2, 3, 3},
        {"clamped at the bottom", 0, 0, kLButton, -800, 1, 3, 0},
        {"snapped 100 px: no step", 1, 4, kLButton, 100, 0, 4, 0},
        {"snapped 110 px: one step", 1, 4, kLButton, 110, 0, 4, 1},
        {"snapped 250 px: two steps", 1, 4, kLButton, 250, 0, 4, 2},
        {"snapped fine 400 px: no step", 1, 4, kLButton | kShift, 400, 0, 4, 0},
        {"snapped fine 410 px: one step", 1, 4, kLButton | kShift, 410, 0, 4, 1},
        {"snapped stops at the last step", 1, 4, kLButton, 800, 3, 4, 4},
        {"snapped without steps (minimum is maximum)", 1, 0, kLButton, 250, 0, 0, 0},
    };
    // Each case builds a fresh field and clears the gestures, so value, range and records don't
    // carry over from one case to the next.
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        editor.gestures.clear();
        CTTText* field = makeField(c.snap, c.steps);
        field->setMax(c.max);
        field->setValue(c.start);
        drag(c.buttons, c.pixels);
        EXPECT_NEAR(field->getValue(), c.expected, 1e-4);
        EXPECT_EQ(editor.gestures, (std::vector<std::string>{"b7", "e7"}));
        EXPECT_FALSE(field->isDragging());
        frame->removeView(field);
    }
}

// A drag of small moves lands where one move of the whole distance would:
// the rounding of each move does not add up.
TEST_F(CTTTextTest, ADragOfManyMovesLandsOnWholeStepsFromItsStart)
{
    // The coarse change per 400 pixels is 0.05, and the fine one is 0.0005.
    CTTText* field = add(new CTTText(CRect(20, 890, 220, 910), &listener, kTag, &editor, montserrat(), 0.05, 0.0005, 0,
                                     kCenterText, 15, 0xff8bafc6, false, 0xff4ca0df, 0, true));
    const float start = 0.512345678f;
    field->setValue(start);
    press({100, 900}, kLButton);
    // Twenty one-pixel moves, from y 899 to 880.
    for (int y = 899; y >= 880; --y) move({100, double(y)}, kLButton);
    release({100, 880}, kLButton);
    // The expected value is start plus 20 × 0.05 / 400, worked in double and then made float. This
    // matches a single 20-pixel move, so rounding does not build up over the many moves.
    EXPECT_EQ(field->getValue(), float(double(start) + 20.0 * 0.05 / 400.0));
}

TEST_F(CTTTextTest, ADragHidesThePointerAndPutsItBackWhereItBegan)
{
    makeField();
    press({100, 900}, kLButton);
    // The pointer is moved while hidden, but the release still warps it back once, to the same
    // spot each time: (300, 200).
    pointer.x = 10;
    release({100, 850}, kLButton);
    EXPECT_EQ(pointer.shows, (std::vector<bool>{false, true}));
    ASSERT_EQ(pointer.warps.size(), 1u);
    EXPECT_EQ(pointer.warps[0], (std::pair<double, double>{300, 200}));
}

TEST_F(CTTTextTest, ADragLeavingTheFrameWarpsBackWithoutAJump)
{
    CTTText* field = makeField(0, 0, CRect(20, 10, 220, 30));
    field->setMax(10);
    field->setValue(2);
    press({100, 20}, kLButton);
    // Leaving the top of the frame warps the pointer back once and does not change the value.
    move({100, -5}, kLButton);
    EXPECT_EQ(pointer.warps.size(), 1u);
    EXPECT_FLOAT_EQ(field->getValue(), 2);
    release({100, -5}, kLButton);
}

// An alert raised during a drag takes the release: the drag ends there, its
// gesture closes and the pointer shows again.
TEST_F(CTTTextTest, ADragWhoseReleaseAnAlertTakesEndsAtTheAlert)
{
    CTTText* field = makeField();
    press({100, 900}, kLButton);
    move({100, 890}, kLButton);
    ASSERT_TRUE(field->isDragging());
    // The alert takes the pending release, so the drag ends here with its gesture closed.
    showAlertInFrame(frame, "Alert", "raised during the drag");
    EXPECT_FALSE(field->isDragging());
    EXPECT_EQ(editor.gestures, (std::vector<std::string>{"b7", "e7"}));
    EXPECT_EQ(pointer.shows, (std::vector<bool>{false, true}));
    // The later release finds no drag and opens no gesture.
    release({100, 890}, kLButton);
    EXPECT_EQ(editor.gestures.size(), 2u);
}

// A right press during a left drag: the frame ends the drag before the new
// press begins (each gesture ends), and a field that is still pressed again
// while it drags goes on in its one gesture.
TEST_F(CTTTextTest, ASecondButtonDuringADragLeavesNoGestureOpen)
{
    CTTText* field = makeField();
    press({100, 900}, kLButton);
    move({100, 890}, kLButton);
    // The frame ends the left drag before the right press begins, so the right press opens a
    // gesture of its own.
    press({100, 890}, kRButton);
    release({100, 890}, kLButton);
    release({100, 890}, kRButton);
    EXPECT_FALSE(field->isDragging());
    EXPECT_EQ(editor.gestures, (std::vector<std::string>{"b7", "e7", "b7", "e7"}));
    EXPECT_EQ(pointer.shows, (std::vector<bool>{false, true, false, true}));

    editor.gestures.clear();
    CPoint at(100, 900);
    // Calling the field directly skips the frame. A second press while still dragging goes on
    // within the one gesture.
    field->onMouseDown(at, kLButton);
    field->onMouseDown(at, kRButton);
    field->onMouseUp(at, kLButton);
    EXPECT_FALSE(field->isDragging());
    EXPECT_EQ(editor.gestures, (std::vector<std::string>{"b7", "e7"}));
}

// A field disabled under a held press ends its drag there: the gesture
// closes, the pointer shows again and later moves change nothing. A release
// ends a drag also when it finds the field disabled.
TEST_F(CTTTextTest, AFieldDisabledDuringADragEndsTheDrag)
{
    CTTText* field = makeField();
    field->setMax(10);
    field->setValue(2);
    press({100, 900}, kLButton);
    move({100, 890}, kLButton);
    const float dragged = field->getValue();
    // Disabling under a held press ends the drag at once, closes the gesture and shows the
    // pointer.
    field->setDisabled(true);
    EXPECT_FALSE(field->isDragging());
    EXPECT_EQ(editor.gestures, (std::vector<std::string>{"b7", "e7"}));
    EXPECT_EQ(pointer.shows, (std::vector<bool>{false, true}));
    move({100, 500}, kLButton);
    EXPECT_FLOAT_EQ(field->getValue(), dragged);
    release({100, 500}, kLButton);
    EXPECT_EQ(editor.gestures.size(), 2u);
}

TEST(CTTTextTexts, SplitsValueAndUnitAndOffersTheValueForTyping)
{
    struct Case {
        const char* text;
        const char* value;
        const char* unit;
        const char* editable;
    } cases[] = {
        {"440.00 Hz", "440.00", " Hz", "440.00"}, {"1:1.5000", "1:1.5000", "", "1.5000"},
        {"-3.0 dB", "-3.0", " dB", "-3.0"},       {"Off", "Off", "", ""},
        {"+1,5 ct", "+1,5", " ct", "+1,5"},       {"", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // When the second argument is false the text is not split at all. When the third is true
        // the unit is dropped, as the checks below show.
        const ValueAndUnit parts = splitValueAndUnit(c.text, true, false);
        EXPECT_EQ(parts.value, c.value);
        EXPECT_EQ(parts.unit, c.unit);
        EXPECT_EQ(editableValueText(c.text, true), c.editable);
        EXPECT_EQ(editableValueText(c.text, false), c.text);
    }
    EXPECT_EQ(splitValueAndUnit("440.00 Hz", true, true).unit, "");
    EXPECT_EQ(splitValueAndUnit("440.00 Hz", false, false).value, "440.00 Hz");
}

TEST_F(CTTTextTest, ResetClicksToggleBetweenDefaultAndTheEarlierValue)
{
    auto* field = add(new CTTText(CRect(20, 890, 220, 910), &listener, kTag, &editor, montserrat(), 1, 0.1, 0,
                                  kCenterText, 15, 0xff8bafc6, true, 0xff4ca0df, 0, true));
    field->setMax(10);
    field->setDefaultValue(1);
    // The editor's value 3 is what the second reset click returns to.
    editor.values[kTag] = 3;
    field->setValue(3);
    // A Control-click sets the default 1, and a second one goes back to 3. Each click is its own
    // gesture and its own report.
    press({100, 900}, kLButton | kControl);
    EXPECT_FLOAT_EQ(field->getValue(), 1);
    press({100, 900}, kLButton | kControl);
    EXPECT_FLOAT_EQ(field->getValue(), 3);
    EXPECT_EQ(listener.reports, (std::vector<Report>{{kTag, 1}, {kTag, 3}}));
    EXPECT_EQ(editor.gestures, (std::vector<std::string>{"b7", "e7", "b7", "e7"}));

    // With Shift added, the click switches the field to its alternate display instead and leaves
    // the value alone.
    press({100, 900}, kLButton | kControl | kShift);
    EXPECT_TRUE(field->getAlternateDisplay());
    EXPECT_EQ(field->getText(), "alt 3.00 Hz");
    EXPECT_FLOAT_EQ(field->getValue(), 3);
}

TEST_F(CTTTextTest, EveryEndOfATextEntryClosesItsOneGesture)
{
    enum End { kReturn, kEnter, kTab, kEscape, kClickElsewhere, kWindowFocusLost, kRemoved, kEditorClosed };
    struct Case {
        const char* name;
        End end;
        bool applied;
    } cases[] = {
        {"Return", kReturn, true},
        {"Enter", kEnter, true},
        {"Tab", kTab, true},
        {"Escape", kEscape, false},
        {"click elsewhere", kClickElsewhere, true},
        {"window focus lost", kWindowFocusLost, true},
        {"view removed", kRemoved, false},
        {"editor closed", kEditorClosed, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The editor-closed case deletes the frame, so the next case needs a new one.
        if (!frame) frame = new CFrame(CRect(0, 0, 400, 2000), nullptr, &editor);
        editor.gestures.clear();
        editor.typed.clear();
        editor.values[kTag] = 440;
        CTTText* field = makeField();
        // remember keeps the field alive through removal or deletion of the frame, so it can still
        // be checked. The forget at the end of the loop balances it.
        field->remember();
        field->setValue(440);
        ASSERT_EQ(press({100, 900}, kLButton | kDoubleClick), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
        ASSERT_TRUE(field->isEditing());
        // The text offered for typing leaves out the " Hz" unit.
        EXPECT_EQ(field->getEditText(), "440.00");
        type("1.5");
        switch (c.end) {
            case kReturn: key(VKEY_RETURN); break;
            case kEnter: key(VKEY_ENTER); break;
            case kTab: key(VKEY_TAB); break;
            case kEscape: key(VKEY_ESCAPE); break;
            case kClickElsewhere: press({300, 100}, kLButton); break;
            case kWindowFocusLost: frame->onFocusLost(); break;
            case kRemoved:
                // The view is removed without being released, so the field is still there for the
                // checks that follow.
                frame->removeView(field, false);
                field->forget();
                break;
            case kEditorClosed:
                delete frame;
                frame = nullptr;
                break;
        }
        EXPECT_FALSE(field->isEditing());
        EXPECT_FALSE(field->isTextEntryOpen());
        EXPECT_EQ(editor.gestures, (std::vector<std::string>{"b7", "e7"}));
        if (c.applied) {
            // An applied entry passes the typed "1.5" to the editor once. The field then shows the
            // value and text the editor gives back, not the typed string.
            EXPECT_EQ(editor.typed, (std::vector<std::pair<int, std::string>>{{kTag, "1.5"}}));
            EXPECT_FLOAT_EQ(field->getValue(), editor.parsedValue);
            EXPECT_EQ(field->getText(), "0.75 Hz");
        } else {
            EXPECT_TRUE(editor.typed.empty());
            EXPECT_FLOAT_EQ(field->getValue(), 440);
            EXPECT_EQ(field->getText(), "440.00 Hz");
        }
        if (frame && field->isAttached()) frame->removeView(field);
        field->forget();
    }
}

TEST_F(CTTTextTest, ReturnOnTheUnchangedTextAppliesNothing)
{
    editor.values[kTag] = 440;
    CTTText* field = makeField();
    field->setValue(440);
    // A single click first opens and closes a gesture of its own before the double click.
    press({100, 900}, kLButton);
    release({100, 900}, kLButton);
    press({100, 900}, kLButton | kDoubleClick);
    ASSERT_TRUE(field->isEditing());
    // Return on text nobody changed applies nothing, yet the entry still closes its gesture.
    key(VKEY_RETURN);
    EXPECT_TRUE(editor.typed.empty());
    EXPECT_EQ(field->getText(), "440.00 Hz");
    EXPECT_EQ(editor.gestures, (std::vector<std::string>{"b7", "e7", "b7", "e7"}));
}

TEST_F(CTTTextTest, TypedTextReachesTheEditorWithTheDisplayForm)
{
    editor.values[kTag] = 440;
    CTTText* field = makeField();
    // The editor must be told, with each entry, whether the field was in alternate display when it
    // was typed.
    for (bool alternate : {false, true}) {
        field->setAlternateDisplay(alternate);
        press({100, 900}, kLButton | kDoubleClick);
        ASSERT_TRUE(field->isEditing());
        type("2");
        key(VKEY_RETURN);
    }
    EXPECT_EQ(editor.typedAlternate, (std::vector<bool>{false, true}));
}

TEST_F(CTTTextTest, OfferedTextIsCutIntoTheKitBufferOnACharacterBoundary)
{
    // 254 ones, then a two-byte character, then more text.
    editor.editTexts[kTag] = std::string(254, '1') + "\xc3\xa9" + "tail";
    CTTText* field = makeField();
    // The unit is not split off, so the whole text is offered for typing.
    field->setSplitUnit(false);
    press({100, 900}, kLButton | kDoubleClick);
    // Only the 254 ones are offered: the two-byte character and all after it are left out rather
    // than cut in half.
    EXPECT_EQ(field->getEditText(), std::string(254, '1'));
    key(VKEY_ESCAPE);
}

TEST_F(CTTTextTest, WithoutAnEditorTheTypedTextGoesToTheListener)
{
    // With no editor, a committed entry is reported to the listener, and an escaped one is not.
    auto* field = add(new CTTText(CRect(20, 890, 220, 910), &listener, kTag, nullptr, montserrat(), 1, 0.1, 0,
                                  kCenterText, 15, 0xff8bafc6, false, 0xff4ca0df, 0, true));
    field->setSplitUnit(false);
    field->setText("name");
    press({100, 900}, kLButton | kDoubleClick);
    type("x");
    key(VKEY_ESCAPE);
    EXPECT_EQ(field->getText(), "name");
    EXPECT_TRUE(listener.reports.empty());
    press({100, 900}, kLButton | kDoubleClick);
    type("new");
    key(VKEY_RETURN);
    EXPECT_EQ(field->getText(), "new");
    EXPECT_EQ(listener.reports.size(), 1u);
}

TEST_F(CTTTextTest, WheelStepsStayInTheRange)
{
    CTTText* field = makeField(1, 4);
    field->setMax(4);
    // A large wheel increment would pass the maximum, but the value stops at 4.
    field->setWheelInc(100);
    field->setValue(3);
    frame->onWheel({100, 900}, kMouseWheelAxisY, 1, 0);
    EXPECT_FLOAT_EQ(field->getValue(), 4);
    frame->onWheel({100, 900}, kMouseWheelAxisY, 1, 0);
    EXPECT_FLOAT_EQ(field->getValue(), 4);
    // This closes the wheel's gesture before the field is removed.
    field->finishWheelGesture();
    frame->removeView(field);
}

// One notch moves a stepped value by one step at every wheel sensitivity
// ("Broad", "Med", "Fine"), with the fine modifier too; notches that moved
// nothing never add up to a jump.
TEST_F(CTTTextTest, ANotchMovesASteppedValueOneStep)
{
    for (float sensitivity : {4.0f, 1.0f, 0.1f}) {
        for (int steps : {4, 150, 299}) {
            SCOPED_TRACE(testing::Message() << "sensitivity " << sensitivity << ", " << steps << " steps");
            CTTText* field = makeField(1, steps);
            field->setMax(float(steps));
            field->setWheelInc(sensitivity);
            field->setValue(2);
            const struct {
                float distance;
                int32_t buttons;
                float expected;
            } notches[] = {{1, 0, 3}, {1, 0, 4}, {-1, 0, 3}, {1, fineModifier, 4}, {-1, fineModifier, 3}};
            for (const auto& notch : notches) {
                frame->onWheel({100, 900}, kMouseWheelAxisY, notch.distance, notch.buttons);
                EXPECT_FLOAT_EQ(field->getValue(), notch.expected);
            }
            field->finishWheelGesture();
            frame->removeView(field);
        }
    }
}

TEST_F(CTTTextTest, ADisabledFieldIgnoresTheMouseAndDrawsInItsDisabledColour)
{
    CTTText* field = makeField();
    field->setMIDILearn(true);
    // MIDI learn shows its own colour until the field is disabled. From then on the disabled
    // colour covers both value and unit.
    EXPECT_EQ(field->shownValueColour(), midiLearnColour);
    field->setDisabled(true);
    // A disabled field takes the double click in full but opens no edit and no gesture.
    EXPECT_EQ(press({100, 900}, kLButton | kDoubleClick), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(field->shownValueColour(), CTTText::kDefaultDisabledColour);
    EXPECT_EQ(field->shownUnitColour(), CTTText::kDefaultDisabledColour);
    EXPECT_TRUE(editor.gestures.empty());
}

TEST_F(CTTTextTest, AutoSizeLeavesClicksBesideTheTextToOthers)
{
    CTTText* field = makeField();
    auto* right = add(new CTTText(CRect(20, 800, 220, 820), &listener, 8, &editor, montserrat(), 1, 0.1, 0, kRightText,
                                  15, 0xff8bafc6, false, 0xff4ca0df, 0, true));
    field->setAutoSize(true);
    right->setAutoSize(true);
    // With auto-size, the centred text is narrower than the field, so a click at x = 22, near its
    // left edge, is left for other views.
    CPoint beside{22, 900};
    EXPECT_EQ(field->onMouseDown(beside, kLButton), kMouseEventNotHandled);
    // The right-aligned field keeps its right edge at 220 and pulls its left edge in.
    EXPECT_EQ(right->getMouseableArea().right, 220);
    EXPECT_LT(right->getMouseableArea().left, 220);
}

}  // namespace

namespace {

TEST_F(CTTTextTest, TheLayoutMakesValueFieldsByTypeName)
{
    char aligntype[] = "aligntype", one[] = "1";
    // Attributes come as name/value pairs ending in a null. Here aligntype "1" gives right
    // alignment.
    char* attributes[] = {aligntype, one, nullptr};
    // The editor's 4 steps give the field 4 steps and a snap step of 1 / 4 = 0.25.
    editor.steps = 4;
    CView* view = make("ctttext", kTag, attributes);
    auto* field = dynamic_cast<CTTText*>(view);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getNumSteps(), 4);
    EXPECT_FLOAT_EQ(field->getSnapStep(), 0.25f);
    EXPECT_EQ(field->getAlignment(), kRightText);
    EXPECT_EQ(field->getFontSize(), largeFontSize);
    view->forget();

    char* none[] = {nullptr};
    // A field built as "CTTTextMini" hides its unit and has no steps.
    view = make("CTTTextMini", kTag, none);
    field = dynamic_cast<CTTText*>(view);
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->getHideUnit());
    EXPECT_EQ(field->getNumSteps(), 0);
    view->forget();

    // An unknown type name builds nothing.
    EXPECT_EQ(make("NoSuchWidget", kTag, none), nullptr);
}

}  // namespace
