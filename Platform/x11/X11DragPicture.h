#pragma once
// The picture of a drag that starts in a frame, shown in a small
// override-redirect window beside the pointer while the drag runs. It sits
// below and right of the pointer, never under it, so the window under the
// pointer (the drop target) is still the one found there.

#include <X11/Xlib.h>

class CBitmap;

class X11DragPicture {
public:
    // Distance from the pointer to the picture's top left corner, in pixels.
    static constexpr int kGap = 12;

    // Shows the bitmap's pixels beside the root point; nothing for a bitmap
    // without pixels or an empty one.
    X11DragPicture(Display* display, const CBitmap* bitmap, int rootX, int rootY);
    ~X11DragPicture();
    X11DragPicture(const X11DragPicture&) = delete;
    X11DragPicture& operator=(const X11DragPicture&) = delete;

    void follow(int rootX, int rootY);
    Window windowId() const { return window; }
    // The server went away, and the window and pixmap with it.
    void abandon() { window = picture = 0; }

private:
    Display* display;
    Window window = 0;
    Pixmap picture = 0;
};
