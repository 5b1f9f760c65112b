#pragma once
// How a frame reaches the window system: repaint requests, its size, the
// cursor, the pointer and the start of a drag. A real window (X11) and the
// headless back end of tests implement it. The back end calls the frame's
// event handlers (mouse, wheel, keys, drags) and its drawRect when it paints.

#include "Platform/kit/KitTypes.h"

#include <cstdint>
#include <memory>

class CBitmap;
class CDropSource;
class CFrame;
class OGLFullScreenHandler;

class CFrameBackend {
public:
    virtual ~CFrameBackend() = default;
    // Asks for a repaint of rect (frame coordinates).
    virtual void invalidRect(const CRect& rect) = 0;
    // Resizes the window; false when the window system refused.
    virtual bool setSize(CCoord width, CCoord height) = 0;
    virtual void setCursor(CCursorType type) = 0;
    // The pointer in frame coordinates.
    virtual CPoint getPointerPosition() = 0;
    // The screen that shows the window as (0, 0, width, height); empty when
    // unknown (no window).
    virtual CRect getScreenSize() { return {}; }
    // Starts a drag of the source's items from the pointer's place; false when
    // no drag can start now (no button held).
    virtual bool startDrag(CDropSource* source, const CPoint& offset, CBitmap* dragBitmap) = 0;
    // The window the back end made for the frame (the parent of its drawing
    // surfaces); null when it made none.
    virtual void* nativeWindow() const { return nullptr; }
    // A drawing window laid over the frame's own (an OpenGL surface): it
    // covers the frame's window, so its exposures and maps must repaint the
    // frame too.
    virtual void watchSurface(void* surfaceWindow) { (void)surfaceWindow; }
    // Whether showPixels puts pixels anywhere: a frame that draws offscreen
    // for its window draws only where they can be shown.
    virtual bool showsPixels() const { return false; }
    // Shows pixels the frame drew itself (offscreen) in its window: width x
    // height pixels at (x, y), rows top first, 4 bytes each (red, green,
    // blue, alpha). False where there is no window to show them in.
    virtual bool showPixels(int x, int y, int width, int height, const uint8_t* rgba)
    {
        (void)x;
        (void)y;
        (void)width;
        (void)height;
        (void)rgba;
        return false;
    }
    // The frame's idle step: a back end without another event source polls
    // its window here.
    virtual void idle() {}
    // Shows the frame's window in a full-screen window of its own on monitor
    // screenIndex (-1: the one under the pointer), writing back the index
    // used; answers the full-screen size, empty when it cannot. Keys typed
    // there reach the frame; Escape leaves when the handler (may be null)
    // does not refuse, and the frame's window goes back to its place.
    virtual CRect openFullScreen(OGLFullScreenHandler* handler, int& screenIndex)
    {
        (void)handler;
        (void)screenIndex;
        return {};
    }
    // Leaves full screen as Escape does; false when none is open or the
    // handler refused.
    virtual bool closeFullScreen() { return false; }
    virtual bool isFullScreen() const { return false; }
    // The host's top-level window around the frame (the one its window
    // manager manages), which dialogs are made transient for; 0 when none.
    virtual unsigned long topLevelWindow() { return 0; }
    // False while the host has that window hidden (unmapped and not merely
    // minimised).
    virtual bool topLevelShown() const { return true; }
    // False also while the window is minimised: nothing of it can be seen.
    virtual bool topLevelViewable() const { return topLevelShown(); }
    // Brings the window that another program (by process id) shows, a
    // dialog of ours, in front and gives it the focus.
    virtual void raiseWindowOf(int processId) { (void)processId; }
    // Makes the window that another program (by process id) shows, a dialog
    // of ours, transient for the host's top-level window, so that it stays
    // in front of the editor: the dialog program may not do it itself.
    // False while that program shows no window yet.
    virtual bool attachWindowOf(int processId)
    {
        (void)processId;
        return true;
    }
};

using CFrameBackendFactory = std::unique_ptr<CFrameBackend> (*)(CFrame* frame, void* systemWindow);

// The factory frames use from now on; null restores the headless back end.
void setFrameBackendFactory(CFrameBackendFactory factory);
std::unique_ptr<CFrameBackend> makeFrameBackend(CFrame* frame, void* systemWindow);
