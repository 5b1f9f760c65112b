/*
 * Tests the X11 platform code against an Xvfb server: which monitor lies under a point and the
 * editor's screen size, moving the pointer and reading it back, and hiding and showing the cursor
 * over a frame's window. The fixture adds and removes RandR monitors by name on the root window,
 * and syncs after each change so the next query on the same connection sees it. Each test that
 * adds monitors deletes them before it ends. The cursor test polls the cursor image the server
 * shows and drives the frame backend's connection between checks.
 */
#include "Platform/x11/XvfbTest.h"

#include "Platform/x11/X11Pointer.h"
#include "Platform/x11/X11Screen.h"

// After gtest: Xlib's macros would break it.
#include "support/WindowDriving.h"

#include <X11/extensions/Xfixes.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class X11ScreenTest : public XvfbTest {
protected:
    // A monitor of RandR's own, without an output.
    void addMonitor(const char* name, int x, int y, int width, int height)
    {
        XRRMonitorInfo monitor{};
        monitor.name = XInternAtom(display, name, False);
        monitor.x = x;
        monitor.y = y;
        monitor.width = width;
        monitor.height = height;
        // The physical size in millimetres is only made nonzero; for example, a 300-pixel-wide
        // monitor is given 75 mm.
        monitor.mwidth = width / 4;
        monitor.mheight = height / 4;
        XRRSetMonitor(display, DefaultRootWindow(display), &monitor);
        // The sync makes the server apply the monitor before x11MonitorAt or getScreenSize next
        // query it.
        XSync(display, False);
    }
    void removeMonitor(const char* name)
    {
        XRRDeleteMonitor(display, DefaultRootWindow(display), XInternAtom(display, name, False));
        XSync(display, False);
    }
};

TEST_F(X11ScreenTest, TheEditorsScreenIsTheMonitorUnderItsWindow)
{
    CFrame* frame = x11Frame(topLevel(400, 100, 200, 100), 200, 100);
    ASSERT_NE(dynamic_cast<X11FrameBackend*>(frame->getBackend()), nullptr);
    // With no monitors added, the screen is the whole 640 by 480 output.
    EXPECT_EQ(frame->getBackend()->getScreenSize(), CRect(0, 0, 640, 480));

    addMonitor("ORVIX-LEFT", 0, 0, 300, 480);
    addMonitor("ORVIX-RIGHT", 300, 0, 340, 400);
    // The window starts at x 400, which is on the right monitor spanning 300 to 640. The screen
    // size therefore becomes that monitor's 340 by 400, given from the origin.
    EXPECT_EQ(frame->getBackend()->getScreenSize(), CRect(0, 0, 340, 400));
    struct Case {
        int x, y;
        CRect monitor;
    };
    // These are the first and last pixels of each monitor. Right edges are exclusive, so the right
    // monitor is 300 + 340 = 640, and 299,479 still belongs to the left one.
    for (const Case& c : {Case{0, 0, CRect(0, 0, 300, 480)}, Case{299, 479, CRect(0, 0, 300, 480)},
                          Case{300, 0, CRect(300, 0, 640, 400)}, Case{639, 399, CRect(300, 0, 640, 400)}})
        EXPECT_EQ(x11MonitorAt(display, c.x, c.y), c.monitor) << c.x << "," << c.y;
    // Below the right monitor only the output's own monitor shows the point.
    EXPECT_EQ(x11MonitorAt(display, 500, 450), CRect(0, 0, 640, 480));
    // A point off the 640-wide screen still gets a non-empty rectangle.
    EXPECT_FALSE(x11MonitorAt(display, 700, 10).isEmpty());
    // Deleted by name, through the same atoms addMonitor interned.
    removeMonitor("ORVIX-LEFT");
    removeMonitor("ORVIX-RIGHT");
    frame->forget();
}

TEST_F(X11ScreenTest, ThePointerWarpsToWholePixelsAndReadsBack)
{
    // Reads the position from the server on the root window, apart from X11Pointer.
    auto pointerAt = [&] {
        Window root, child;
        int x = 0, y = 0, wx, wy;
        unsigned state;
        XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &wx, &wy, &state);
        return CPoint{CCoord(x), CCoord(y)};
    };
    // Truncates toward zero, so 17.9,3.2 becomes 17,3.
    auto whole = [](const CPoint& p) { return CPoint{CCoord(int(p.x)), CCoord(int(p.y))}; };
    X11Pointer pointer;
    for (const CPoint& to : {CPoint{100, 120}, CPoint{0, 0}, CPoint{639, 479}, CPoint{17.9, 3.2}}) {
        pointer.warpTo(to.x, to.y);
        EXPECT_EQ(pointerAt(), whole(to));
        double x = -1, y = -1;
        pointer.getPosition(x, y);
        EXPECT_EQ(whole({x, y}), whole(to));
    }
    // The warp comes from the test's own connection, so getPosition has to report 55,66 from the
    // server rather than from the last warpTo.
    XWarpPointer(display, 0, DefaultRootWindow(display), 0, 0, 0, 0, 55, 66);
    XSync(display, False);
    double x = 0, y = 0;
    pointer.getPosition(x, y);
    EXPECT_EQ(x, 55);
    EXPECT_EQ(y, 66);
}

// Each step waits for its effect on the cursor the server shows (it tells
// every change of it): a loaded server takes the pointer's warp and the
// window's cursor in its own time.
TEST_F(X11ScreenTest, AHiddenPointerIsInvisibleOverTheWindowUntilShownWithTheCursorLastSet)
{
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    // Without XFixes the shown cursor image cannot be read, so the test is skipped.
    if (!XFixesQueryExtension(display, &eventBase, &errorBase) || !XFixesQueryVersion(display, &major, &minor))
        GTEST_SKIP() << "the server cannot show its cursor image";
    XFixesSelectCursorInput(display, DefaultRootWindow(display), XFixesDisplayCursorNotifyMask);
    Window parent = topLevel(0, 0, 200, 100);
    CFrame* frame = x11Frame(parent, 200, 100);
    auto* backend = dynamic_cast<X11FrameBackend*>(frame->getBackend());
    ASSERT_NE(backend, nullptr);
    // The cursor on screen: its size, hot spot and pixels.
    auto cursorShown = [&] {
        std::vector<unsigned long> shown;
        if (XFixesCursorImage* image = XFixesGetCursorImage(display)) {
            // The size and hot spot lead the vector, so two cursors with equal pixels but
            // different hot spots still compare unequal.
            shown = {image->width, image->height, image->xhot, image->yhot};
            shown.insert(shown.end(), image->pixels, image->pixels + image->width * image->height);
            XFree(image);
        }
        return shown;
    };
    auto visible = [](const std::vector<unsigned long>& cursor) {
        // Skips the four leading entries, or everything when the vector is shorter, e.g. empty
        // when no image came back. A cursor counts as visible when any ARGB pixel has nonzero
        // alpha.
        return std::any_of(cursor.begin() + std::min<ptrdiff_t>(4, ptrdiff_t(cursor.size())), cursor.end(),
                           [](unsigned long pixel) { return (pixel >> 24) != 0; });
    };
    // The window's requests served before the server is asked (a query on
    // its connection is a round trip).
    auto waitForCursor = [&](const std::string& step, auto done) {
        windowdriving::waitUntil(display, step, [&] {
            backend->getPointerPosition();
            return done(cursorShown());
        });
    };
    // The point 50,50 lies inside the 200 by 100 window at the root's origin.
    XWarpPointer(display, 0, DefaultRootWindow(display), 0, 0, 0, 0, 50, 50);
    std::vector<unsigned long> before;
    waitForCursor("the pointer over the window showing a cursor", [&](const auto& cursor) {
        before = cursor;
        return visible(cursor);
    });
    backend->hideCursor(true);
    waitForCursor("the hidden pointer vanishing", [&](const auto& cursor) { return !visible(cursor); });
    frame->setCursor(kCursorHand);  // a view asks for its cursor meanwhile
    // Checked at once, without waiting: setting a cursor while hidden must not bring it back.
    EXPECT_FALSE(visible(cursorShown())) << "a cursor set while hidden shows";
    EXPECT_TRUE(backend->isCursorHidden());
    backend->hideCursor(false);
    // Differing from the first cursor shows that the hand set while hidden is the one restored.
    waitForCursor("the pointer shown again with the hand last set",
                  [&](const auto& cursor) { return visible(cursor) && cursor != before; });
    frame->forget();
    // The test created the parent, so it destroys it once the frame is gone.
    XDestroyWindow(display, parent);
}

}  // namespace
