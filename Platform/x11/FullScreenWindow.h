#pragma once
// A full-screen window of its own for the editor's window on X11: a
// top-level window over one monitor, asking the window manager for full
// screen (_NET_WM_STATE_FULLSCREEN) and placed over the monitor for a
// server without one. The editor's window moves into it, centred, and goes
// back to its parent and place when it closes. While it shows it holds the
// keyboard: every key typed there is sent on to the editor's window, so it
// reaches the editor however the pointer lies, except Escape, which closes
// it unless the handler refuses. It shares the editor window's connection;
// that window's back end hands it the events of its window.

#include "Platform/kit/KitTypes.h"

#include <memory>

class OGLFullScreenHandler;
struct _XDisplay;
union _XEvent;

class FullScreenWindow {
public:
    // screenIndex -1 takes the monitor under the pointer (the last in the
    // list that holds it), a missing one the first (primary); the index used
    // is written back, and contentRect becomes (0, 0, width, height) of that
    // monitor. Null when no window could be made.
    static std::unique_ptr<FullScreenWindow> open(_XDisplay* display, unsigned long editorWindow,
                                                  OGLFullScreenHandler* handler, CRect& contentRect, int& screenIndex);
    // Puts the editor's window back without asking the handler.
    ~FullScreenWindow();
    FullScreenWindow(const FullScreenWindow&) = delete;
    FullScreenWindow& operator=(const FullScreenWindow&) = delete;

    // Asks the handler; refused: false and the window stays. Otherwise the
    // handler is told, the editor's window goes back and this one closes.
    bool close();
    bool isOpen() const { return window != 0; }
    void bringToFront();
    unsigned long windowId() const { return window; }

    // Handles an event of this window; false for any other window's.
    bool handle(_XEvent& event);

private:
    FullScreenWindow() = default;
    void forwardKey(_XEvent event);
    void putEditorBack();

    _XDisplay* display = nullptr;
    OGLFullScreenHandler* handler = nullptr;
    unsigned long window = 0;
    unsigned long editorWindow = 0;
    // Where the editor's window lived before.
    unsigned long editorParent = 0;
    int editorX = 0, editorY = 0;
};
