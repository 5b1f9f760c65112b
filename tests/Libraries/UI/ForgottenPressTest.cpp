// Controls whose press gets no release (an alert shown as a modal view took
// the events): each ends its drag there as its release would, and later
// moves change nothing.

#include "TextWidgetFixtures.h"

#include "Libraries/UI/Widgets/Buttons/KickButtons.h"
#include "Libraries/UI/Widgets/Buttons/TextValueButtons.h"
#include "Libraries/UI/Widgets/Calipers/CaliperSlider.h"
#include "Libraries/UI/Widgets/Faders/LineFader.h"
#include "Libraries/UI/Widgets/Faders/nFader.h"
#include "Libraries/UI/Widgets/Keyboard/nKeyboard.h"
#include "Libraries/UI/Widgets/Meters/CMeterText.h"
#include "Libraries/UI/Widgets/Tables/nScrollBox.h"
#include "Libraries/UI/Widgets/Tables/nTable.h"
#include "Libraries/UI/Widgets/Tables/nTableRow.h"
#include "Platform/kit/AlertOverlay.h"
#include "Platform/kit/CKnob.h"
#include "Platform/kit/CRecordingContext.h"
#include "Platform/kit/CSwitches.h"
#include "Platform/kit/CViewContainer.h"

#include <algorithm>
#include <functional>

namespace {

// Takes from TextWidgetTest the frame, the listener, the editor's gesture record, the pointer's
// show record and the press, move and release helpers.
class ForgottenPressTest : public TextWidgetTest {};

// The pointer is shown again as often as it was hidden.
bool pointerShown(const std::vector<bool>& shows)
{
    // True when the record holds as many false entries as true ones, for example false then true.
    // An empty record also passes, which is how controls that never touch the pointer are checked.
    return std::count(shows.begin(), shows.end(), false) == std::count(shows.begin(), shows.end(), true);
}

}  // namespace

// Each case presses a control, drags it, then raises an alert as a modal view before any release.
// The control must close its gestures, restore the pointer and settle at once. After the alert is
// acknowledged, moves with or without buttons must change nothing.
TEST_F(ForgottenPressTest, APressWhoseReleaseAnAlertTakesEndsAtTheAlert)
{
    struct Case {
        const char* name;
        // Puts the control(s) into the layer; answers what the checks read.
        std::function<CView*(CViewContainer& layer, ReportListener& listener)> make;
        CPoint press, drag;
        int32_t buttons;
        // Entries are b or e followed by a tag, in the order the editor received them.
        std::vector<std::string> gestures;  // begun and ended
        // Whether the drag must have hidden the pointer before the alert.
        bool hidesPointer;
        // True when the control holds nothing of the press (empty: not read).
        std::function<bool(CView&)> settled;
    };
    const Case cases[] = {
        {"fader",
         [](CViewContainer& layer, ReportListener& l) {
             // A vertical fader 200 pixels tall, pressed at y 110 and dragged 20 pixels up.
             auto* fader = new nFader(CRect(10, 10, 30, 210), &l, 1, nullptr, nullptr, true, false, true, nullptr);
             layer.addView(fader);
             return fader;
         },
         {20, 110}, {20, 90}, kLButton, {"b1", "e1"}, true,
         [](CView& c) { return static_cast<nFader&>(c).getDragMode() == 0; }},
        // Overlapping calipers move together: both end.
        {"calipers",
         [](CViewContainer& layer, ReportListener& l) {
             CaliperSlider* top = nullptr;
             // Two calipers on the same rectangle, with tags 2 and 3. The one added last is
             // returned, and both gestures must open before either closes.
             for (int32_t tag : {2, 3}) {
                 top = new CaliperSlider(CRect(50, 10, 116, 238), &l, tag, nullptr, nullptr, -60, 18, false, "Gain",
                                         -1, 66, false);
                 layer.addView(top);
             }
             return top;
         },
         {70, 100}, {70, 80}, kLButton, {"b2", "b3", "e2", "e3"}, true,
         [](CView& c) { return static_cast<nFader&>(c).getDragMode() == 0; }},
        {"knob",
         [](CViewContainer& layer, ReportListener& l) {
             // The knob has no settled check, so only its gestures, value and reports are
             // compared.
             auto* knob = new CKnob(CRect(260, 10, 300, 50), &l, 4, nullptr, nullptr);
             layer.addView(knob);
             return knob;
         },
         {280, 30}, {280, 20}, kLButton, {"b4", "e4"}, false, {}},
        // A right click acts under the right-click tag: the gesture ends
        // under it and the button's own tag comes back.
        {"kick button",
         [](CViewContainer& layer, ReportListener& l) {
             // Tag 5 pressed with the right button: the expected gestures carry tag 6, and settled
             // requires tag 5 and value 0 again after the alert.
             auto* button = new nStrokedTTKickButton(CRect(10, 250, 90, 270), &l, 5, nullptr, "Go", 12, 0xffffff, 15,
                                                     0x808080, 0x202020, 0, 0x808080, 6, false);
             layer.addView(button);
             return button;
         },
         {20, 260}, {25, 260}, kRButton, {"b6", "e6"}, false,
         [](CView& c) {
             auto& button = static_cast<CControl&>(c);
             return button.getTag() == 5 && button.getValue() == 0;
         }},
        {"text kick button",
         [](CViewContainer& layer, ReportListener& l) {
             auto* button = new CTextValueKickButton(CRect(100, 250, 180, 270), &l, 7, "OFF", "ON", nullptr, 0);
             layer.addView(button);
             return button;
         },
         {120, 260}, {125, 260}, kLButton, {"b7", "e7"}, false, [](CView& c) { return static_cast<CControl&>(c).getValue() == 0; }},
        {"rocker",
         [](CViewContainer& layer, ReportListener& l) {
             // Settled when the rocker's value is back at its middle.
             auto* rocker = new CRockerSwitch(CRect(200, 250, 260, 270), &l, 8, nullptr);
             layer.addView(rocker);
             return rocker;
         },
         {250, 260}, {250, 262}, kLButton, {"b8", "e8"}, false,
         [](CView& c) {
             auto& rocker = static_cast<CRockerSwitch&>(c);
             return rocker.getValue() == rocker.middle();
         }},
        // Hover moves reach the keyboard: after the press they only hover.
        {"keyboard",
         [](CViewContainer& layer, ReportListener& l) {
             // The keyboard expects no gestures and has no settled check. The later moves must
             // still change no value and add no report.
             auto* keys = new nKeyboard(CRect(10, 300, 300, 360), &l, 10);
             layer.addView(keys);
             return keys;
         },
         {50, 340}, {60, 340}, kLButton, {}, false, {}},
        {"meter text",
         [](CViewContainer& layer, ReportListener&) {
             // No listener is given. Settled writes 0.25 and reads it back, so the control must
             // still take values after the alert.
             auto* text = new CMeterText(CRect(10, 400, 100, 420), 11, nullptr);
             layer.addView(text);
             return text;
         },
         {20, 410}, {20, 410}, kLButton, {}, false,
         [](CView& c) {
             auto& text = static_cast<CControl&>(c);
             text.setValue(0.25f);
             return text.getValue() == 0.25f;
         }},
        // A thumb drag: later moves do not scroll.
        {"scroll box",
         [](CViewContainer& layer, ReportListener& l) {
             // Content 400 tall in a box 100 tall gives the box something to scroll. The frame is
             // drawn once before the press, and the press at x 395 lies near the box's right edge.
             auto* box = new nScrollBox(CRect(320, 10, 400, 110), layer.getFrame(), 0, &l, false, true);
             box->addView(new CView(CRect(0, 0, 60, 400)));
             layer.addView(box);
             CRecordingContext context;
             layer.getFrame()->drawRect(&context, layer.getFrame()->getViewSize());
             return box;
         },
         {395, 20}, {395, 60}, kLButton, {}, false,
         [](CView& c) { return !static_cast<nScrollBox&>(c).isDraggingThumb(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editor.gestures.clear();
        pointer.shows.clear();
        // A fresh layer over the whole frame for each case, removed at the end, so no control from
        // one case is under the next case's points.
        auto* layer = new CViewContainer(frame->getViewSize(), frame, nullptr);
        frame->addView(layer);
        CView* view = c.make(*layer, listener);
        CPoint at = c.press;
        // The press must be reported as handled, or the checks that follow test nothing.
        ASSERT_EQ(frame->onMouseDown(at, c.buttons), kMouseEventHandled);
        move(c.drag, c.buttons);
        // The pointer record is empty exactly when the case does not hide the pointer.
        ASSERT_EQ(pointer.shows.empty(), !c.hidesPointer);
        // Raised while the button is still held, so the control never receives its release.
        showAlertInFrame(frame, "Alert", "raised during the drag");
        EXPECT_EQ(editor.gestures, c.gestures);
        EXPECT_TRUE(pointerShown(pointer.shows));
        if (c.settled) {
            EXPECT_TRUE(c.settled(*view));
        }
        // Acknowledging must clear the modal view, so the moves below reach the controls again.
        static_cast<AlertOverlay*>(frame->getModalView())->acknowledge();
        ASSERT_EQ(frame->getModalView(), nullptr);
        // What a control or a scroll box shows.
        auto shown = [view] {
            if (auto* control = dynamic_cast<CControl*>(view)) return control->getValue();
            return static_cast<nScrollBox*>(view)->getScrollY();
        };
        const float value = shown();
        const size_t reports = listener.reports.size();
        // A move with the case's buttons held, 10 left and 5 up of the drag point, then a hover 40
        // to the right with no buttons. Neither may change what is shown, add reports or open
        // gestures.
        move({c.drag.x - 10, c.drag.y - 5}, c.buttons);
        move({c.drag.x + 40, c.drag.y}, 0);
        EXPECT_EQ(shown(), value);
        EXPECT_EQ(listener.reports.size(), reports);
        EXPECT_EQ(editor.gestures, c.gestures);
        frame->removeView(layer, true);
    }
}

// A press a table cell holds when the table drops it (an alert takes the
// release, or a rebuild forced under the press): the cell ends its gesture
// and shows the pointer as its release would, also when the pointer had
// left the button.
TEST_F(ForgottenPressTest, ACellOfATableEndsItsPressWhenTheTableDropsIt)
{
    struct Case {
        const char* name;
        // Either the Go button in the button column of the second row, or a line fader laid over
        // it.
        bool fader;  // else the button of the row
        CPoint drag;
        bool rebuild;  // else an alert
    };
    const Case cases[] = {
        {"button dragged off, alert", false, {30, 56}, false},
        {"button dragged off, rebuild", false, {30, 56}, true},
        {"fader dragged, alert", true, {100, 56}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editor.gestures.clear();
        pointer.shows.clear();
        auto* table = new nTable(CRect(10, 20, 310, 260), frame, 1, &listener, &editor, 24, 2, nullptr, 2049, false, 1,
                                 0xffffffff, 0xff402010, 0xff303030);
        table->addRowNumberColumn(0, 0xffc0c0c0, 0, 0, 0, 40);
        table->addButtonColumn(1, 9000, "Go", 0xffc0c0c0, 1, 40, 80, true);
        frame->addView(table);
        // Four rows, so that row 1 exists. rebuild makes the row views before they are read.
        table->setRowCount(4);
        table->rebuild(false, true);
        nTableRow* row = table->getRowViews()[1];
        auto* cell = static_cast<CControl*>(row->getCell(1));
        if (c.fader) {
            auto* fader =
                new SLineFader(cell->getViewSize(), &listener, 9100, nullptr, 0, false, false, 0x50a1dd, false);
            row->addView(fader);
            cell = fader;
        }
        // Exactly one begin and one end under the pressed cell's tag.
        const std::vector<std::string> gesture = {"b" + std::to_string(cell->getTag()),
                                                  "e" + std::to_string(cell->getTag())};
        const CRect at = cell->frameRect();
        // The press lands 5 pixels in from the cell's left edge, at half its height.
        ASSERT_EQ(press({at.left + 5, at.top + at.height() / 2}, kLButton), kMouseEventHandled);
        move(c.drag, kLButton);
        // The press must have opened one gesture before the table drops it.
        ASSERT_EQ(editor.gestures.size(), 1u);
        if (c.rebuild) {
            // Shrinking to two rows and rebuilding while the press is still held.
            table->setRowCount(2);
            table->rebuild(false, true);
        } else {
            showAlertInFrame(frame, "Alert", "raised during the press");
            static_cast<AlertOverlay*>(frame->getModalView())->acknowledge();
        }
        // Whichever way the press was dropped, the gesture ends exactly once.
        EXPECT_EQ(editor.gestures, gesture);
        EXPECT_TRUE(pointerShown(pointer.shows));
        frame->removeView(table, true);
    }
}

// A line fader disabled under a held drag ends the drag there: the gesture
// closes, the pointer shows again, later moves change nothing and the
// release ends no second gesture.
TEST_F(ForgottenPressTest, AFaderDisabledDuringItsDragEndsTheDrag)
{
    struct Case {
        const char* name;
        std::function<LineFader*(ReportListener&)> make;
    };
    const Case cases[] = {
        {"line fader",
         [](ReportListener& l) {
             return new LineFader(CRect(10, 10, 210, 30), &l, 12, nullptr, false, false, false);
         }},
        {"scaled line fader",
         [](ReportListener& l) {
             return new SLineFader(CRect(10, 10, 210, 30), &l, 12, nullptr, 0, false, false, 0x50a1dd, false);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editor.gestures.clear();
        pointer.shows.clear();
        LineFader* fader = c.make(listener);
        frame->addView(fader);
        // The press at x 60 lies inside the fader's span from 10 to 210, and the move to 90 opens
        // gesture b12.
        ASSERT_EQ(press({60, 20}, kLButton), kMouseEventHandled);
        move({90, 20}, kLButton);
        ASSERT_EQ(editor.gestures, (std::vector<std::string>{"b12"}));
        fader->setDisabled(true);
        // Drag mode 0 means no drag is held, the same test the fader cases above use as settled.
        EXPECT_EQ(fader->getDragMode(), 0);
        EXPECT_EQ(editor.gestures, (std::vector<std::string>{"b12", "e12"}));
        EXPECT_TRUE(pointerShown(pointer.shows));
        const float value = fader->getValue();
        const size_t reports = listener.reports.size();
        // A further held move must neither change the value nor report.
        move({150, 20}, kLButton);
        EXPECT_EQ(fader->getValue(), value);
        EXPECT_EQ(listener.reports.size(), reports);
        // The release after the disable must add no second e12.
        release({150, 20}, kLButton);
        EXPECT_EQ(editor.gestures, (std::vector<std::string>{"b12", "e12"}));
        EXPECT_TRUE(pointerShown(pointer.shows));
        frame->removeView(fader, true);
    }
}
