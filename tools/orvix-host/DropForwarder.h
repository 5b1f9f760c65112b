#pragma once
// Drops from other programs onto the editing host's window. Drag sources
// (file managers, desktops) address the top-level window under the pointer
// over the XDND protocol and never look inside it, so the top-level
// announces itself as a drop target and passes every message of a drag on
// to the window inside it that takes drops (the plug-in's view) under the
// pointer, as a host does for its plug-in windows. Answers go from that
// window straight to the source, naming the top-level. Where no window
// inside takes drops, the top-level refuses the drag itself.

#include <X11/Xlib.h>

namespace host {

class DropForwarder {
public:
    DropForwarder(Display* display, Window topLevel);
    DropForwarder(const DropForwarder&) = delete;
    DropForwarder& operator=(const DropForwarder&) = delete;

    // Takes a message of the protocol sent to the top-level; false for
    // every other message.
    bool handle(const XClientMessageEvent& message);

private:
    // The deepest window inside the top-level under the root point that
    // announces itself as a drop target; zero for none.
    Window targetAt(int rootX, int rootY);
    bool announces(Window window);
    void forward(Window to, const XClientMessageEvent& message);
    // The source's drag enters, or leaves, the window inside.
    void switchTarget(Window to);
    void answer(Atom type, long accepted);

    Display* display;
    Window topLevel;
    Atom aware, enter, position, status, leave, drop, finished;
    // The drag's XdndEnter, passed on to each window it comes over.
    XClientMessageEvent entered{};
    bool dragging = false;
    Window current = 0;
};

}  // namespace host
