/*
 * Tests the adapter's editor view against a FakeFrame playing the host, which records resize
 * requests and the single timer and event handler the view registers, and can withhold its run
 * loop. TestEditor returns zoom, wheel, key and tag answers the tests set, so each IPlugView call
 * can be checked against what reached the editor. GLTestEditor draws offscreen with OpenGL, and
 * FrameEditor uses the default kit frame. The X11 tests start an Xvfb server, skip outside CI when
 * it is missing, and count child windows under a mapped parent to see what attach and removal
 * create and destroy, resetting the file dialog service at the end.
 */
#include "support/SkipOutsideCI.h"
#include "Libraries/UI/Widgets/Base/WidgetMixins.h"
#include "Libraries/vst3wrap/VST3WrapEditorView.h"
#include "Libraries/vst3wrap/X11PointerService.h"
#include "Platform/x11/X11FrameBackend.h"
#include "Libraries/GLDraw/OpenGLFrame.h"
#include "Platform/kit/HeadlessFrameBackend.h"
#include "Platform/os/IdleRunLoop.h"
#include "Platform/os/DesktopFileDialogs.h"
#include "Platform/kit/COptionMenu.h"
#include "Platform/x11/X11FrameBackend.h"
#include "Platform/x11/XvfbServer.h"
#include "tests/Libraries/vst3wrap/WrapFixture.h"

// Xlib after gtest (through the fixture): its macros would break gtest.
#include <X11/Xlib.h>

#include <atomic>
#include "Platform/x11/X11Connection.h"

namespace {

// Editor at 992×702 whose answers the tests control: zoom is stored but never applied to its size,
// the wheel is taken only for positive distances, and only the 'a' key is taken, with every key
// kept in lastKey.
class TestEditor : public VGEditor {
public:
    TestEditor(AudioEffect* effect, float zoom) : VGEditor(effect, 992, 702), zoom(zoom) {}
    float getZoom() override { return zoom; }
    void setContentScale(float factor) override { zoom = factor; }
    bool onWheel(float distance) override { return distance > 0; }
    bool onKeyDown(VstKeyCode& key) override
    {
        lastKey = key;
        return key.character == 'a';
    }
    // Writes the tag only when tagUnderPointer is 0 or more; at -1 the caller's value stays as it
    // was, which is how a test sees no control under the point.
    void getTagAt(int, int, int& tag) override
    {
        if (tagUnderPointer >= 0) tag = tagUnderPointer;
    }
    VstKeyCode lastKey{};
    int tagUnderPointer = -1;
    // Sets both rectangles to 500×300 and raises frame request kind 1, the one kind that makes the
    // view ask the host frame to resize.
    void grow()
    {  // the editor's own size change
        rect.right = reportedRect.right = 500;
        rect.bottom = reportedRect.bottom = 300;
        frameRequest(1);
    }
    float zoom;
};

// The host's frame, with a run loop whose timers the test fires.
struct FakeFrame : IPlugFrame, IRunLoop {
    std::vector<ViewRect> resizes;
    ITimerHandler* timer = nullptr;
    bool offersRunLoop = true;
    tresult queryInterface(const TUID iid, void** obj) override
    {
        // IRunLoop is offered only while offersRunLoop is true; any other interface gets
        // kNoInterface, with the comma expression nulling the out pointer first.
        if (iidEqual(iid, IPlugFrame_iid.bytes))
            *obj = static_cast<IPlugFrame*>(this);
        else if (offersRunLoop && iidEqual(iid, IRunLoop_iid.bytes))
            *obj = static_cast<IRunLoop*>(this);
        else
            return *obj = nullptr, kNoInterface;
        return kResultOk;
    }
    uint32 addRef() override { return 2; }
    uint32 release() override { return 1; }
    tresult resizeView(IPlugView*, ViewRect* r) override
    {
        resizes.push_back(*r);
        return kResultOk;
    }
    IEventHandler* eventHandler = nullptr;
    FileDescriptor eventFd = -1;
    tresult registerEventHandler(IEventHandler* h, FileDescriptor fd) override
    {
        eventHandler = h;
        eventFd = fd;
        h->addRef();
        return kResultOk;
    }
    tresult unregisterEventHandler(IEventHandler* h) override
    {
        if (eventHandler == h) {
            eventHandler = nullptr;
            h->release();
        }
        return kResultOk;
    }
    tresult registerTimer(ITimerHandler* h, TimerInterval) override
    {
        timer = h;
        h->addRef();
        return kResultOk;
    }
    tresult unregisterTimer(ITimerHandler* h) override
    {
        if (timer == h) {
            timer = nullptr;
            h->release();
        }
        return kResultOk;
    }
};

class ViewTest : public WrapTest {
protected:
    // Each test starts with a TestEditor at zoom 2 set on the effect, so createView has an editor
    // to wrap.
    void SetUp() override
    {
        WrapTest::SetUp();
        editor = new TestEditor(&effect(), 2.0f);
        effect().setEditor(editor);
    }
    // EXPECT rather than ASSERT, since gtest's ASSERT macros need a function returning void; a
    // null view is reported and still returned.
    IPlugView* makeView()
    {
        IPlugView* view = wrap->createView("editor");
        EXPECT_NE(view, nullptr);
        return view;
    }
    TestEditor* editor = nullptr;
    FakeFrame frame;
    int windowId = 0x1234;
};

}  // namespace

// WrapTest alone sets no editor, so the view factory returns null.
TEST_F(WrapTest, NoEditorNoView) { EXPECT_EQ(wrap->createView("editor"), nullptr); }

TEST_F(ViewTest, PlatformTypes)
{
    IPlugView* view = makeView();
    // Only X11EmbedWindowID is supported; attaching with an unsupported type returns kResultFalse
    // and never opens the editor.
    EXPECT_EQ(view->isPlatformTypeSupported("X11EmbedWindowID"), kResultOk);
    for (const char* type : {"NSView", "HIView", "HWND", ""})
        EXPECT_EQ(view->isPlatformTypeSupported(type), kNotImplemented);
    EXPECT_EQ(view->attached(&windowId, "NSView"), kResultFalse);
    EXPECT_FALSE(editor->isOpen());
    view->release();
}

// The editor's rectangle is its window, zoom included: the view asks the
// host for it as it is.
TEST_F(ViewTest, AttachOpensTheEditorAndAsksForItsSize)
{
    IPlugView* view = makeView();
    ViewRect size{};
    // Before attach the size is the editor's 992×702 rectangle; the zoom of 2 does not scale it.
    view->getSize(&size);
    EXPECT_EQ(size.right, 992);
    EXPECT_EQ(size.bottom, 702);
    view->setFrame(&frame);
    // Attaching opens the editor and sends the host exactly one resize, to that rectangle.
    ASSERT_EQ(view->attached(&windowId, "X11EmbedWindowID"), kResultOk);
    EXPECT_TRUE(editor->isOpen());
    EXPECT_FALSE(editor->cocoaFrame);
    ASSERT_EQ(frame.resizes.size(), 1u);
    ViewRect r = frame.resizes[0];
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 992);
    EXPECT_EQ(r.bottom, 702);
    // Only kind 1 acts, and every kind answers 0.
    EXPECT_EQ(editor->frameRequest(0, 5), 0);
    EXPECT_EQ(editor->frameRequest(3), 0);
    EXPECT_EQ(frame.resizes.size(), 1u);
    // The editor's own size change reaches the host as a second resize, 500 wide.
    editor->grow();
    ASSERT_EQ(frame.resizes.size(), 2u);
    EXPECT_EQ(frame.resizes[1].right, 500);

    // No control under the point: no parameter, and the answer is untouched.
    ParamID tag = 7;
    EXPECT_EQ(static_cast<VST3WrapEditorView*>(view)->findParameter(10, 10, tag), kResultFalse);
    EXPECT_EQ(tag, ParamID(7));
    editor->tagUnderPointer = 4;
    EXPECT_EQ(static_cast<VST3WrapEditorView*>(view)->findParameter(10, 10, tag), kResultOk);
    EXPECT_EQ(tag, ParamID(4));
    // An editor-only control is no host parameter.
    editor->tagUnderPointer = effect().getNumParams();
    EXPECT_EQ(static_cast<VST3WrapEditorView*>(view)->findParameter(10, 10, tag), kResultFalse);
    EXPECT_EQ(tag, ParamID(4));
    editor->tagUnderPointer = 4;
    int viewTag = 3;
    // The view's getTagAt reports -1 even while the editor answers 4, overwriting the 3 it was
    // given.
    static_cast<VST3WrapEditorView*>(view)->getTagAt(1, 1, viewTag);
    EXPECT_EQ(viewTag, -1);
    // Wheel and key results pass through from the editor: a positive distance or 'a' gives
    // kResultTrue, others kResultFalse, and key-up is never taken.
    EXPECT_EQ(view->onWheel(1.0f), kResultTrue);
    EXPECT_EQ(view->onWheel(-1.0f), kResultFalse);
    EXPECT_EQ(view->onKeyDown(u'a', 0x21, 0x302), kResultTrue);
    EXPECT_EQ(editor->lastKey.virt, 0x21);
    EXPECT_EQ(editor->lastKey.modifier, 0x02);  // narrowed to its byte
    EXPECT_EQ(view->onKeyDown(u'b', 0, 0), kResultFalse);
    EXPECT_EQ(view->onKeyUp(u'a', 0, 0), kResultFalse);
    // Resizing is refused, yet onSize is still applied: getSize then reports the height of 20.
    EXPECT_EQ(view->canResize(), kResultFalse);
    ViewRect other{0, 0, 10, 20};
    EXPECT_EQ(view->onSize(&other), kResultOk);
    view->getSize(&size);
    EXPECT_EQ(size.bottom, 20);
    // removed closes the editor and drops its link to the view.
    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_FALSE(editor->isOpen());
    EXPECT_EQ(editor->frameCallbackDelegate, nullptr);
    view->release();
}

TEST_F(ViewTest, ContentScaleGoesToTheEditor)
{
    IPlugView* view = makeView();
    void* scale = nullptr;
    // The content scale interface forwards the factor to setContentScale, so 1.5 becomes the
    // editor's zoom; each queried interface holds a reference that is released.
    ASSERT_EQ(view->queryInterface(IPlugViewContentScaleSupport_iid.bytes, &scale), kResultOk);
    static_cast<IPlugViewContentScaleSupport*>(scale)->setContentScaleFactor(1.5f);
    EXPECT_EQ(editor->zoom, 1.5f);
    static_cast<IPlugViewContentScaleSupport*>(scale)->release();
    void* finder = nullptr;
    // The view also answers IParameterFinder.
    EXPECT_EQ(view->queryInterface(IParameterFinder_iid.bytes, &finder), kResultOk);
    static_cast<IParameterFinder*>(finder)->release();
    view->release();
}

TEST_F(ViewTest, ReleasingAnAttachedViewUnlinksAndClosesTheEditor)
{
    IPlugView* view = makeView();
    view->setFrame(&frame);
    view->attached(&windowId, "X11EmbedWindowID");
    view->release();  // no removed()
    // Release alone still unlinks and closes the editor, so the grow below sends no resize.
    EXPECT_EQ(editor->frameCallbackDelegate, nullptr);
    EXPECT_FALSE(editor->isOpen());
    editor->grow();  // must not reach the released view
    EXPECT_EQ(frame.resizes.size(), 1u);
}

TEST_F(ViewTest, TheIdleTimerRunsOnTheHostsRunLoopWhileAttached)
{
    IPlugView* view = makeView();
    view->setFrame(&frame);
    // Our own timer may tick before the view moves the idle step to the
    // host's run loop; from then on only the host's timer drives it.
    std::atomic<int> ticks{0};
    // ticks counts idle steps; it is read only after attach, so only the host timer's ticks are
    // compared.
    ASSERT_TRUE(IdleRunLoop::start([&] { ++ticks; }));
    view->attached(&windowId, "X11EmbedWindowID");
    ASSERT_NE(frame.timer, nullptr);
    const int before = ticks.load();
    // One host tick is exactly one idle step.
    frame.timer->onTimer();
    EXPECT_EQ(ticks.load(), before + 1);
    view->removed();
    EXPECT_EQ(frame.timer, nullptr);  // moved back to our own timer
    IdleRunLoop::stop();
    view->release();
}

namespace {

// An editor drawn with OpenGL (offscreen here): the host's content scale
// goes to the frame, which sizes its window and surface once; the editor's
// rectangle is the window, and the host view asks for it as it is.
class GLTestEditor : public VGEditor {
public:
    explicit GLTestEditor(AudioEffect* effect) : VGEditor(effect, 992, 702) {}
    bool open(void* window) override { return openWithLayout(window, "none"); }
    // Offscreen, whatever the host's window.
    CFrame* createFrame(const CRect& r, void*) override { return createOpenGLFrame(this, this, r, nullptr, nullptr); }
    float getZoom() override { return zoom; }
    // Scales from the unzoomed 992×702, so 2.0 gives 1984×1404; the GL frame's zoom is set first
    // when a frame exists, then the frame is resized to the new rectangle.
    void setContentScale(float factor) override
    {
        zoom = factor;
        if (auto* gl = glFrame()) gl->setZoom(factor);
        rect.right = int16_t(992 * factor);
        rect.bottom = int16_t(702 * factor);
        resizeFrameToRect();
    }
    // Null until the frame exists, or when it is not an OpenGL frame.
    OGLFrame* glFrame() const { return dynamic_cast<OGLFrame*>(frame); }
    float zoom = 1;
};

}  // namespace

// A host context that offers a run loop carries the shared idle timer from
// initialize to terminate, and our own host may wait for the effect's work.
TEST(VST3WrapContext, TheContextsRunLoopCarriesTheIdleTimer)
{
    // Here the FakeFrame serves as the host application's run loop, not as a plug frame.
    FakeFrame loop;
    host::HostApplication app;
    app.runLoop = &loop;
    VST3Wrap* w = makeWrap();
    // initialize hands the shared idle timer to that loop; starting IdleRunLoop after it still
    // routes ticks through it, so one onTimer fires the callback once.
    ASSERT_EQ(w->initialize(&app), kResultOk);
    int fired = 0;
    ASSERT_TRUE(IdleRunLoop::start([&] { ++fired; }));
    ASSERT_NE(loop.timer, nullptr);
    loop.timer->onTimer();
    EXPECT_EQ(fired, 1);
    void* pending = nullptr;
    // The adapter answers IPendingWork, and waitUntilApplied returns kResultOk here.
    ASSERT_EQ(w->queryInterface(IPendingWork_iid.bytes, &pending), kResultOk);
    EXPECT_EQ(static_cast<IPendingWork*>(pending)->waitUntilApplied(), kResultOk);
    static_cast<IPendingWork*>(pending)->release();
    // terminate unregisters the timer from the loop.
    w->terminate();
    EXPECT_EQ(loop.timer, nullptr);
    IdleRunLoop::stop();
    w->release();
}

TEST_F(WrapTest, ContentScaleTwoSizesAnOpenGLEditorOnce)
{
    auto* glEditor = new GLTestEditor(&effect());
    effect().setEditor(glEditor);
    IPlugView* view = wrap->createView("editor");
    ASSERT_NE(view, nullptr);
    FakeFrame host;
    view->setFrame(&host);
    int windowId = 0x1234;
    ASSERT_EQ(view->attached(&windowId, "X11EmbedWindowID"), kResultOk);
    OGLFrame* glFrame = glEditor->glFrame();
    ASSERT_TRUE(glFrame && glFrame->getRender());
    EXPECT_NE(host.timer, nullptr);  // the frame clock runs on the host's loop

    void* scale = nullptr;
    ASSERT_EQ(view->queryInterface(IPlugViewContentScaleSupport_iid.bytes, &scale), kResultOk);
    // Factor 2 sizes the OpenGL window once: the host gets 1984×1404, the headless window and the
    // surface's pixels match it, while the frame's width stays 992.
    static_cast<IPlugViewContentScaleSupport*>(scale)->setContentScaleFactor(2.0f);
    static_cast<IPlugViewContentScaleSupport*>(scale)->release();
    ASSERT_FALSE(host.resizes.empty());
    EXPECT_EQ(host.resizes.back().right, 1984);
    EXPECT_EQ(host.resizes.back().bottom, 1404);
    auto* window = static_cast<HeadlessFrameBackend*>(glFrame->getBackend());
    EXPECT_EQ(window->width, 1984);
    EXPECT_EQ(window->height, 1404);
    EXPECT_EQ(glFrame->getWidth(), 992);  // the frame's own units stay unzoomed
    EXPECT_EQ(glFrame->getRender()->getSurface()->pixelWidth(), 1984);
    EXPECT_EQ(glFrame->getRender()->getSurface()->pixelHeight(), 1404);
    // A tick on the host's loop draws the zoomed frame.
    host.timer->onTimer();
    // One tick renders exactly once.
    EXPECT_EQ(glFrame->getRender()->renderCount(), 1u);
    view->removed();
    EXPECT_EQ(host.timer, nullptr);
    view->release();
}

namespace {

// An editor with a kit frame of its own, as the products' editors have.
class FrameEditor : public VGEditor {
public:
    // Without a createFrame override, openWithLayout uses the default kit frame.
    explicit FrameEditor(AudioEffect* effect) : VGEditor(effect, 200, 100) {}
    bool open(void* window) override { return openWithLayout(window, "none"); }
};

// A mapped top-level window standing in for the host's.
Window makeHostWindow(Display* display)
{
    // XSync makes the server create and map the window before the editor embeds in it.
    Window parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 300, 200, 0, 0, 0);
    XMapWindow(display, parent);
    XSync(display, False);
    return parent;
}

unsigned childCount(Display* display, Window window)
{
    Window root, parent;
    Window* children = nullptr;
    unsigned count = 0;
    // On failure XQueryTree leaves count at 0 and children null; a returned list is freed with
    // XFree.
    XQueryTree(display, window, &root, &parent, &children, &count);
    if (children) XFree(children);
    return count;
}

}  // namespace

TEST_F(WrapTest, AnX11EditorOpensAndClosesTenTimesLeavingNoWindowOrHandler)
{
    XvfbServer server;
    if (!server.running()) SKIP_OUTSIDE_CI("Xvfb is not installed");
    Display* display = XOpenDisplay(server.display().c_str());
    ASSERT_NE(display, nullptr);
    Window parent = makeHostWindow(display);
    auto* frameEditor = new FrameEditor(&effect());
    effect().setEditor(frameEditor);
    FakeFrame host;
    ASSERT_TRUE(IdleRunLoop::start([] {}));
    // Each round must leave exactly one child window with an event handler, a valid descriptor and
    // a timer registered while attached, and removal must undo all three.
    for (int round = 0; round < 10; ++round) {
        IPlugView* view = wrap->createView("editor");
        ASSERT_NE(view, nullptr);
        view->setFrame(&host);
        ASSERT_EQ(view->attached(reinterpret_cast<void*>(parent), "X11EmbedWindowID"), kResultOk);
        XSync(display, False);
        EXPECT_EQ(childCount(display, parent), 1u);
        ASSERT_NE(host.eventHandler, nullptr);
        EXPECT_GE(host.eventFd, 0);
        host.eventHandler->onFDIsSet(host.eventFd);  // drains the window's events
        EXPECT_NE(host.timer, nullptr);
        // While the editor is open, the file dialog service is the desktop one.
        EXPECT_NE(dynamic_cast<DesktopFileDialogs*>(&fileDialogs()), nullptr);
        EXPECT_EQ(view->removed(), kResultOk);
        view->release();
        XSync(display, False);
        EXPECT_EQ(childCount(display, parent), 0u);
        EXPECT_EQ(host.eventHandler, nullptr);
        EXPECT_EQ(host.timer, nullptr);
    }

    // A host without a run loop: the view declines, and nothing is made.
    host.offersRunLoop = false;
    IPlugView* view = wrap->createView("editor");
    view->setFrame(&host);
    // Without IRunLoop the attach fails before anything is made: the editor stays closed and
    // unlinked and registers no handler.
    EXPECT_EQ(view->attached(reinterpret_cast<void*>(parent), "X11EmbedWindowID"), kResultFalse);
    EXPECT_FALSE(frameEditor->isOpen());
    EXPECT_EQ(frameEditor->frameCallbackDelegate, nullptr);
    EXPECT_EQ(host.eventHandler, nullptr);
    view->release();
    XSync(display, False);
    EXPECT_EQ(childCount(display, parent), 0u);
    IdleRunLoop::stop();
    // Resets the process-wide file dialog service for later tests.
    setFileDialogs(nullptr);
    XCloseDisplay(display);
}

// A host may attach a second view of the instance before it releases the
// first: the second takes the editor over, and releasing the first leaves it
// open there, its window's events and idle steps running.
TEST_F(WrapTest, ASecondViewTakesTheEditorOverAndKeepsItWhenTheFirstGoes)
{
    XvfbServer server;
    if (!server.running()) SKIP_OUTSIDE_CI("Xvfb is not installed");
    Display* display = XOpenDisplay(server.display().c_str());
    ASSERT_NE(display, nullptr);
    const Window parentA = makeHostWindow(display), parentB = makeHostWindow(display);
    auto* frameEditor = new FrameEditor(&effect());
    effect().setEditor(frameEditor);
    FakeFrame hostA, hostB;
    ASSERT_TRUE(IdleRunLoop::start([] {}));
    // Both views exist before either attaches; B's attach moves the editor window from parentA to
    // parentB and leaves A with no handler or timer.
    IPlugView* viewA = wrap->createView("editor");
    IPlugView* viewB = wrap->createView("editor");
    ASSERT_TRUE(viewA && viewB);
    viewA->setFrame(&hostA);
    viewB->setFrame(&hostB);
    ASSERT_EQ(viewA->attached(reinterpret_cast<void*>(parentA), "X11EmbedWindowID"), kResultOk);
    ASSERT_EQ(viewB->attached(reinterpret_cast<void*>(parentB), "X11EmbedWindowID"), kResultOk);
    XSync(display, False);
    EXPECT_EQ(childCount(display, parentA), 0u);
    EXPECT_EQ(childCount(display, parentB), 1u);
    EXPECT_EQ(hostA.eventHandler, nullptr);
    EXPECT_EQ(hostA.timer, nullptr);

    // Removing and releasing A must not close the editor: B's handler, timer and idle keep running
    // and the editor stays linked to B.
    EXPECT_EQ(viewA->removed(), kResultOk);
    viewA->release();
    ASSERT_NE(hostB.eventHandler, nullptr);
    ASSERT_NE(hostB.timer, nullptr);
    hostB.eventHandler->onFDIsSet(hostB.eventFd);
    hostB.timer->onTimer();
    frameEditor->idle();
    EXPECT_TRUE(frameEditor->isOpen());
    EXPECT_EQ(frameEditor->frameCallbackDelegate, static_cast<VST3WrapEditorView*>(viewB));
    XSync(display, False);
    EXPECT_EQ(childCount(display, parentB), 1u);

    // Only removing B closes the editor and destroys its window.
    EXPECT_EQ(viewB->removed(), kResultOk);
    viewB->release();
    EXPECT_FALSE(frameEditor->isOpen());
    XSync(display, False);
    EXPECT_EQ(childCount(display, parentB), 0u);
    IdleRunLoop::stop();
    setFileDialogs(nullptr);
    XCloseDisplay(display);
}

TEST_F(WrapTest, AnOpenX11EditorLetsWidgetsHideThePointerAndPutItBack)
{
    XvfbServer server;
    if (!server.running()) SKIP_OUTSIDE_CI("Xvfb is not installed");
    Display* display = XOpenDisplay(server.display().c_str());
    ASSERT_NE(display, nullptr);
    Window root = DefaultRootWindow(display);
    Window parent = XCreateSimpleWindow(display, root, 0, 0, 300, 200, 0, 0, 0);
    XMapWindow(display, parent);
    XSync(display, False);
    // Moves the pointer on the root window and waits for the server to apply it.
    auto warp = [&](int x, int y) {
        XWarpPointer(display, 0, root, 0, 0, 0, 0, x, y);
        XSync(display, False);
    };
    auto* frameEditor = new FrameEditor(&effect());
    effect().setEditor(frameEditor);
    FakeFrame host;
    ASSERT_TRUE(IdleRunLoop::start([] {}));
    IPlugView* view = wrap->createView("editor");
    view->setFrame(&host);
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(parent), "X11EmbedWindowID"), kResultOk);
    // While attached, the pointer service is the X11 one; after removal it no longer is.
    EXPECT_NE(dynamic_cast<X11PointerService*>(&pointerService()), nullptr);
    auto* window = dynamic_cast<X11FrameBackend*>(frameEditor->getFrame()->getBackend());
    ASSERT_NE(window, nullptr);

    warp(100, 120);
    nControlMouse control;
    control.setPointerVisible(false, true);  // a drag starts: the place is kept
    EXPECT_TRUE(control.isPointerHidden());
    EXPECT_TRUE(window->isCursorHidden());
    warp(10, 10);  // the drag moves the pointer
    // Showing again puts the pointer back where it was hidden, so the query below reads 100,120
    // rather than the drag's 10,10.
    control.setPointerVisible(true, true);
    EXPECT_FALSE(window->isCursorHidden());
    Window rootReturn, child;
    int x = 0, y = 0, windowX, windowY;
    unsigned state;
    XQueryPointer(display, root, &rootReturn, &child, &x, &y, &windowX, &windowY, &state);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 120);

    view->removed();
    view->release();
    EXPECT_EQ(dynamic_cast<X11PointerService*>(&pointerService()), nullptr);
    IdleRunLoop::stop();
    setFileDialogs(nullptr);
    XCloseDisplay(display);
}

TEST_F(WrapTest, AnXServerThatGoesAwayLeavesTheEditorClosableWithoutEndingTheProcess)
{
    auto server = std::make_unique<XvfbServer>();
    if (!server->running()) SKIP_OUTSIDE_CI("Xvfb is not installed");
    // The test's own connection breaks too: it is opened as the editor's are.
    Display* display = X11Connection::open();
    ASSERT_NE(display, nullptr);
    Window parent = makeHostWindow(display);
    // A kit frame: Mesa's GLX driver keeps memory past its unloading, which
    // the leak checker would report.
    auto* frameEditor = new FrameEditor(&effect());
    effect().setEditor(frameEditor);
    FakeFrame host;
    IPlugView* view = wrap->createView("editor");
    ASSERT_NE(view, nullptr);
    view->setFrame(&host);
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(parent), "X11EmbedWindowID"), kResultOk);
    CFrame* frame = frameEditor->getFrame();
    ASSERT_NE(frame, nullptr);

    server.reset();  // the X server ends
    ASSERT_NE(host.eventHandler, nullptr);
    // The first event handling after the server ends must not end the process; afterwards the
    // backend reports both connection and window dead.
    host.eventHandler->onFDIsSet(host.eventFd);
    EXPECT_EQ(host.eventHandler, nullptr);  // a dead connection is no longer watched
    auto* window = dynamic_cast<X11FrameBackend*>(frame->getBackend());
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->connectionAlive());
    EXPECT_FALSE(window->windowAlive());
    frame->setCursor(kCursorHand);  // nothing is sent on the dead connection
    frame->idle();
    // Closing still succeeds with the connection gone.
    EXPECT_EQ(view->removed(), kResultOk);
    view->release();
    EXPECT_FALSE(frameEditor->isOpen());
    // Closed through X11Connection, matching how it was opened.
    X11Connection::close(display);
    setFileDialogs(nullptr);
    // Resets the option menu presenter along with the file dialogs.
    setOptionMenuPresenter(nullptr);
}
