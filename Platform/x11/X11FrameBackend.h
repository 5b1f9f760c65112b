#pragma once
// The frame's window on X11: a child of the host's window with a connection
// of its own. Exposes, buttons 1-3 (with double clicks), the wheel (buttons
// 4-7), motion, enter and leave, keys with their modifiers, focus and
// configure become the frame's events when processEvents runs, which the
// host's run loop calls when the connection's descriptor is readable and the
// frame's idle step calls where no run loop is offered. Typed text comes
// through an input method (the desktop's, else Xlib's own, which composes
// dead keys): every character it gives reaches the frame, one key event per
// character, as its Unicode value. Drawing happens in the OpenGL child
// windows, which select no input, so their events reach this window; their
// exposures and maps are watched on this connection and repaint the whole
// frame (the window under them is never exposed). Where no OpenGL window
// can be made, the frame draws offscreen and its pixels are put on this
// window (showPixels).

#include "Platform/kit/CFrameBackend.h"

#include <cstdint>
#include <memory>
#include <set>

class FullScreenWindow;
class Xdnd;
class X11DragPicture;

class X11FrameBackend : public CFrameBackend {
public:
    // Null when the display cannot be opened or the parent window does not
    // exist; the frame then falls back to the headless back end.
    static std::unique_ptr<X11FrameBackend> create(CFrame* frame, unsigned long parentWindow, int width, int height);
    ~X11FrameBackend() override;
    X11FrameBackend(const X11FrameBackend&) = delete;
    X11FrameBackend& operator=(const X11FrameBackend&) = delete;

    void invalidRect(const CRect& rect) override { pendingRepaint.unite(rect); }
    bool setSize(CCoord width, CCoord height) override;
    void setCursor(CCursorType type) override;
    // Hides the pointer over the window, or shows it again with the cursor
    // last set.
    void hideCursor(bool hide);
    bool isCursorHidden() const { return cursorHidden; }
    CPoint getPointerPosition() override;
    // The monitor under the window's centre.
    CRect getScreenSize() override;
    // Drags go to other programs over XDND; the drag's bitmap follows the
    // pointer in a window of its own (the offset is not used: the picture
    // keeps beside the pointer, see X11DragPicture).
    bool startDrag(CDropSource* source, const CPoint& offset, CBitmap* dragBitmap) override;
    void* nativeWindow() const override { return reinterpret_cast<void*>(window); }
    void watchSurface(void* surfaceWindow) override;
    bool showsPixels() const override { return window != 0; }
    bool showPixels(int x, int y, int width, int height, const uint8_t* rgba) override;
    CRect openFullScreen(OGLFullScreenHandler* handler, int& screenIndex) override;
    bool closeFullScreen() override;
    bool isFullScreen() const override { return fullScreen != nullptr; }
    // Found when the window is made, and watched from then on, so that a
    // host hiding it is seen.
    unsigned long topLevelWindow() override;
    bool topLevelShown() const override { return topLevelMapped || topLevelIconic; }
    bool topLevelViewable() const override { return topLevelMapped && !topLevelIconic; }
    void raiseWindowOf(int processId) override;
    bool attachWindowOf(int processId) override;
    // The full-screen window's id while one shows, else 0.
    unsigned long fullScreenWindowId() const;
    // Polls the window unless the host's run loop watches the connection;
    // even then it handles the events a round trip (drawing, a pointer
    // query) already read into Xlib's queue, which the descriptor no longer
    // shows: they would otherwise wait for the server's next byte.
    void idle() override;
    // The host's run loop calls processEvents when events arrive.
    void setWatchedByRunLoop(bool watched) { watchedByRunLoop = watched; }

    // Handles every event waiting on the connection.
    void processEvents();
    // The connection's file descriptor, for the host's run loop.
    int connectionFd() const;
    unsigned long windowId() const { return window; }
    // False once the window was destroyed from outside (its parent vanished)
    // or the X server went away.
    bool windowAlive() const { return window != 0; }
    // False once the X server went away; the host's run loop should stop
    // watching the connection then.
    bool connectionAlive() const;
    int width() const { return windowWidth; }
    int height() const { return windowHeight; }
    // What exposes and invalidations asked to repaint since the last take.
    CRect takeRepaint();
    // Drag and drop with other programs.
    Xdnd& dragAndDrop() { return *xdnd; }
    // The window showing our drag's picture; 0 when none is shown.
    unsigned long dragPictureWindow() const;

private:
    X11FrameBackend() = default;
    void handle(union _XEvent& event);
    void handleKey(union _XEvent& event);
    void takeKeyboardFocus();
    // Whether keys typed now still come to this window, whatever a focus
    // change just said.
    bool keysStillReachWindow();
    bool isAround(unsigned long outer);
    // Opens the input method and its context for the window; without one,
    // keys give the characters of their key symbols.
    void openInputMethod(long eventMask);
    void closeInputMethod();
    int32_t clickButtons(unsigned button, unsigned long time, int x, int y);

    CFrame* frame = nullptr;
    struct _XDisplay* display = nullptr;
    unsigned long window = 0;
    struct _XIM* inputMethod = nullptr;
    struct _XIC* inputContext = nullptr;
    unsigned long cursors[10] = {};
    unsigned long blankCursor = 0;
    size_t shownCursor = 0;
    bool cursorHidden = false;
    // The pointer's last position in the window, from its events.
    CPoint pointer;
    bool pointerKnown = false;
    void rememberPointer(const CPoint& where)
    {
        pointer = where;
        pointerKnown = true;
    }
    int windowWidth = 0, windowHeight = 0;
    unsigned long topLevel = 0;
    bool topLevelMapped = true;
    bool topLevelIconic = false;  // minimised by the window manager
    // This window had the keys when they went to a window outside the host's:
    // when the host's window gets them back, this one takes them.
    bool keysGoneOut = false;
    CRect pendingRepaint;
    std::set<unsigned long> surfaces;
    std::unique_ptr<Xdnd> xdnd;
    std::unique_ptr<FullScreenWindow> fullScreen;
    std::unique_ptr<X11DragPicture> dragPicture;
    // Moves the drag's picture to the pointer, or drops it once the drag ended.
    void followDrag();
    bool watchedByRunLoop = false;
    // The last press, for double clicks.
    unsigned lastButton = 0;
    unsigned long lastPressTime = 0;
    int lastX = 0, lastY = 0;
};

// The factory for setFrameBackendFactory: an X11 window when systemWindow is
// an X window id that exists, else the headless back end.
std::unique_ptr<CFrameBackend> makeX11FrameBackend(CFrame* frame, void* systemWindow);
