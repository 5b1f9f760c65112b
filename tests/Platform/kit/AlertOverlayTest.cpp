/*
 * Tests for alerts shown over a frame. They check that several alerts queue and show one at a
 * time. They check that only the button, Return or Escape dismisses an alert, that long text wraps
 * inside a box of fixed width, and that an open menu gives way to an alert. The fixture builds a
 * 400 x 300 CFrame; overlay() reads the frame's modal view as an AlertOverlay, and drawnTexts
 * redraws the whole frame into a recording context to collect every string drawn.
 */
#include "KitFixtures.h"

#include "Platform/kit/AlertOverlay.h"
#include "Platform/kit/CFrame.h"
#include "Platform/kit/COptionMenu.h"
#include "Platform/kit/CRecordingContext.h"
#include "Platform/kit/MenuOverlay.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct AlertOverlayFixture : ::testing::Test {
    LoggingEditor editor;
    // A new frame for each test, released with forget in the destructor.
    CFrame* frame = new CFrame({0, 0, 400, 300}, nullptr, &editor);
    ~AlertOverlayFixture() override { frame->forget(); }
    // Null when there is no modal view or when the modal view is of another kind, such as a menu
    // overlay.
    AlertOverlay* overlay() const { return dynamic_cast<AlertOverlay*>(frame->getModalView()); }
    std::vector<std::string> drawnTexts()
    {
        CRecordingContext context;
        frame->drawRect(&context, frame->getViewSize());
        return context.texts();
    }
    void key(unsigned char virt)
    {
        // Only the virtual key is set; the other two fields are zero.
        VstKeyCode code{0, virt, 0};
        frame->onKeyDown(code);
    }
};

TEST_F(AlertOverlayFixture, AlertsShowOneAtATimeUntilAcknowledged)
{
    showAlertInFrame(frame, "First", "Something happened.");
    showAlertInFrame(frame, "Second", "Then something else.");
    ASSERT_NE(overlay(), nullptr);
    // The count includes the alert on screen, so 2 means the first is shown and the second waits.
    EXPECT_EQ(overlay()->pending(), 2u);
    std::vector<std::string> texts = drawnTexts();
    for (const char* shown : {"First", "Something happened.", "OK"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), shown), texts.end()) << shown;
    // A queued alert's title is not drawn while an earlier alert is showing.
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "Second"), texts.end());

    CPoint elsewhere{5, 5};
    frame->onMouseDown(elsewhere, kLButton);  // only the button closes it
    EXPECT_EQ(overlay()->pending(), 2u);
    // Return acknowledges the current alert and brings the next one forward in the same overlay.
    key(VKEY_RETURN);
    ASSERT_NE(overlay(), nullptr);
    EXPECT_EQ(overlay()->currentTitle(), "Second");
    CRect button = overlay()->buttonRect();
    // Two pixels inside the button's top-left corner.
    CPoint onButton{button.left + 2, button.top + 2};
    frame->onMouseDown(onButton, kLButton);
    // Acknowledging the last alert removes the modal view.
    EXPECT_EQ(frame->getModalView(), nullptr);
}

TEST_F(AlertOverlayFixture, LongMessagesWrapInsideTheBoxAndTheBoxStaysCentred)
{
    std::string message = "word";
    // Forty-one short words, then a 100-character run with no space, which can only fit if it is
    // cut.
    for (int i = 0; i < 40; ++i) message += " word";
    message += " " + std::string(100, 'x');
    showAlertInFrame(frame, "Title", message);
    const CRect box = overlay()->boxRect();
    EXPECT_EQ(box.left, (400 - AlertOverlay::kBoxWidth) / 2);
    std::string joined;
    for (const std::string& line : overlay()->currentLines()) {
        // The estimated width of each line, at 0.6 of a 12 px font per character, must fit the box
        // less 20 px of margin; a 30-character line estimates 216 px.
        EXPECT_LE(CCoord(line.size()) * 12 * 0.6, AlertOverlay::kBoxWidth - 20) << line;
        joined += line;
    }
    std::string unspaced = message;
    unspaced.erase(std::remove(unspaced.begin(), unspaced.end(), ' '), unspaced.end());
    joined.erase(std::remove(joined.begin(), joined.end(), ' '), joined.end());
    // Spaces are dropped from both sides before comparing, because a break may consume a space;
    // every other character must survive in order.
    EXPECT_EQ(joined, unspaced);  // nothing lost
}

// A path longer than a line breaks after a '/', between the names of its
// folders; a name longer than a line is cut where the line ends.
TEST_F(AlertOverlayFixture, ALongPathBreaksBetweenItsNames)
{
    // "/" + 20 a's + "/" + 15 b's + "/" makes 38 characters, the name makes 34, and the run after
    // the newline has 60 d's.
    const std::string first = "/" + std::string(20, 'a') + "/" + std::string(15, 'b') + "/";
    const std::string name = std::string(30, 'c') + ".tun";
    const std::string overlong = std::string(60, 'd');
    showAlertInFrame(frame, "Title", "in " + first + name + "\n" + overlong);
    // Characters per line: the box width less margins divided by the width of "x"; the
    // 60-character run is cut at that count.
    const size_t perLine = size_t((AlertOverlay::kBoxWidth - 20) / AlertOverlay::textWidth("x"));
    EXPECT_EQ(overlay()->currentLines(),
              (std::vector<std::string>{"in", first, name, overlong.substr(0, perLine), overlong.substr(perLine)}));
}

TEST_F(AlertOverlayFixture, AnOpenMenuClosesForTheAlert)
{
    // With the overlay presenter set, popup opens the menu as a modal MenuOverlay; the presenter
    // is cleared at the end so that other tests start without one.
    setOptionMenuPresenter(&MenuOverlayPresenter::shared());
    auto* menu = new COptionMenu({10, 10, 110, 30}, nullptr, 3);
    frame->addView(menu);
    menu->addEntry("one");
    menu->popup();
    ASSERT_NE(dynamic_cast<MenuOverlay*>(frame->getModalView()), nullptr);
    showAlertInFrame(frame, "Alert", "Now.");
    // Showing the alert closes the menu and takes the modal place of its overlay.
    EXPECT_FALSE(menu->isOpen());
    EXPECT_NE(overlay(), nullptr);
    // Escape dismisses the alert, as Return does.
    key(VKEY_ESCAPE);
    EXPECT_EQ(frame->getModalView(), nullptr);
    setOptionMenuPresenter(nullptr);
}

}  // namespace
