#include "Platform/x11/X11FrameBackend.h"

#include "Platform/kit/CFrame.h"
#include "Platform/kit/HeadlessFrameBackend.h"
#include "Platform/x11/FullScreenWindow.h"
#include "Platform/x11/X11Cursors.h"
#include "Platform/x11/X11DragPicture.h"
#include "Platform/x11/X11Modifiers.h"
#include "Platform/x11/X11PutPixels.h"
#include "Platform/x11/X11Screen.h"
#include "Platform/x11/X11TopLevel.h"
#include "Platform/x11/Xdnd.h"
#include "Platform/x11/X11Connection.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Presses of the same button this close in time (ms) and place (pixels)
// make a double click.
constexpr unsigned long kDoubleClickMs = 400;
constexpr int kDoubleClickSlop = 4;

// X errors while the window is made (a parent id that does not exist) are
// counted instead of ending the process, as Xlib's default handler would.
int trappedErrors = 0;
int trapError(Display*, XErrorEvent*)
{
    ++trappedErrors;
    return 0;
}

int32_t heldButtons(unsigned state)
{
    int32_t buttons = modifierButtons(state);
    if (state & Button1Mask) buttons |= kLButton;
    if (state & Button2Mask) buttons |= kMButton;
    if (state & Button3Mask) buttons |= kRButton;
    return buttons;
}

int32_t buttonBit(unsigned button)
{
    switch (button) {
        case Button1: return kLButton;
        case Button2: return kMButton;
        case Button3: return kRButton;
        default: return 0;
    }
}

unsigned char keyModifiers(unsigned state)
{
    unsigned char modifiers = 0;
    if (state & ShiftMask) modifiers |= MODIFIER_SHIFT;
    if (state & Mod1Mask) modifiers |= MODIFIER_ALTERNATE;
    if (state & Mod4Mask) modifiers |= MODIFIER_COMMAND;
    if (state & ControlMask) modifiers |= MODIFIER_CONTROL;
    return modifiers;
}

unsigned char virtualKey(KeySym sym)
{
    switch (sym) {
        case XK_BackSpace: return VKEY_BACK;
        case XK_Tab:
        // Shift+Tab: most keyboard maps send the left tab then.
        case XK_ISO_Left_Tab: return VKEY_TAB;
        case XK_Return: return VKEY_RETURN;
        case XK_Escape: return VKEY_ESCAPE;
        case XK_space: return VKEY_SPACE;
        case XK_End: return VKEY_END;
        case XK_Home: return VKEY_HOME;
        case XK_Left: return VKEY_LEFT;
        case XK_Up: return VKEY_UP;
        case XK_Right: return VKEY_RIGHT;
        case XK_Down: return VKEY_DOWN;
        case XK_KP_Enter: return VKEY_ENTER;
        case XK_Delete: return VKEY_DELETE;
        default: return 0;
    }
}

// The character a key symbol stands for: Latin-1 symbols are their own
// code, and symbols 0x1000100 and up carry any other Unicode character.
int32_t keysymCharacter(KeySym sym)
{
    if ((sym >= 0x20 && sym <= 0x7e) || (sym >= 0xa0 && sym <= 0xff)) return int32_t(sym);
    if (sym >= 0x1000100 && sym <= 0x110ffff) return int32_t(sym - 0x1000000);
    return 0;
}

// The code points of UTF-8 text; a broken sequence is skipped.
std::vector<int32_t> codePoints(const std::string& text)
{
    std::vector<int32_t> points;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const size_t length = lead < 0x80           ? 1
                              : (lead >> 5) == 0x6  ? 2
                              : (lead >> 4) == 0xe  ? 3
                              : (lead >> 3) == 0x1e ? 4
                                                    : 0;
        if (length == 0 || i + length > text.size()) {
            ++i;
            continue;
        }
        int32_t point = length == 1 ? lead : lead & (0x7f >> length);
        bool whole = true;
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            whole = whole && (next & 0xc0) == 0x80;
            point = point << 6 | (next & 0x3f);
        }
        if (whole) points.push_back(point);
        i += whole ? length : 1;
    }
    return points;
}

}  // namespace

std::unique_ptr<X11FrameBackend> X11FrameBackend::create(CFrame* frame, unsigned long parentWindow, int width,
                                                         int height)
{
    if (parentWindow == 0) return nullptr;
    Display* display = X11Connection::open();
    if (!display) return nullptr;
    std::unique_ptr<X11FrameBackend> backend(new X11FrameBackend);
    backend->frame = frame;
    backend->display = display;
    backend->windowWidth = width > 0 ? width : 1;
    backend->windowHeight = height > 0 ? height : 1;

    XSync(display, False);
    trappedErrors = 0;
    auto previous = XSetErrorHandler(trapError);
    XSetWindowAttributes attributes{};
    const long eventMask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask |
                           LeaveWindowMask | KeyPressMask | KeyReleaseMask | FocusChangeMask | StructureNotifyMask;
    attributes.event_mask = eventMask;
    attributes.background_pixel = BlackPixel(display, DefaultScreen(display));
    Window window =
        XCreateWindow(display, parentWindow, 0, 0, unsigned(backend->windowWidth), unsigned(backend->windowHeight), 0,
                      CopyFromParent, InputOutput, CopyFromParent, CWEventMask | CWBackPixel, &attributes);
    XMapWindow(display, window);
    XSync(display, False);
    bool failed = trappedErrors != 0;
    XSetErrorHandler(previous);
    if (failed) {
        X11Connection::close(display);
        backend->display = nullptr;
        return nullptr;
    }
    backend->window = window;
    backend->xdnd = std::make_unique<Xdnd>(display, window, frame);
    backend->openInputMethod(eventMask);
    backend->topLevelWindow();
    return backend;
}

void X11FrameBackend::openInputMethod(long eventMask)
{
    // The desktop's input method is named by XMODIFIERS; where it cannot be
    // reached, Xlib's own still composes and gives UTF-8.
    XSetLocaleModifiers("");
    XIM method = XOpenIM(display, nullptr, nullptr, nullptr);
    if (!method) {
        XSetLocaleModifiers("@im=none");
        method = XOpenIM(display, nullptr, nullptr, nullptr);
    }
    if (!method) return;
    XIC context = XCreateIC(method, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, window,
                            XNFocusWindow, window, nullptr);
    if (!context) {
        XCloseIM(method);
        return;
    }
    inputMethod = method;
    inputContext = context;
    // The method may want events of its own from the window.
    unsigned long wanted = 0;
    if (!XGetICValues(context, XNFilterEvents, &wanted, nullptr) && (wanted & ~static_cast<unsigned long>(eventMask)))
        XSelectInput(display, window, eventMask | long(wanted));
}

void X11FrameBackend::closeInputMethod()
{
    if (inputContext) XDestroyIC(inputContext);
    if (inputMethod) XCloseIM(inputMethod);
    inputContext = nullptr;
    inputMethod = nullptr;
}

X11FrameBackend::~X11FrameBackend()
{
    if (!display) return;
    xdnd.reset();
    fullScreen.reset();
    if (X11Connection::isLost(display)) {
        if (dragPicture) dragPicture->abandon();
        X11Connection::close(display);  // nothing can reach the server now
        return;
    }
    closeInputMethod();
    for (unsigned long cursor : cursors)
        if (cursor) XFreeCursor(display, cursor);
    if (blankCursor) XFreeCursor(display, blankCursor);
    dragPicture.reset();
    if (window) XDestroyWindow(display, window);
    X11Connection::close(display);
}

bool X11FrameBackend::connectionAlive() const { return display && !X11Connection::isLost(display); }

int X11FrameBackend::connectionFd() const { return ConnectionNumber(display); }

void X11FrameBackend::watchSurface(void* surfaceWindow)
{
    const Window surface = reinterpret_cast<Window>(surfaceWindow);
    if (!window || !surface || !connectionAlive()) return;
    // Other clients may select on a window too; the surface's own
    // connection reads no events.
    XSelectInput(display, surface, ExposureMask | StructureNotifyMask);
    XFlush(display);
    surfaces.insert(surface);
}

bool X11FrameBackend::showPixels(int x, int y, int width, int height, const uint8_t* rgba)
{
    return window && connectionAlive() && putPixels(display, window, x, y, width, height, rgba);
}

CRect X11FrameBackend::openFullScreen(OGLFullScreenHandler* handler, int& screenIndex)
{
    if (!window || !connectionAlive() || fullScreen) return {};
    CRect content;
    fullScreen = FullScreenWindow::open(display, window, handler, content, screenIndex);
    return fullScreen ? content : CRect();
}

bool X11FrameBackend::closeFullScreen()
{
    if (!fullScreen || !fullScreen->close()) return false;
    fullScreen.reset();
    return true;
}

unsigned long X11FrameBackend::topLevelWindow()
{
    if (topLevel || !window || !connectionAlive()) return topLevel;
    topLevel = findTopLevelWindow(display, window);
    // The host's window, not ours: only its map and unmap, its WM_STATE
    // (minimised or not) and its focus are wanted (other clients' selections
    // on it are their own).
    if (topLevel && topLevel != window)
        XSelectInput(display, topLevel, StructureNotifyMask | PropertyChangeMask | FocusChangeMask);
    // A host may make the editor before it shows its window: its map is
    // seen from now on.
    XWindowAttributes attributes{};
    if (topLevel && XGetWindowAttributes(display, topLevel, &attributes)) {
        topLevelMapped = attributes.map_state != IsUnmapped;
        topLevelIconic = windowIsIconic(display, topLevel);
    }
    return topLevel;
}

void X11FrameBackend::raiseWindowOf(int processId)
{
    if (connectionAlive()) activateWindowOfProcess(display, processId);
}

bool X11FrameBackend::attachWindowOf(int processId)
{
    const unsigned long host = topLevelWindow();
    // Without a host window there is nothing to stay in front of.
    if (!host || !connectionAlive()) return true;
    return makeWindowOfProcessTransientFor(display, processId, host);
}

unsigned long X11FrameBackend::fullScreenWindowId() const { return fullScreen ? fullScreen->windowId() : 0; }

bool X11FrameBackend::setSize(CCoord width, CCoord height)
{
    if (!window || !connectionAlive() || width < 1 || height < 1) return false;
    windowWidth = int(width);
    windowHeight = int(height);
    XResizeWindow(display, window, unsigned(windowWidth), unsigned(windowHeight));
    XSync(display, False); // a caller that asks the server next must see the new size
    return true;
}

void X11FrameBackend::setCursor(CCursorType type)
{
    if (!window || !connectionAlive()) return;
    auto index = size_t(type) < std::size(cursors) ? size_t(type) : 0;
    if (!cursors[index]) cursors[index] = XCreateFontCursor(display, cursorShape(CCursorType(index)));
    shownCursor = index;
    if (!cursorHidden) XDefineCursor(display, window, cursors[index]);
    XFlush(display);
}

// Hidden is an invisible cursor on the window: it shows while the pointer is
// over the editor and while a press in it holds the pointer, which is when
// widgets hide it.
void X11FrameBackend::hideCursor(bool hide)
{
    if (!window || hide == cursorHidden) return;
    cursorHidden = hide;
    if (hide) {
        if (!blankCursor) {
            static const char noBits[1] = {0};
            Pixmap bits = XCreateBitmapFromData(display, window, noBits, 1, 1);
            XColor black{};
            blankCursor = XCreatePixmapCursor(display, bits, bits, &black, &black, 0, 0);
            XFreePixmap(display, bits);
        }
        XDefineCursor(display, window, blankCursor);
    } else if (cursors[shownCursor]) {
        XDefineCursor(display, window, cursors[shownCursor]);
    } else {
        XUndefineCursor(display, window);
    }
    XFlush(display);
}

CPoint X11FrameBackend::getPointerPosition()
{
    if (!window || !connectionAlive()) return {};
    // The pointer events keep the position; only before the first one does
    // the editor's idle step ask the server (a round trip every frame
    // otherwise).
    if (pointerKnown) return pointer;
    Window root, child;
    int rootX, rootY, x = 0, y = 0;
    unsigned state;
    if (XQueryPointer(display, window, &root, &child, &rootX, &rootY, &x, &y, &state))
        rememberPointer({CCoord(x), CCoord(y)});
    return {CCoord(x), CCoord(y)};
}

CRect X11FrameBackend::getScreenSize()
{
    if (!window) return {};
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), windowWidth / 2, windowHeight / 2, &x, &y,
                          &child);
    CRect monitor = x11MonitorAt(display, x, y);
    return CRect(0, 0, monitor.width(), monitor.height());
}

CRect X11FrameBackend::takeRepaint()
{
    CRect area = pendingRepaint;
    pendingRepaint = {};
    return area;
}

void X11FrameBackend::idle()
{
    if (!watchedByRunLoop || (connectionAlive() && XEventsQueued(display, QueuedAlready) > 0)) processEvents();
}

void X11FrameBackend::processEvents()
{
    while (connectionAlive() && XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        handle(event);
    }
    // The server went away: the window went with it.
    if (!connectionAlive()) window = 0;
    if (xdnd && connectionAlive()) xdnd->checkTimeout();
    if (connectionAlive()) followDrag();
}

bool X11FrameBackend::startDrag(CDropSource* source, const CPoint&, CBitmap* dragBitmap)
{
    if (!window || !connectionAlive() || !xdnd->startDrag(source)) return false;
    const CPoint where = xdnd->dragPointer();
    if (dragBitmap) dragPicture = std::make_unique<X11DragPicture>(display, dragBitmap, int(where.x), int(where.y));
    return true;
}

void X11FrameBackend::followDrag()
{
    if (!dragPicture) return;
    if (!xdnd || !xdnd->dragging()) {
        dragPicture.reset();
        return;
    }
    const CPoint where = xdnd->dragPointer();
    dragPicture->follow(int(where.x), int(where.y));
}

unsigned long X11FrameBackend::dragPictureWindow() const { return dragPicture ? dragPicture->windowId() : 0; }

// Clicks take the keyboard, as an embedded window must ask for it. Focus on
// a window that is not viewable is an X error, so that is checked first.
void X11FrameBackend::takeKeyboardFocus()
{
    Window focused = 0;
    int revert = 0;
    XGetInputFocus(display, &focused, &revert);
    if (focused == window) return;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable)
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
}

// A window manager focuses the window clicked into (its own frame or the
// host's window around ours) before the press reaches us; with the focus
// on a window around this one, the keys go to the window under the
// pointer, so they still come here while the pointer is inside. The press
// then takes the keyboard back (takeKeyboardFocus).
bool X11FrameBackend::keysStillReachWindow()
{
    Window focused = 0;
    int revert = 0;
    XGetInputFocus(display, &focused, &revert);
    if (focused == window) return true;
    if (focused == None || focused == PointerRoot || !isAround(focused)) return false;
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned mask = 0;
    return XQueryPointer(display, window, &root, &child, &rootX, &rootY, &x, &y, &mask) && x >= 0 && y >= 0 &&
           x < windowWidth && y < windowHeight;
}

// Whether `outer` is one of the windows this window lies in.
bool X11FrameBackend::isAround(unsigned long outer)
{
    for (Window current = window;;) {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, current, &root, &parent, &children, &count)) return false;
        if (children) XFree(children);
        if (parent == outer) return true;
        if (parent == 0 || parent == root) return false;
        current = parent;
    }
}

int32_t X11FrameBackend::clickButtons(unsigned button, unsigned long time, int x, int y)
{
    bool doubleClick = button == lastButton && time - lastPressTime <= kDoubleClickMs &&
                       std::abs(x - lastX) <= kDoubleClickSlop && std::abs(y - lastY) <= kDoubleClickSlop;
    // A third press starts a new pair.
    lastButton = doubleClick ? 0 : button;
    lastPressTime = time;
    lastX = x;
    lastY = y;
    return buttonBit(button) | (doubleClick ? kDoubleClick : 0);
}

void X11FrameBackend::handle(XEvent& event)
{
    // The input method takes the keys it composes from (a dead key, a
    // desktop method's typing); it gives the result as a key of its own.
    if (inputContext && XFilterEvent(&event, None)) return;
    if (fullScreen && fullScreen->handle(event)) {
        if (!fullScreen->isOpen()) fullScreen.reset();
        return;
    }
    if (xdnd && xdnd->handle(event)) return;
    switch (event.type) {
        case Expose: {
            const XExposeEvent& e = event.xexpose;
            if (e.window == window)
                frame->invalidRect(CRect(e.x, e.y, e.x + e.width, e.y + e.height));
            else if (e.count == 0 && surfaces.count(e.window))
                frame->invalid();  // a surface draws the whole frame at once
            break;
        }
        case MapNotify:
            if (topLevel && event.xmap.window == topLevel) topLevelMapped = true;
            // A window that shows again (its own map, or a host hiding and
            // showing it) has lost its pixels.
            if (event.xmap.window == window || event.xmap.window == topLevel || surfaces.count(event.xmap.window))
                frame->invalid();
            break;
        case UnmapNotify:
            if (topLevel && event.xunmap.window == topLevel) {
                topLevelMapped = false;
                topLevelIconic = windowIsIconic(display, topLevel);
            }
            break;
        case PropertyNotify:
            // A window manager minimising the window unmaps it and marks it
            // iconic, in either order; one withdrawing it marks it withdrawn.
            if (topLevel && event.xproperty.window == topLevel &&
                event.xproperty.atom == XInternAtom(display, "WM_STATE", False))
                topLevelIconic = windowIsIconic(display, topLevel);
            break;
        case ButtonPress: {
            const XButtonEvent& e = event.xbutton;
            CPoint where{CCoord(e.x), CCoord(e.y)};
            rememberPointer(where);
            takeKeyboardFocus();
            if (e.button >= 4 && e.button <= 7) {
                auto axis = e.button <= 5 ? kMouseWheelAxisY : kMouseWheelAxisX;
                float distance = (e.button == 4 || e.button == 6) ? 1.0f : -1.0f;
                frame->onWheel(where, axis, distance, modifierButtons(e.state));
            } else if (buttonBit(e.button)) {
                frame->onMouseDown(where, clickButtons(e.button, e.time, e.x, e.y) | modifierButtons(e.state));
            }
            break;
        }
        case ButtonRelease: {
            const XButtonEvent& e = event.xbutton;
            CPoint where{CCoord(e.x), CCoord(e.y)};
            rememberPointer(where);
            if (!buttonBit(e.button)) break;
            frame->onMouseUp(where, buttonBit(e.button) | modifierButtons(e.state));
            break;
        }
        case MotionNotify: {
            const XMotionEvent& e = event.xmotion;
            CPoint where{CCoord(e.x), CCoord(e.y)};
            rememberPointer(where);
            frame->onMouseMoved(where, heldButtons(e.state));
            break;
        }
        case EnterNotify:
        case LeaveNotify: {
            const XCrossingEvent& e = event.xcrossing;
            // Crossings to and from the window's own drawing surface keep
            // the pointer inside the editor.
            if (e.detail == NotifyInferior) break;
            CPoint where{CCoord(e.x), CCoord(e.y)};
            rememberPointer(where);
            if (event.type == EnterNotify)
                frame->onMouseEntered(where, heldButtons(e.state));
            else
                frame->onMouseExited(where, heldButtons(e.state));
            break;
        }
        case KeyPress:
        case KeyRelease: handleKey(event); break;
        case MappingNotify:
            // Keys mapped anew (a tool typing characters the keyboard lacks
            // binds them to spare keys): key symbols are read afresh.
            XRefreshKeyboardMapping(&event.xmapping);
            break;
        case FocusIn: {
            const XFocusChangeEvent& e = event.xfocus;
            if (e.window == window) {
                if (e.detail != NotifyPointer) keysGoneOut = false;
                if (inputContext) XSetICFocus(inputContext);
            } else if (e.window == topLevel && keysGoneOut &&
                       (e.mode == NotifyNormal || e.mode == NotifyWhileGrabbed) &&
                       (e.detail == NotifyNonlinear || e.detail == NotifyAncestor)) {
                // The host's window has the keys again (a dialog over it
                // closed, the user came back to it), and they were ours when
                // they left it: they come back here, as a press would bring
                // them, wherever the pointer is.
                keysGoneOut = false;
                takeKeyboardFocus();
            }
            break;
        }
        case FocusOut: {
            // Focus moving between this window and its own children, to the
            // pointer, into or out of a grab, or anywhere the keys still
            // reach this window is not a loss: an open text field would
            // close under the keys meant for it.
            const XFocusChangeEvent& e = event.xfocus;
            if (e.window != window || e.detail == NotifyInferior || e.detail == NotifyPointer || e.mode == NotifyGrab ||
                e.mode == NotifyUngrab || keysStillReachWindow())
                break;
            // Gone to a window that is not around this one (another
            // program's, a dialog's), or to none: not the host's choice.
            keysGoneOut = e.detail == NotifyNonlinear || e.detail == NotifyPointerRoot || e.detail == NotifyDetailNone;
            if (inputContext) XUnsetICFocus(inputContext);
            frame->onFocusLost();
            break;
        }
        case ConfigureNotify:
            if (event.xconfigure.window == window) {
                windowWidth = event.xconfigure.width;
                windowHeight = event.xconfigure.height;
            }
            break;
        case DestroyNotify:
            // The host destroyed its window and ours with it: nothing is left to
            // draw into or to destroy.
            if (event.xdestroywindow.window == window) window = 0;
            if (event.xdestroywindow.window == topLevel) topLevel = 0;
            surfaces.erase(event.xdestroywindow.window);
            break;
        default: break;
    }
}

void X11FrameBackend::handleKey(XEvent& event)
{
    XKeyEvent& e = event.xkey;
    KeySym sym = NoSymbol;
    std::string typed;
    if (event.type == KeyPress && inputContext) {
        std::string text(64, '\0');
        Status status = XLookupNone;
        int length = Xutf8LookupString(inputContext, &e, text.data(), int(text.size()), &sym, &status);
        if (status == XBufferOverflow) {
            // A long text (an input method's whole phrase) waits for a
            // buffer of its size.
            text.resize(size_t(length));
            length = Xutf8LookupString(inputContext, &e, text.data(), length, &sym, &status);
        }
        if (status == XLookupChars || status == XLookupBoth) typed.assign(text.data(), size_t(std::max(length, 0)));
        if (status != XLookupKeySym && status != XLookupBoth) sym = NoSymbol;
    } else {
        char text[8] = {};
        XLookupString(&e, text, sizeof text, &sym, nullptr);
    }
    VstKeyCode key{};
    key.virt = virtualKey(sym);
    key.modifier = keyModifiers(e.state);
    auto deliver = [&] {
        if (event.type == KeyPress)
            frame->onKeyDown(key);
        else
            frame->onKeyUp(key);
    };
    // Keys that type no text (Return, the arrows), keys with Control (a
    // command: Ctrl+A still reads as 'a'), and releases carry the character
    // of their key symbol, which Shift has already chosen.
    if (key.virt != 0 || (e.state & ControlMask) || typed.empty()) {
        key.character = keysymCharacter(sym);
        if (key.virt != 0 || key.character != 0) deliver();
        return;
    }
    // Text: every character the method gave, control characters aside.
    for (int32_t point : codePoints(typed)) {
        if (point < 0x20 || point == 0x7f) continue;
        key.character = point;
        deliver();
    }
}

std::unique_ptr<CFrameBackend> makeX11FrameBackend(CFrame* frame, void* systemWindow)
{
    const CRect& size = frame->getViewSize();
    if (auto backend = X11FrameBackend::create(frame, reinterpret_cast<unsigned long>(systemWindow), int(size.width()),
                                               int(size.height())))
        return backend;
    return std::make_unique<HeadlessFrameBackend>(frame);
}
