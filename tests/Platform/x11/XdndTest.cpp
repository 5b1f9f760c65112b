// gtest before Xlib, whose macros (Bool, None) would break it.
#include <gtest/gtest.h>

#include "Platform/x11/Xdnd.h"
#include "Platform/kit/CBitmap.h"
#include "Platform/kit/CDropSource.h"
#include "Platform/kit/CFrame.h"
#include "Platform/kit/DragSession.h"
#include "Platform/kit/PasteboardDragContainer.h"
#include "Platform/x11/X11Cursors.h"
#include "Platform/x11/X11DragPicture.h"
#include "Platform/x11/X11FrameBackend.h"
#include "Platform/x11/XdndPayload.h"
#include "Platform/x11/XvfbTest.h"
#include "support/XdndPeer.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// A view that takes drops with a fixed answer and keeps every item dropped
// as "kind:bytes".
class DropView : public CView {
public:
    DropView(const CRect& r, int32_t answer) : CView(r), answer(answer) {}
    int32_t onDragEnter(CDragContainer*, const CPoint&) override { return answer; }
    int32_t onDragMove(CDragContainer*, const CPoint&) override
    {
        ++moves;
        return answer;
    }
    bool onDrop(CDragContainer* drag, const CPoint&) override
    {
        int32_t size = 0, kind = 0;
        for (void* data = drag->first(size, kind); data; data = drag->next(size, kind))
            dropped.push_back(std::to_string(kind) + ":" + std::string(static_cast<char*>(data), size_t(size)));
        return true;
    }
    CMouseEventResult onMouseDown(CPoint&, int32_t) override
    {
        ++presses;
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseMoved(CPoint&, int32_t) override
    {
        ++pointerMoves;
        return kMouseEventHandled;
    }
    int32_t answer;
    std::vector<std::string> dropped;
    int presses = 0;
    int moves = 0;
    int pointerMoves = 0;
};

class XdndTest : public XvfbTest {
protected:
    void SetUp() override
    {
        XvfbTest::SetUp();
        if (IsSkipped()) return;
        std::filesystem::create_directories(temp);
        setenv("TMPDIR", temp.c_str(), 1);
        hostTop = topLevel(0, 0, 300, 200);
        frame = x11Frame(hostTop, 200, 100);
        backend = dynamic_cast<X11FrameBackend*>(frame->getBackend());
        ASSERT_NE(backend, nullptr);
        view = new DropView({0, 0, 200, 100}, kDropCopy);
        frame->addView(view);
        peer = std::make_unique<XdndPeer>(400, 0);
    }
    void TearDown() override
    {
        peer.reset();
        if (frame) frame->forget();
        unsetenv("TMPDIR");
        std::filesystem::remove_all(temp);
        XvfbTest::TearDown();
    }

    // Handles both clients' events until done says so, waiting on their
    // connections in between.
    void waitUntil(const std::function<bool()>& done)
    {
        XSync(display, False);
        for (;;) {
            backend->processEvents();
            if (peer) peer->process();
            if (done()) return;
            pollfd readable[2] = {{backend->connectionFd(), POLLIN, 0},
                                  {peer ? ConnectionNumber(peer->display) : -1, POLLIN, 0}};
            ASSERT_GT(poll(readable, 2, 10000), 0) << "no event arrived";
        }
    }
    size_t count(const std::string& message) { return size_t(std::count(peer->log.begin(), peer->log.end(), message)); }

    void pointer(int type, int rootX, int rootY)
    {
        XEvent e{};
        e.type = type;
        e.xany.window = backend->windowId();
        if (type == MotionNotify) {
            e.xmotion.x_root = e.xmotion.x = rootX;
            e.xmotion.y_root = e.xmotion.y = rootY;
            e.xmotion.state = Button1Mask;
        } else {
            e.xbutton.button = Button1;
            e.xbutton.x_root = e.xbutton.x = rootX;
            e.xbutton.y_root = e.xbutton.y = rootY;
        }
        long mask = type == MotionNotify  ? PointerMotionMask
                    : type == ButtonPress ? ButtonPressMask
                                          : ButtonReleaseMask;
        XSendEvent(display, backend->windowId(), False, mask, &e);
        XSync(display, False);
    }
    // Starts a drag of source, with its picture, from a press at (50, 50).
    void startDrag(CDropSource* source, CBitmap* picture = nullptr)
    {
        pointer(ButtonPress, 50, 50);
        waitUntil([&] { return view->presses == 1; });
        ASSERT_EQ(frame->doDrag(source, {}, picture), -1);
    }
    // Where the window is on the root and how large; empty when it is not
    // mapped.
    CRect shownAt(Window w)
    {
        XSync(display, False);
        auto previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });  // a window gone
        XWindowAttributes a{};
        const bool known = XGetWindowAttributes(display, w, &a);
        XSync(display, False);
        XSetErrorHandler(previous);
        if (!known || a.map_state != IsViewable) return {};
        return CRect(a.x, a.y, a.x + a.width, a.y + a.height);
    }
    // A drag of one text from the frame onto the peer, which has seen where.
    void dragTextOntoThePeer()
    {
        auto* source = new CDropSource;
        source->add("hello", 5, CDropSource::kText);
        startDrag(source);
        source->forget();
        pointer(MotionNotify, 450, 50);
        waitUntil([&] { return count("XdndPosition") == 1; });
    }
    const Pasteboard& offered() { return backend->dragAndDrop().dragPasteboard(); }

    std::filesystem::path temp = std::filesystem::temp_directory_path() / "orvix-xdnd-test";
    // The host's window that holds the frame's, as a plug-in's view is held.
    Window hostTop = 0;
    CFrame* frame = nullptr;
    X11FrameBackend* backend = nullptr;
    DropView* view = nullptr;
    std::unique_ptr<XdndPeer> peer;
};

TEST_F(XdndTest, FilesFromAnotherProgramAreFilteredAndDropped)
{
    frame->addDropFileExtension("tun");
    std::string list =
        "file:///x/scale.tun\r\n# note\r\nfile:///x/song.mid\r\nhttp://h/a.tun\r\nfile:///x/b%20c.tun\r\n";
    peer->offer({{"text/uri-list", list}, {"text/plain;charset=utf-8", list}});
    peer->enter(backend->windowId());
    peer->position(backend->windowId(), 50, 50);
    waitUntil([&] { return count("XdndStatus") == 1; });
    EXPECT_EQ(peer->last["XdndStatus"].data.l[1] & 1, 1);
    EXPECT_EQ(Atom(peer->last["XdndStatus"].data.l[4]), peer->atom("XdndActionCopy"));
    ASSERT_NE(DragSession::currentDropContainer(), nullptr);
    EXPECT_EQ(DragSession::currentDropContainer()->getCount(), 2);

    peer->sendTo(backend->windowId(), "XdndDrop", 0, CurrentTime, 0, 0);
    waitUntil([&] { return count("XdndFinished") == 1; });
    EXPECT_EQ(peer->last["XdndFinished"].data.l[1] & 1, 1);
    EXPECT_EQ(Atom(peer->last["XdndFinished"].data.l[2]), peer->atom("XdndActionCopy"));
    EXPECT_EQ(view->dropped, (std::vector<std::string>{"0:/x/scale.tun", "0:/x/b c.tun"}));
    EXPECT_EQ(DragSession::currentDropContainer(), nullptr);
}

// Toolkits send a drag's messages to the top-level window under the pointer
// (or the proxy it names), never to a window inside it: a host's window that
// takes no drops itself names the editor's window as its proxy while the
// editor is open, and the answers name the window the toolkit addressed.
TEST_F(XdndTest, AToolkitsDropOnTheHostsWindowReachesTheEditorThroughItsProxy)
{
    frame->addDropFileExtension("scl");
    Window top = 0;
    const Window target = peer->toolkitTarget(60, 50, top);
    EXPECT_EQ(top, hostTop);
    ASSERT_EQ(target, backend->windowId());
    peer->offer({{"text/uri-list", "file:///x/a.scl\r\nfile:///x/b.scl\r\n"}});
    peer->enter(target, top);
    // Over the host's own part of its window the drag is refused; over the
    // editor it is taken.
    peer->position(target, 250, 150, top);
    waitUntil([&] { return count("XdndStatus") == 1; });
    EXPECT_EQ(peer->last["XdndStatus"].data.l[1] & 1, 0);
    peer->position(target, 60, 50, top);
    waitUntil([&] { return count("XdndStatus") == 2; });
    EXPECT_EQ(Window(peer->last["XdndStatus"].data.l[0]), top);
    EXPECT_EQ(peer->last["XdndStatus"].data.l[1] & 1, 1);
    peer->sendTo(target, "XdndDrop", 0, CurrentTime, 0, 0, top);
    waitUntil([&] { return count("XdndFinished") == 1; });
    EXPECT_EQ(Window(peer->last["XdndFinished"].data.l[0]), top);
    EXPECT_EQ(peer->last["XdndFinished"].data.l[1] & 1, 1);
    EXPECT_EQ(view->dropped, (std::vector<std::string>{"0:/x/a.scl", "0:/x/b.scl"}));

    // The host's window is left as it was once the editor closes.
    frame->forget();
    frame = nullptr;
    XSync(peer->display, False);
    EXPECT_FALSE(peer->hasProperty(hostTop, "XdndAware"));
    EXPECT_FALSE(peer->hasProperty(hostTop, "XdndProxy"));
}

// A host whose window takes drops itself keeps them: it passes them on to
// the editor's window (as orvix-host does), which no proxy bypasses.
TEST_F(XdndTest, AHostWindowThatTakesDropsItselfGetsNoProxy)
{
    const Window dropTaking = topLevel(0, 250, 200, 200);
    long version = 5;
    XChangeProperty(display, dropTaking, XInternAtom(display, "XdndAware", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&version), 1);
    XSync(display, False);
    CFrame* inside = x11Frame(dropTaking, 100, 100);
    XSync(peer->display, False);
    EXPECT_FALSE(peer->hasProperty(dropTaking, "XdndProxy"));
    inside->forget();
    XSync(peer->display, False);
    EXPECT_TRUE(peer->hasProperty(dropTaking, "XdndAware"));
}

TEST_F(XdndTest, PrivateDataFromAnotherProgramIsCheckedBeforeAnyViewSeesIt)
{
    std::string overCap(XdndPayload::kMaxPrivateBytes + 4, 'x');
    uint32_t length = uint32_t(overCap.size() - 4);
    for (int i = 0; i < 4; ++i) overCap[size_t(i)] = char(length >> (8 * i));
    struct Case {
        std::string payload;
        bool accepted;
    };
    for (const Case& c :
         {Case{std::string("\3\0\0\0abc\1\0\0\0z", 12), true}, Case{std::string("\x10\0\0\0abc", 7), false},
          Case{std::string("\0\0\0\0", 4), false}, Case{std::string("\1\0\0", 3), false}, Case{overCap, false}}) {
        peer->offer({{kPrivatePasteboardType, c.payload}});
        size_t statuses = count("XdndStatus");
        peer->enter(backend->windowId());
        peer->position(backend->windowId(), 50, 50);
        waitUntil([&] { return count("XdndStatus") == statuses + 1; });
        EXPECT_EQ(peer->last["XdndStatus"].data.l[1] & 1, c.accepted ? 1 : 0) << c.payload.size();
        if (c.accepted) {
            peer->sendTo(backend->windowId(), "XdndDrop", 0, CurrentTime, 0, 0);
            waitUntil([&] { return count("XdndFinished") == 1; });
            EXPECT_EQ(view->dropped, (std::vector<std::string>{"3:abc", "3:z"}));
        } else {
            peer->sendTo(backend->windowId(), "XdndLeave", 0, 0, 0, 0);
            waitUntil([&] { return DragSession::currentDropContainer() == nullptr; });
        }
    }
}

TEST_F(XdndTest, AMixedDragOffersPrivateDataInsideAndOnlyTheFileOutside)
{
    namespace fs = std::filesystem;
    const std::string midi("MThd\0\0\0\6\xff\n", 10);
    auto* source = new CDropSource;
    source->add("\x01\x02", 2, CDropSource::kPrivate);
    source->add(midi.data(), int32_t(midi.size()), CDropSource::kRawData, "out.mid");
    startDrag(source);
    source->forget();
    auto privateOnly = [&] {
        return offered().items.size() == 1 && offered().items[0].privateData && !offered().items[0].filePath;
    };
    EXPECT_TRUE(privateOnly());
    ASSERT_NE(DragSession::currentDropContainer(), nullptr);

    peer->fetch = "text/uri-list";
    pointer(MotionNotify, 450, 50);
    waitUntil([&] { return peer->fetched.count("text/uri-list") == 1; });
    EXPECT_EQ(peer->enteredTypes, (std::vector<std::string>{"text/uri-list"}));
    ASSERT_EQ(offered().items.size(), 1u);
    EXPECT_FALSE(offered().items[0].privateData.has_value());
    std::string uri = peer->fetched["text/uri-list"];
    ASSERT_GE(uri.size(), 2u);
    EXPECT_EQ(uri.substr(uri.size() - 2), "\r\n");
    fs::path written = XdndPayload::pathOfFileUri(uri.substr(0, uri.size() - 2));
    EXPECT_EQ(written.filename(), "out.mid");
    EXPECT_EQ(written.parent_path().parent_path(), temp);
    std::string folder = written.parent_path().filename().string();
    EXPECT_EQ(folder.size(), std::string("com.KyrrAudio.filedrop.XXXXXX").size()) << folder;
    EXPECT_EQ(folder.rfind("com.KyrrAudio.filedrop.", 0), 0u) << folder;
    EXPECT_EQ(fs::status(written.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
    std::ifstream in(written, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), midi);

    pointer(MotionNotify, 60, 50);
    waitUntil([&] { return count("XdndLeave") == 1; });
    EXPECT_TRUE(privateOnly());
    ASSERT_NE(DragSession::currentDropContainer(), nullptr);
    int32_t size = 0, kind = 0;
    void* data = DragSession::currentDropContainer()->first(size, kind);
    EXPECT_EQ(kind, CDragContainer::kPrivate);
    EXPECT_EQ(std::string(static_cast<char*>(data), size_t(size)), "\x01\x02");

    // Leaving again offers the file written the first time.
    pointer(MotionNotify, 450, 60);
    waitUntil([&] { return count("XdndEnter") == 2 && count("XdndPosition") >= 2; });
    ASSERT_EQ(offered().items.size(), 1u);
    EXPECT_EQ(offered().items[0].filePath, written.string());
    EXPECT_EQ(peer->enteredTypes, (std::vector<std::string>{"text/uri-list"}));
    pointer(ButtonRelease, 450, 60);
    waitUntil([&] { return frame->getDragResult() != -1; });
    EXPECT_EQ(frame->getDragResult(), 2);
    EXPECT_EQ(count("XdndDrop"), 1u);
    EXPECT_EQ(DragSession::currentDragSource(), nullptr);
}

// Another program takes the drop, and with it the release of the press
// that started the drag: the press is over all the same, and the pointer's
// next moves are hover moves, not the pressed view's.
TEST_F(XdndTest, ADropAnotherProgramTakesEndsThePressThatStartedTheDrag)
{
    dragTextOntoThePeer();
    pointer(ButtonRelease, 450, 50);
    waitUntil([&] { return frame->getDragResult() != -1; });
    ASSERT_EQ(frame->getDragResult(), 2);
    CPoint back(60, 50);
    frame->onMouseMoved(back, 0);
    EXPECT_EQ(view->pointerMoves, 0);
}

TEST_F(XdndTest, ADropThatAnotherProgramRefusesEndsWithNothingDone)
{
    peer->accepts = false;
    dragTextOntoThePeer();
    EXPECT_EQ(peer->enteredTypes, (std::vector<std::string>{"UTF8_STRING", "text/plain;charset=utf-8"}));
    pointer(ButtonRelease, 450, 50);
    waitUntil([&] { return frame->getDragResult() != -1; });
    EXPECT_EQ(frame->getDragResult(), 0);
    EXPECT_EQ(count("XdndDrop"), 0u);
    EXPECT_EQ(count("XdndLeave"), 1u);
}

TEST_F(XdndTest, AProgramThatVanishesDuringTheDragEndsItWithNothingDone)
{
    dragTextOntoThePeer();
    peer.reset();
    pointer(ButtonRelease, 450, 50);
    waitUntil([&] { return frame->getDragResult() != -1; });
    EXPECT_EQ(frame->getDragResult(), 0);
    EXPECT_EQ(DragSession::currentDragSource(), nullptr);
}

TEST_F(XdndTest, ADragDroppedInsideTheEditorNeverReachesTheServer)
{
    auto* source = new CDropSource;
    source->add("\x05", 1, CDropSource::kPrivate);
    source->add("note", 4, CDropSource::kText);
    startDrag(source);
    source->forget();
    pointer(MotionNotify, 70, 40);
    pointer(ButtonRelease, 70, 40);
    waitUntil([&] { return frame->getDragResult() != -1; });
    EXPECT_EQ(frame->getDragResult(), 2);
    EXPECT_EQ(view->dropped, (std::vector<std::string>{"3:\x05"}));
    EXPECT_TRUE(peer->log.empty());
}

// The cursor the server shows, as XFixes reads it.
struct ShownCursor {
    int width = 0, height = 0, xhot = 0, yhot = 0;
    std::vector<unsigned long> pixels;
    bool operator==(const ShownCursor&) const = default;
};

ShownCursor shownCursor(Display* display)
{
    ShownCursor shown;
    if (XFixesCursorImage* image = XFixesGetCursorImage(display)) {
        shown = {image->width, image->height, image->xhot, image->yhot,
                 std::vector<unsigned long>(image->pixels, image->pixels + image->width * image->height)};
        XFree(image);
    }
    return shown;
}

// Over our own editor a drag shows the cursor the view's answer sets on the
// frame: not allowed for a refusal, the copy cursor for a copy, the default
// cursor for a move or any other operation (a move is not shown as a copy).
TEST_F(XdndTest, ADragOverTheEditorShowsTheCursorOfTheViewsAnswer)
{
    int eventBase = 0, errorBase = 0;
    ASSERT_TRUE(XFixesQueryExtension(display, &eventBase, &errorBase)) << "the server cannot show its cursor image";
    // Each kit cursor as the server shows it, on the host's window beside
    // the frame's.
    XWarpPointer(display, 0, DefaultRootWindow(display), 0, 0, 0, 0, 250, 150);
    std::map<CCursorType, ShownCursor> looks;
    for (CCursorType type : {kCursorNotAllowed, kCursorCopy, kCursorDefault}) {
        Cursor cursor = XCreateFontCursor(display, cursorShape(type));
        XDefineCursor(display, hostTop, cursor);
        XSync(display, False);
        looks[type] = shownCursor(display);
        XFreeCursor(display, cursor);
    }
    ASSERT_NE(looks[kCursorCopy], looks[kCursorDefault]);

    auto* source = new CDropSource;
    source->add("\x05", 1, CDropSource::kPrivate);
    startDrag(source);
    source->forget();
    struct Case {
        int32_t answer;
        CCursorType shown;
        const char* name;
    };
    const Case cases[] = {{kDropRefused, kCursorNotAllowed, "refused"},
                          {kDropMove, kCursorDefault, "move"},
                          {kDropCopy, kCursorCopy, "copy"},
                          {3, kCursorDefault, "other operation"},
                          {kDropMove, kCursorDefault, "move after a copy"}};
    int x = 60;
    for (const Case& c : cases) {
        view->answer = c.answer;
        const int movesBefore = view->moves;
        pointer(MotionNotify, ++x, 40);
        waitUntil([&] { return view->moves > movesBefore; });
        // The grab's cursor reaches the server from the frame's connection.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (shownCursor(display) != looks[c.shown] && std::chrono::steady_clock::now() < deadline)
            backend->processEvents();
        EXPECT_TRUE(shownCursor(display) == looks[c.shown]) << c.name;
    }
    pointer(ButtonRelease, x, 40);
    waitUntil([&] { return frame->getDragResult() != -1; });
}

// A bitmap of one colour with pixels of its own.
class PlainPicture : public CBitmap {
public:
    PlainPicture(int w, int h, uint32_t argb) : CBitmap(w, h), argb(argb) {}
    bool copyPixels(std::vector<uint32_t>& out) const override
    {
        out.assign(size_t(getWidth() * getHeight()), argb);
        return true;
    }
    uint32_t argb;
};

// The drag's picture follows the pointer beside it, leaves the target under
// the pointer found, and goes when the drag ends.
TEST_F(XdndTest, TheDragsPictureFollowsThePointerUntilTheDragEnds)
{
    auto* source = new CDropSource;
    source->add("hello", 5, CDropSource::kText);
    PlainPicture picture(40, 10, 0xff20c040);
    startDrag(source, &picture);
    source->forget();
    const Window shown = backend->dragPictureWindow();
    ASSERT_NE(shown, 0u);
    constexpr int gap = X11DragPicture::kGap;
    EXPECT_EQ(shownAt(shown), CRect(50 + gap, 50 + gap, 90 + gap, 60 + gap));

    pointer(MotionNotify, 450, 50);
    waitUntil([&] { return count("XdndPosition") == 1; });
    EXPECT_EQ(shownAt(shown), CRect(450 + gap, 50 + gap, 490 + gap, 60 + gap));
    XImage* image = XGetImage(display, DefaultRootWindow(display), 455 + gap, 55 + gap, 1, 1, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(XGetPixel(image, 0, 0) & 0xffffff, 0x20c040u);
    XDestroyImage(image);

    pointer(MotionNotify, 70, 40);
    pointer(ButtonRelease, 70, 40);
    waitUntil([&] { return frame->getDragResult() != -1; });
    EXPECT_EQ(backend->dragPictureWindow(), 0u);
    EXPECT_EQ(shownAt(shown), CRect());
}

}  // namespace
