#include "Platform/x11/X11FrameBackend.h"

#include "Platform/kit/CFrame.h"
#include "Platform/kit/HeadlessFrameBackend.h"
#include "Platform/x11/XvfbTest.h"

// gtest before Xlib, whose macros (Bool, None) would break it.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Records what the window delivered, one line per event.
class RecordingFrame : public CFrame {
public:
    RecordingFrame(void* parent) : CFrame(CRect(0, 0, 200, 100), parent, nullptr) {}
    CMouseEventResult onMouseDown(CPoint& p, int32_t buttons) override { return note("down", p, buttons); }
    CMouseEventResult onMouseUp(CPoint& p, int32_t buttons) override { return note("up", p, buttons); }
    CMouseEventResult onMouseMoved(CPoint& p, int32_t buttons) override { return note("moved", p, buttons); }
    CMouseEventResult onMouseEntered(CPoint& p, int32_t buttons) override { return note("enter", p, buttons); }
    CMouseEventResult onMouseExited(CPoint& p, int32_t buttons) override { return note("leave", p, buttons); }
    bool onWheel(const CPoint& p, CMouseWheelAxis axis, float distance, int32_t buttons) override
    {
        events.push_back("wheel " + std::to_string(axis) + " " + std::to_string(int(distance)) + " " +
                         std::to_string(int(p.x)) + "," + std::to_string(int(p.y)) + " " + std::to_string(buttons));
        return true;
    }
    int32_t onKeyDown(VstKeyCode& key) override { return noteKey("key", key); }
    int32_t onKeyUp(VstKeyCode& key) override { return noteKey("keyup", key); }
    void onFocusLost() override { events.push_back("focus lost"); }

    std::vector<std::string> events;

private:
    CMouseEventResult note(const char* what, const CPoint& p, int32_t buttons)
    {
        events.push_back(std::string(what) + " " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)) + " " +
                         std::to_string(buttons));
        return kMouseEventHandled;
    }
    int32_t noteKey(const char* what, const VstKeyCode& key)
    {
        events.push_back(std::string(what) + " " + std::to_string(key.character) + " " + std::to_string(key.virt) +
                         " " + std::to_string(key.modifier));
        return 1;
    }
};

class X11FrameTest : public XvfbTest {
protected:
    void SetUp() override
    {
        XvfbTest::SetUp();
        if (IsSkipped()) return;
        parent = topLevel(0, 0, 300, 200);
        setFrameBackendFactory(makeX11FrameBackend);
    }
    void TearDown() override
    {
        setFrameBackendFactory(nullptr);
        frame.reset();
        XvfbTest::TearDown();
    }

    X11FrameBackend* backendOf(CFrame* f) { return dynamic_cast<X11FrameBackend*>(f->getBackend()); }

    void open()
    {
        frame = std::make_unique<RecordingFrame>(reinterpret_cast<void*>(parent));
        backend = backendOf(frame.get());
        ASSERT_NE(backend, nullptr);
    }

    // Handles the window's events until done says so, waiting on the
    // connection's descriptor in between.
    void waitUntil(const std::function<bool()>& done)
    {
        XSync(display, False);
        for (;;) {
            backend->processEvents();
            if (done()) return;
            pollfd readable{backend->connectionFd(), POLLIN, 0};
            ASSERT_GT(poll(&readable, 1, 10000), 0) << "no event arrived";
        }
    }
    void waitForEvents(size_t count)
    {
        waitUntil([&] { return frame->events.size() >= count; });
    }

    void send(XEvent event, long mask)
    {
        event.xany.window = backend->windowId();
        event.xany.display = display;
        XSendEvent(display, backend->windowId(), False, mask, &event);
    }
    void button(int type, unsigned number, int x, int y, unsigned state, unsigned long time)
    {
        XEvent e{};
        e.type = type;
        e.xbutton.button = number;
        e.xbutton.x = x;
        e.xbutton.y = y;
        e.xbutton.state = state;
        e.xbutton.time = time;
        send(e, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask);
    }
    void key(KeySym sym, unsigned state)
    {
        XEvent e{};
        e.type = KeyPress;
        e.xkey.keycode = XKeysymToKeycode(display, sym);
        e.xkey.state = state;
        send(e, KeyPressMask);
    }

    Window parent = 0;
    std::unique_ptr<RecordingFrame> frame;
    X11FrameBackend* backend = nullptr;
};

TEST_F(X11FrameTest, MakesAMappedChildOfTheParentThatDrawingSurfacesUse)
{
    open();
    Window root, parentOfChild;
    Window* children = nullptr;
    unsigned count = 0;
    XQueryTree(display, backend->windowId(), &root, &parentOfChild, &children, &count);
    if (children) XFree(children);
    EXPECT_EQ(parentOfChild, parent);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, backend->windowId(), &attributes);
    EXPECT_EQ(attributes.width, 200);
    EXPECT_EQ(attributes.height, 100);
    EXPECT_EQ(attributes.map_state, IsViewable);
    EXPECT_EQ(frame->getSystemWindow(), reinterpret_cast<void*>(backend->windowId()));

    EXPECT_TRUE(frame->setSize(320, 240));
    XGetWindowAttributes(display, backend->windowId(), &attributes);
    EXPECT_EQ(attributes.width, 320);
}

TEST_F(X11FrameTest, ParentThatDoesNotExistFallsBackToHeadless)
{
    XDestroyWindow(display, parent);
    XSync(display, False);
    RecordingFrame lost(reinterpret_cast<void*>(parent));
    EXPECT_NE(dynamic_cast<HeadlessFrameBackend*>(lost.getBackend()), nullptr);
    RecordingFrame none(nullptr);
    EXPECT_NE(dynamic_cast<HeadlessFrameBackend*>(none.getBackend()), nullptr);
}

TEST_F(X11FrameTest, ButtonsWheelMotionAndCrossingBecomeFrameEvents)
{
    open();
    button(ButtonPress, 1, 10, 20, ShiftMask, 1000);
    button(ButtonRelease, 1, 10, 20, ShiftMask, 1050);
    button(ButtonPress, 1, 11, 21, 0, 1200);  // second press soon after: double click
    button(ButtonPress, 3, 30, 40, ControlMask, 5000);
    button(ButtonPress, 2, 5, 5, Mod1Mask, 9000);
    button(ButtonPress, 4, 7, 8, 0, 9100);
    button(ButtonPress, 5, 7, 8, 0, 9200);
    button(ButtonPress, 6, 7, 8, 0, 9300);
    button(ButtonPress, 7, 7, 8, 0, 9400);
    XEvent motion{};
    motion.type = MotionNotify;
    motion.xmotion.x = 50;
    motion.xmotion.y = 60;
    motion.xmotion.state = Button1Mask;
    send(motion, PointerMotionMask);
    XEvent crossing{};
    crossing.type = EnterNotify;
    crossing.xcrossing.x = 1;
    crossing.xcrossing.y = 2;
    send(crossing, EnterWindowMask);
    crossing.type = LeaveNotify;
    send(crossing, LeaveWindowMask);
    waitForEvents(12);
    std::vector<std::string> expected = {
        "down 10,20 " + std::to_string(kLButton | kShift),
        "up 10,20 " + std::to_string(kLButton | kShift),
        "down 11,21 " + std::to_string(kLButton | kDoubleClick),
        "down 30,40 " + std::to_string(kRButton | kControl),
        "down 5,5 " + std::to_string(kMButton | kAlt),
        "wheel 1 1 7,8 0",
        "wheel 1 -1 7,8 0",
        "wheel 0 1 7,8 0",
        "wheel 0 -1 7,8 0",
        "moved 50,60 " + std::to_string(kLButton),
        "enter 1,2 0",
        "leave 1,2 0",
    };
    EXPECT_EQ(frame->events, expected);
}

TEST_F(X11FrameTest, KeysCarryTextVirtualKeysAndModifiers)
{
    open();
    key(XK_a, 0);
    key(XK_a, ControlMask);
    key(XK_Left, ShiftMask);
    key(XK_space, 0);
    key(XK_Delete, Mod1Mask);
    key(XK_Tab, ShiftMask);  // the keyboard map sends the left tab
    XEvent focus{};
    focus.type = FocusOut;
    send(focus, FocusChangeMask);
    waitForEvents(7);
    std::vector<std::string> expected = {
        "key 97 0 0",
        "key 97 0 " + std::to_string(MODIFIER_CONTROL),
        "key 0 " + std::to_string(VKEY_LEFT) + " " + std::to_string(MODIFIER_SHIFT),
        "key 32 " + std::to_string(VKEY_SPACE) + " 0",
        "key 0 " + std::to_string(VKEY_DELETE) + " " + std::to_string(MODIFIER_ALTERNATE),
        "key 0 " + std::to_string(VKEY_TAB) + " " + std::to_string(MODIFIER_SHIFT),
        "focus lost",
    };
    EXPECT_EQ(frame->events, expected);
}

// A window manager focuses the window clicked into (here the host's, around
// the frame's) before the press arrives: while the pointer is inside the
// frame's window the keys still come to it, so that is no loss of focus; with
// the pointer elsewhere in the host's window it is. A key after each focus
// change shows that the change was handled.
TEST_F(X11FrameTest, FocusOnTheHostsWindowIsLostOnlyWithThePointerOutsideTheFrame)
{
    open();
    XSetInputFocus(display, parent, RevertToParent, CurrentTime);
    XEvent focus{};
    focus.type = FocusOut;
    focus.xfocus.mode = NotifyNormal;
    focus.xfocus.detail = NotifyAncestor;
    // The keys and focus changes the frame saw (the pointer's crossings and
    // moves left out).
    auto keysAndFocus = [&] {
        std::vector<std::string> seen;
        for (const std::string& e : frame->events)
            if (e.rfind("key", 0) == 0 || e == "focus lost") seen.push_back(e);
        return seen;
    };
    XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, 50, 50);
    send(focus, FocusChangeMask);
    key(XK_a, 0);
    waitUntil([&] { return keysAndFocus().size() == 1; });
    XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, 250, 150);
    send(focus, FocusChangeMask);
    key(XK_b, 0);
    waitUntil([&] { return keysAndFocus().size() >= 3; });
    EXPECT_EQ(keysAndFocus(), (std::vector<std::string>{"key 97 0 0", "focus lost", "key 98 0 0"}));
}

// Characters beyond Latin-1 reach the frame as their Unicode values: from
// keys whose symbols carry them (as tools and input methods bind them to
// spare keys) and from the older symbol sets (Greek, Cyrillic), with Shift
// choosing the capital.
TEST_F(X11FrameTest, KeysTypeEveryCharacterAsItsUnicodeValue)
{
    open();
    int low = 0, high = 0, perCode = 0;
    XDisplayKeycodes(display, &low, &high);
    KeySym* map = XGetKeyboardMapping(display, KeyCode(low), high - low + 1, &perCode);
    std::vector<KeyCode> spare;
    for (int code = high; code >= low && spare.size() < 4; --code) {
        bool empty = true;
        for (int k = 0; k < perCode; ++k) empty = empty && map[(code - low) * perCode + k] == NoSymbol;
        if (empty) spare.push_back(KeyCode(code));
    }
    XFree(map);
    ASSERT_EQ(spare.size(), 4u) << "no spare keys to bind";
    // A key given one letter symbol types its small letter, and its capital
    // with Shift.
    const struct {
        KeySym sym;
        unsigned state;
        int32_t character;
    } keys[] = {{0x1002605, 0, 0x2605},
                {XK_Greek_delta, 0, 0x3b4},
                {XK_Greek_delta, ShiftMask, 0x394},
                {XK_Cyrillic_zhe, 0, 0x436},
                {XK_eacute, 0, 0xe9}};
    const KeySym bound[] = {0x1002605, XK_Greek_delta, XK_Cyrillic_zhe, XK_eacute};
    for (size_t i = 0; i < spare.size(); ++i) {
        KeySym sym = bound[i];
        XChangeKeyboardMapping(display, spare[i], 1, &sym, 1);
    }
    XSync(display, False);
    std::vector<std::string> expected;
    for (const auto& k : keys) {
        XEvent e{};
        e.type = KeyPress;
        e.xkey.keycode = spare[size_t(std::find(std::begin(bound), std::end(bound), k.sym) - std::begin(bound))];
        e.xkey.state = k.state;
        send(e, KeyPressMask);
        expected.push_back("key " + std::to_string(k.character) + " 0 " + std::to_string(k.state ? MODIFIER_SHIFT : 0));
    }
    waitForEvents(expected.size());
    for (KeyCode code : spare) {
        KeySym none = NoSymbol;
        XChangeKeyboardMapping(display, code, 1, &none, 1);
    }
    XSync(display, False);
    EXPECT_EQ(frame->events, expected);
}

// With the host's run loop watching the connection, an event that a round
// trip read into the queue leaves the descriptor quiet: the idle step takes it.
TEST_F(X11FrameTest, IdleHandlesEventsAlreadyReadWhileTheRunLoopWatches)
{
    open();
    waitUntil([] { return true; });  // the opening's own events handled
    frame->events.clear();
    backend->setWatchedByRunLoop(true);
    key(XK_a, 0);
    XSync(display, False);
    backend->getPointerPosition();  // a round trip: its reply comes after the key
    backend->idle();
    EXPECT_EQ(frame->events, std::vector<std::string>{"key 97 0 0"});
}

TEST_F(X11FrameTest, ExposeAsksForARepaintAndAVanishedParentIsSurvived)
{
    open();
    // Mapping exposes the whole window first.
    waitUntil([&] { return backend->takeRepaint() == CRect(0, 0, 200, 100); });
    XEvent expose{};
    expose.type = Expose;
    expose.xexpose.x = 3;
    expose.xexpose.y = 4;
    expose.xexpose.width = 10;
    expose.xexpose.height = 20;
    send(expose, ExposureMask);
    CRect area;
    waitUntil([&] { return !(area = backend->takeRepaint()).isEmpty(); });
    EXPECT_EQ(area, CRect(3, 4, 13, 24));

    XDestroyWindow(display, parent);
    waitUntil([&] { return !backend->windowAlive(); });
    EXPECT_FALSE(frame->setSize(10, 10));
    frame.reset();  // destroying the frame must not touch the vanished window
}

// The host's window counts as shown while a window manager has it minimised
// (unmapped, WM_STATE iconic, set before or after the unmap), not once it is
// withdrawn or unmapped with no window manager to say so.
TEST_F(X11FrameTest, TheTopLevelCountsAsShownWhileMinimisedButNotWhenHidden)
{
    open();
    ASSERT_EQ(backend->topLevelWindow(), parent);
    const Atom wmState = XInternAtom(display, "WM_STATE", False);
    auto setState = [&](long state) {
        const long value[2] = {state, 0};
        XChangeProperty(display, parent, wmState, wmState, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(value), 2);
    };
    // Both before a marker event, which the frame records once they are handled.
    auto settle = [&] {
        frame->events.clear();
        key(XK_a, 0);
        waitForEvents(1);
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        bool shown, viewable;  // a minimised window is shown (its dialogs stay) but not viewable
    };
    const Step steps[] = {
        {"minimised, iconic after the unmap", [&] { XUnmapWindow(display, parent); setState(IconicState); }, true,
         false},
        {"then withdrawn", [&] { setState(WithdrawnState); }, false, false},
        {"shown again", [&] { XMapWindow(display, parent); setState(NormalState); }, true, true},
        {"minimised, iconic before the unmap", [&] { setState(IconicState); XUnmapWindow(display, parent); }, true,
         false},
        {"shown, then hidden with no window manager",
         [&] {
             XMapWindow(display, parent);
             XDeleteProperty(display, parent, wmState);
             XUnmapWindow(display, parent);
         },
         false, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        settle();
        EXPECT_EQ(backend->topLevelShown(), step.shown);
        EXPECT_EQ(backend->topLevelViewable(), step.viewable);
    }
}

// A host may make the editor before it shows its window: the frame sees the
// window hidden until it is mapped, and the map repaints the whole frame;
// hiding it again (a host closing its plug-in window) is seen too.
TEST_F(X11FrameTest, TheHostsWindowIsWatchedFromTheStartAndItsMapRepaintsTheFrame)
{
    XUnmapWindow(display, parent);
    XSync(display, False);
    open();
    EXPECT_FALSE(backend->topLevelShown()) << "made hidden";
    backend->takeRepaint();
    XMapWindow(display, parent);
    waitUntil([&] { return backend->topLevelShown(); });
    waitUntil([&] { return backend->takeRepaint() == CRect(0, 0, 200, 100); });
    XUnmapWindow(display, parent);
    waitUntil([&] { return !backend->topLevelShown(); });
}

// A dialog program's window, found by its process id among the windows the
// window manager lists, is made transient for the host's window: not before
// it is listed, and then with the host's window as its parent.
TEST_F(X11FrameTest, AttachesADialogProgramsWindowToTheHostsWindow)
{
    open();
    const Window dialog = topLevel(40, 40, 120, 80);
    const long process = 4242;
    XChangeProperty(display, dialog, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&process), 1);
    XSelectInput(display, dialog, PropertyChangeMask);
    XSync(display, False);
    EXPECT_FALSE(backend->attachWindowOf(4242));  // not listed yet

    // Listed as a window manager lists its clients.
    const Window root = DefaultRootWindow(display);
    const Atom clientList = XInternAtom(display, "_NET_CLIENT_LIST", False);
    XChangeProperty(display, root, clientList, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&dialog), 1);
    XSync(display, False);
    EXPECT_FALSE(backend->attachWindowOf(999));  // another process's
    EXPECT_TRUE(backend->attachWindowOf(4242));
    XEvent changed;
    do XWindowEvent(display, dialog, PropertyChangeMask, &changed);
    while (changed.xproperty.atom != XA_WM_TRANSIENT_FOR);
    Window transientFor = 0;
    ASSERT_TRUE(XGetTransientForHint(display, dialog, &transientFor));
    EXPECT_EQ(transientFor, parent);
    XDeleteProperty(display, root, clientList);
    XDestroyWindow(display, dialog);
}

}  // namespace
