/*
 * Drives the kit's controls inside the headless frame that ControlFixture builds: text edits,
 * option menus, buttons, sliders, knobs and displays. Each test feeds the frame synthetic presses,
 * moves, wheel turns and key codes. It then checks three things: the control's value, the (tag,
 * value) reports the LoggingListener gathered, and the begin/end entries the LoggingEditor logged
 * for each edit gesture. Drawing is checked by handing a control a CRecordingContext and comparing
 * the bitmap offsets or texts it recorded. add() puts a view into the frame and returns it with
 * its own type so the test can keep calling it.
 */
#include "KitFixtures.h"

#include "Platform/kit/CButtons.h"
#include "Platform/kit/CFrame.h"
#include "Platform/kit/CKnob.h"
#include "Platform/kit/COptionMenu.h"
#include "Platform/kit/CParamDisplay.h"
#include "Platform/kit/CRecordingContext.h"
#include "Platform/kit/HeadlessFrameBackend.h"
#include "Platform/kit/CSlider.h"
#include "Platform/kit/CTextEdit.h"
#include "Platform/kit/ControlStyles.h"

#include <gtest/gtest.h>

namespace {

TEST_F(ControlFixture, TextEditTypesAtTheCaretAndReplacesTheSelection)
{
    // Tag 4, starting text "abc"; the press inside the edit starts editing.
    auto* edit = add(new CTextEdit({0, 0, 100, 20}, &listener, 4, "abc"));
    press({5, 5});
    ASSERT_TRUE(edit->isEditing());
    EXPECT_EQ(edit->getSelectionStart(), 0u);  // everything selected at the start
    EXPECT_EQ(edit->getSelectionEnd(), 3u);
    for (int32_t c : {'x', 'y'}) {
        VstKeyCode key = character(c);
        frame->onKeyDown(key);
    }
    // Trace: typing x and y over the full selection gives "xy" with the caret at 2; Left moves it
    // to 1; Backspace removes x, leaving "y" with the caret at 0; Home keeps it at 0; Shift+Right
    // selects "y"; typing z replaces the selection, giving "z".
    for (VstKeyCode key : {virtualKey(VKEY_LEFT), virtualKey(VKEY_BACK), virtualKey(VKEY_HOME),
                           virtualKey(VKEY_RIGHT, MODIFIER_SHIFT), character('z')})
        frame->onKeyDown(key);
    EXPECT_EQ(edit->getEditText(), "z");
    EXPECT_EQ(edit->getText(), "abc");  // unchanged until confirmed
    // Typing alone reports nothing; the listener hears only when the edit is confirmed.
    EXPECT_TRUE(listener.reports.empty());
}

TEST_F(ControlFixture, TextEditTakesControlKeysAsCommands)
{
    auto* edit = add(new CTextEdit({0, 0, 100, 20}, &listener, 4, "abc"));
    press({5, 5});
    // End first drops the initial full selection, so the full selection checked next can only come
    // from Ctrl+A.
    for (VstKeyCode key : {virtualKey(VKEY_END), VstKeyCode{'a', 0, MODIFIER_CONTROL}}) frame->onKeyDown(key);
    EXPECT_EQ(edit->getSelectionStart(), 0u);  // Ctrl+A selected all
    EXPECT_EQ(edit->getSelectionEnd(), 3u);
    VstKeyCode other{'q', 0, MODIFIER_CONTROL};
    EXPECT_EQ(frame->onKeyDown(other), -1);  // not typed, left to the host
    VstKeyCode z = character('z');
    // z replaces all of "abc", which also shows that Ctrl+Q typed nothing.
    frame->onKeyDown(z);
    EXPECT_EQ(edit->getEditText(), "z");
}

TEST_F(ControlFixture, TextEditConfirmsOnReturnEnterTabAndCancelsOnEscape)
{
    // One ending key, the text expected afterwards, and the number of reports it should cause.
    struct Case {
        unsigned char key;
        const char* kept;
        size_t reports;
    };
    // Return, Enter and Tab keep the typed "q" and report once; Escape restores "old" and reports
    // nothing.
    for (Case c :
         {Case{VKEY_RETURN, "q", 1}, Case{VKEY_ENTER, "q", 1}, Case{VKEY_TAB, "q", 1}, Case{VKEY_ESCAPE, "old", 0}}) {
        listener.reports.clear();
        // Each case gets a fresh edit at the same place; the press selects all of "old", so typing
        // q replaces it.
        auto* edit = add(new CTextEdit({0, 0, 100, 20}, &listener, 4, "old"));
        press({5, 5});
        VstKeyCode q = character('q');
        frame->onKeyDown(q);
        VstKeyCode end = virtualKey(c.key);
        // Every one of these keys is consumed by the edit (1), not left to the host.
        EXPECT_EQ(frame->onKeyDown(end), 1);
        EXPECT_EQ(edit->getText(), c.kept) << int(c.key);
        EXPECT_FALSE(edit->isEditing());
        EXPECT_EQ(listener.reports.size(), c.reports);
        EXPECT_EQ(frame->getFocusView(), nullptr);
        // Removed so that the next case's press reaches only the new edit.
        frame->removeView(edit);
    }
}

TEST_F(ControlFixture, TextEditClickingElsewhereConfirms)
{
    auto* edit = add(new CTextEdit({0, 0, 100, 20}, &listener, 4, ""));
    press({5, 5});
    VstKeyCode k = character('k');
    frame->onKeyDown(k);
    // The point (200, 200) lies outside the edit, so the press there commits "k" with one report.
    press({200, 200});
    EXPECT_EQ(edit->getText(), "k");
    EXPECT_EQ(listener.reports.size(), 1u);
}

TEST_F(ControlFixture, TextEditHoldsAtMost255BytesAndNeverSplitsACharacter)
{
    // 254 bytes plus the two-byte character would make 256, over the 255-byte limit, so the
    // constructor drops the whole character instead of keeping half of it.
    std::string long_(254, 'a');
    auto* edit = add(new CTextEdit({0, 0, 100, 20}, &listener, 4, (long_ + "\xc3\xa9").c_str()));
    EXPECT_EQ(edit->getText(), long_);  // the two-byte letter does not fit whole
    press({5, 5});
    VstKeyCode end = virtualKey(VKEY_END);
    frame->onKeyDown(end);
    VstKeyCode e = character(0xe9);
    // 254 + 2 = 256 bytes, so nothing is inserted.
    frame->onKeyDown(e);  // two bytes: refused
    VstKeyCode b = character('b');
    // The first b brings the text to 255 bytes.
    frame->onKeyDown(b);
    frame->onKeyDown(b);  // the 256th byte: refused
    EXPECT_EQ(edit->getEditText(), long_ + "b");
    VstKeyCode back = virtualKey(VKEY_BACK);
    // Backspace removes b (254 bytes left); the two-byte character is refused again, since it
    // would make 256.
    frame->onKeyDown(back);
    frame->onKeyDown(e);
    EXPECT_EQ(edit->getEditText(), long_);
    // Two more Backspaces leave 252 bytes, so the character fits (254) and the next Backspace
    // removes both of its bytes together.
    frame->onKeyDown(back);
    frame->onKeyDown(back);
    frame->onKeyDown(e);  // now room for both bytes; Backspace removes whole characters
    EXPECT_EQ(edit->getEditText(), std::string(252, 'a') + "\xc3\xa9");
    frame->onKeyDown(back);
    EXPECT_EQ(edit->getEditText(), std::string(252, 'a'));
}

TEST_F(ControlFixture, OptionMenuChoosesLaterThroughTheListener)
{
    auto* menu = add(new COptionMenu({0, 0, 100, 20}, &listener, 9));
    // Tag 10 and no listener; its choices must reach the listener through the parent menu.
    auto* sub = new COptionMenu({}, nullptr, 10);
    sub->addEntry("deep 0");
    sub->addEntry("deep 1");
    menu->addEntry("Title", -1, COptionMenu::kMenuTitle);
    menu->addEntry("one");
    menu->addSeparator();
    menu->addEntry(sub, "More");
    // From here on the test reaches the sub-menu only through menu->getSubMenu(4).
    sub->forget();
    // Inserting at index 1 shifts the later entries: 0 Title, 1 zero, 2 one, 3 separator, 4 More,
    // which gives the 5 entries and the indexes used below.
    menu->addEntry("zero", 1);
    menu->checkEntry(2, true);
    EXPECT_EQ(menu->getNbEntries(), 5);
    EXPECT_TRUE(menu->isCheckEntry(2));
    EXPECT_TRUE(menu->getEntry(3)->flags & COptionMenu::kMenuSeparator);
    EXPECT_EQ(menu->getCurrent(), -1);

    // The press only opens the menu; the choice is made later by choose().
    press({5, 5});
    EXPECT_TRUE(menu->isOpen());
    EXPECT_TRUE(listener.reports.empty());  // nothing chosen yet

    // Titles, separators, sub-menu headers and indexes outside are not chosen.
    for (int32_t index : {0, 3, 4, 5, -1}) EXPECT_FALSE(menu->choose(index)) << index;
    EXPECT_TRUE(menu->choose(1));
    EXPECT_FALSE(menu->isOpen());
    EXPECT_EQ(menu->getCurrent(), 1);
    EXPECT_STREQ(menu->getCurrentText(), "zero");
    ASSERT_EQ(listener.reports.size(), 1u);
    EXPECT_EQ(listener.reports[0].tag, 9);
    // The value reported is the chosen index, 1.
    EXPECT_EQ(listener.reports[0].value, 1.0f);

    // A choice in a sub-menu reaches this menu's listener as the sub-menu:
    // its tag, the entry's index as the value. Both menus keep the choice.
    menu->popup();
    // Entry 4 is the "More" sub-menu; this chooses its "deep 1".
    EXPECT_TRUE(menu->choose(menu->getSubMenu(4), 1));
    for (COptionMenu* asked : {menu, menu->getSubMenu(4)}) {
        int32_t index = -1;
        EXPECT_EQ(asked->getLastItemMenu(index), menu->getSubMenu(4));
        EXPECT_EQ(index, 1);
    }
    EXPECT_EQ(menu->getSubMenu(4)->getCurrent(), 1);
    EXPECT_EQ(menu->getCurrent(), 1);  // the menu's own entry stays
    ASSERT_EQ(listener.reports.size(), 2u);
    EXPECT_EQ(listener.reports[1].tag, 10);
    EXPECT_EQ(listener.reports[1].value, 1.0f);

    COptionMenu stranger({}, nullptr, 0);
    stranger.addEntry("x");
    // A menu that is not one of this menu's sub-menus is refused.
    EXPECT_FALSE(menu->choose(&stranger, 0));
}

// A listener may rebuild the menu while it hears of a choice in a sub-menu:
// the sub-menu it was given lives until it returns.
TEST_F(ControlFixture, OptionMenuSubMenuOutlivesARebuildDuringItsReport)
{
    // A listener that clears the whole menu, sub-menu entry included, before it reads the control
    // it was given.
    struct Rebuilding : CControlListener {
        COptionMenu* menu = nullptr;
        std::vector<std::string> heard;
        void valueChanged(CControl* control) override
        {
            menu->removeAllEntry();
            auto* chosen = static_cast<COptionMenu*>(control);
            // Reading the tag and text after removeAllEntry shows that the sub-menu is still alive
            // and still holds its choice.
            heard.push_back(std::to_string(chosen->getTag()) + " " + chosen->getCurrentText());
        }
    } rebuilding;
    auto* menu = add(new COptionMenu({0, 0, 100, 20}, &rebuilding, 9));
    rebuilding.menu = menu;
    auto* sub = new COptionMenu({}, nullptr, 11);
    sub->addEntry("only");
    menu->addEntry(sub, "More");
    sub->forget();
    menu->popup();
    ASSERT_TRUE(menu->choose(sub, 0));
    EXPECT_EQ(rebuilding.heard, std::vector<std::string>{"11 only"});
    EXPECT_EQ(menu->getNbEntries(), 0);
}

TEST_F(ControlFixture, OptionMenuCurrentIndexStaysInsideItsEntries)
{
    COptionMenu menu({}, nullptr, 0);
    menu.addEntry("a");
    menu.addEntry("b");
    menu.setValue(1);
    EXPECT_EQ(menu.getCurrent(), 1);
    // 7 is past the two entries, so the current index becomes -1.
    menu.setValue(7);
    EXPECT_EQ(menu.getCurrent(), -1);
    menu.setCurrent(1);
    // Removing the current entry clears the current index.
    menu.removeEntry(1);
    EXPECT_EQ(menu.getCurrent(), -1);
    menu.removeAllEntry();
    // An empty menu refuses to open.
    EXPECT_FALSE(menu.popup());
}

// The check style ticks the current entry; a menu that marks its entries
// itself shows only its marks.
TEST_F(ControlFixture, OptionMenuCheckMarksFollowTheStyle)
{
    struct Case {
        int32_t style;
        std::vector<bool> shown;  // a, b, c with b current and c marked
    } cases[] = {
        {0, {false, false, true}},
        {COptionMenu::kCheckStyle, {false, true, true}},
        {COptionMenu::kCheckStyle | COptionMenu::kMarksOwnEntries, {false, false, true}},
    };
    for (const Case& c : cases) {
        COptionMenu menu({}, nullptr, 0, nullptr, nullptr, c.style);
        for (const char* title : {"a", "b", "c"}) menu.addEntry(title);
        menu.setValue(1);
        menu.checkEntry(2, true);
        // Entry 1 is current and entry 2 is marked; only the check style adds a tick to the
        // current entry, and kMarksOwnEntries takes that tick away again.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(menu.showsCheckMark(i), c.shown[size_t(i)]) << c.style << " " << i;
        // Index 3 is past the three entries and never shows a mark.
        EXPECT_FALSE(menu.showsCheckMark(3));
    }
}

// The press is reported at the release, when it is known to be a click.
TEST_F(ControlFixture, KickButtonIsOnWhilePressedInsideAndReportsInOneEdit)
{
    auto* kick = add(new CKickButton({10, 10, 30, 30}, &listener, 3, nullptr));
    CPoint p{15, 15};
    frame->onMouseDown(p, kLButton);
    CPoint out{100, 100};
    // Leaving the button while it is held turns it off and reports nothing.
    frame->onMouseMoved(out, kLButton);
    EXPECT_EQ(kick->getValue(), 0);
    EXPECT_TRUE(listener.reports.empty());
    CPoint back{20, 20};
    frame->onMouseMoved(back, kLButton);
    frame->onMouseUp(back, kLButton);
    std::vector<float> values;
    for (auto r : listener.reports) values.push_back(r.value);
    // At the release inside, the press is reported as 1 then 0, both inside one begin/end pair,
    // and the button ends off.
    EXPECT_EQ(values, (std::vector<float>{1, 0}));
    EXPECT_EQ(editor.entries(), (std::vector<std::string>{"b3", "e3"}));
    EXPECT_EQ(kick->getValue(), 0);
}

TEST_F(ControlFixture, OnOffAndMovieButtonsToggleOnEachPress)
{
    // Tag 1 toggles; tag 2 sits to its right at x 30..50.
    add(new COnOffButton({0, 0, 20, 20}, &listener, 1, nullptr));
    add(new CMovieButton({30, 0, 50, 20}, &listener, 2, nullptr));
    // Two presses on the on/off button report 1 then 0; the third press reaches the movie button.
    for (CPoint p : {CPoint{5, 5}, CPoint{5, 5}, CPoint{35, 5}}) press(p);
    ASSERT_EQ(listener.reports.size(), 3u);
    EXPECT_EQ(listener.reports[0].value, 1);
    EXPECT_EQ(listener.reports[1].value, 0);
    EXPECT_EQ(listener.reports[2].tag, 2);
}

TEST_F(ControlFixture, StripButtonsDrawTheImageOfTheirState)
{
    // A 40-pixel strip holds two 20-pixel images: off at y 0, on at y 20.
    auto* strip = new TestBitmap(20, 40);
    auto* kick = add(new CKickButton({0, 0, 20, 20}, &listener, 1, strip));
    strip->forget();
    CRecordingContext context;
    kick->draw(&context);
    kick->setValue(1);
    kick->draw(&context);
    auto bitmaps = context.ofKind(CRecordingContext::kBitmap);
    ASSERT_EQ(bitmaps.size(), 2u);
    EXPECT_EQ(bitmaps[0].bitmapOffset, (CPoint{0, 0}));
    EXPECT_EQ(bitmaps[1].bitmapOffset, (CPoint{0, 20}));
}

TEST_F(ControlFixture, SliderFollowsThePointerAlongItsTravel)
{
    // Horizontal, 108 wide with an 8 pixel plain handle: 100 pixels of travel.
    auto* slider = add(new CHorizontalSlider({0, 0, 108, 10}, &listener, 5, 0, 0, nullptr, nullptr));
    // With the 8-pixel handle centred on the pointer, x 54 puts the handle's left edge at 50 of
    // the 100 pixels of travel: value 0.5.
    CPoint p{54, 5};
    frame->onMouseDown(p, kLButton);
    EXPECT_FLOAT_EQ(slider->getValue(), 0.5f);
    // Far past the end the value stops at 1.0, and the handle rests at the last 8 pixels
    // (100..108).
    CPoint q{200, 5};
    frame->onMouseMoved(q, kLButton);
    EXPECT_FLOAT_EQ(slider->getValue(), 1.0f);
    frame->onMouseUp(q, kLButton);
    EXPECT_EQ(slider->getHandleRect(), (CRect{100, 0, 108, 10}));

    // Vertical sliders have their minimum at the bottom.
    auto* vertical = add(new CVerticalSlider({200, 0, 210, 108}, &listener, 6, 0, 0, nullptr, nullptr));
    // y 4 is half a handle below the top, the end of the travel, so the value is 1.0.
    CPoint top{205, 4};
    frame->onMouseDown(top, kLButton);
    frame->onMouseUp(top, kLButton);
    EXPECT_FLOAT_EQ(vertical->getValue(), 1.0f);
    // Each press-and-release is one gesture with its own begin/end pair.
    EXPECT_EQ(editor.entries(), (std::vector<std::string>{"b5", "e5", "b6", "e6"}));
}

TEST_F(ControlFixture, SliderWheelStepsByTheIncrementInsideTheRange)
{
    auto* slider = add(new CHorizontalSlider({0, 0, 108, 10}, &listener, 5, 0, 0, nullptr, nullptr));
    slider->setValue(0.95f);
    // Turning up from 0.95 stops at the top of the range, 1.0.
    EXPECT_TRUE(frame->onWheel({5, 5}, kMouseWheelAxisY, 1, 0));
    EXPECT_FLOAT_EQ(slider->getValue(), 1.0f);
    // With Shift the step is finer: 1.0 goes down to 0.99.
    EXPECT_TRUE(frame->onWheel({5, 5}, kMouseWheelAxisY, -1, kShift));
    EXPECT_FLOAT_EQ(slider->getValue(), 0.99f);
    frame->removeView(slider);  // waits for the gesture and sends its end
    // Both wheel turns fall into a single gesture, whose end comes with the removal.
    EXPECT_EQ(editor.entries(), (std::vector<std::string>{"b5", "e5"}));
}

TEST_F(ControlFixture, KnobInLinearModeTurnsWithVerticalDrags)
{
    editor.setKnobMode(kLinearMode);
    auto* knob = add(new CKnob({0, 0, 40, 40}, &listener, 8, nullptr, nullptr));
    CPoint p{20, 20};
    frame->onMouseDown(p, kLButton);
    // Dragging up by a quarter of kLinearRange turns the knob by a quarter.
    CPoint up{20, 20 - CKnob::kLinearRange / 4};
    frame->onMouseMoved(up, kLButton);
    EXPECT_FLOAT_EQ(knob->getValue(), 0.25f);
    CPoint fine{20, 20 - 100};
    // With Shift held, the pointer at 100 pixels above the press gives only 0.05.
    frame->onMouseMoved(fine, kLButton | kShift);
    EXPECT_FLOAT_EQ(knob->getValue(), 0.05f);
    frame->onMouseUp(fine, 0);
    editor.setKnobMode(kCircularMode);
}

TEST_F(ControlFixture, KnobInCircularModeFollowsTheAngle)
{
    CKnob knob({0, 0, 40, 40}, nullptr, 0, nullptr, nullptr);
    // The values fit a 270-degree sweep around the centre (20, 20) with the gap at the bottom: 9
    // o'clock is 45 of those degrees, 45/270 = 1/6, and 3 o'clock is 5/6.
    EXPECT_FLOAT_EQ(knob.valueAtAngle({20, 0}), 0.5f);      // straight up
    EXPECT_FLOAT_EQ(knob.valueAtAngle({0, 20}), 1.0f / 6);  // 9 o'clock
    EXPECT_FLOAT_EQ(knob.valueAtAngle({40, 20}), 5.0f / 6);
    // Points in the gap snap to the nearer end: just left of the bottom gives 0, just right gives
    // 1.
    EXPECT_FLOAT_EQ(knob.valueAtAngle({19, 40}), 0.0f);  // the gap: nearer end
    EXPECT_FLOAT_EQ(knob.valueAtAngle({21, 40}), 1.0f);
}

TEST_F(ControlFixture, AnimKnobShowsTheStripImageOfItsValue)
{
    auto* strip = new TestBitmap(30, 300);
    // Ten images, each 30 tall, in a 300-pixel strip.
    CAnimKnob knob({0, 0, 30, 30}, nullptr, 0, 10, 30, strip);
    strip->forget();
    CRecordingContext context;
    for (float v : {0.0f, 0.5f, 1.0f}) {
        knob.setValue(v);
        knob.draw(&context);
    }
    auto bitmaps = context.ofKind(CRecordingContext::kBitmap);
    ASSERT_EQ(bitmaps.size(), 3u);
    EXPECT_EQ(bitmaps[0].bitmapOffset.y, 0);
    // Ten images give 9 steps: 0.5 × 9 = 4.5 lands on image 5, at 5 × 30 = 150; 1.0 lands on image
    // 9, at 270.
    EXPECT_EQ(bitmaps[1].bitmapOffset.y, 150);  // image 5 of 0..9
    EXPECT_EQ(bitmaps[2].bitmapOffset.y, 270);
}

TEST_F(ControlFixture, ParamDisplayAndLabelDrawTheirTexts)
{
    auto* display = add(new CParamDisplay({0, 0, 50, 20}));
    display->setValue(0.25f);
    auto* label = add(new CTextLabel({0, 30, 50, 50}, "Gain"));
    // The converter writes "25%" for 0.25.
    display->setStringConvert([](float v, char* text, void*) { std::snprintf(text, 256, "%d%%", int(v * 100)); });
    CRecordingContext context;
    // Painting the whole frame draws the display and then the label, in the order they were added.
    static_cast<HeadlessFrameBackend*>(frame->getBackend())->paint(&context, true);
    EXPECT_EQ(context.texts(), (std::vector<std::string>{"25%", "Gain"}));
    (void)label;
}

TEST_F(ControlFixture, ControlClickResetsToTheDefault)
{
    auto* slider = add(new CHorizontalSlider({0, 0, 108, 10}, &listener, 5, 0, 0, nullptr, nullptr));
    slider->setDefaultValue(0.3f);
    // Ctrl+click at x 90 sets the default 0.3 rather than the value under the pointer, still
    // inside one begin/end pair.
    press({90, 5}, kLButton | kControl);
    EXPECT_FLOAT_EQ(slider->getValue(), 0.3f);
    EXPECT_EQ(editor.entries(), (std::vector<std::string>{"b5", "e5"}));
}

}  // namespace
