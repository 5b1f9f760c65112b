#pragma once
// Drag and drop with other programs over the freedesktop XDND protocol
// (version 5), for one frame window: as a target it takes drags of files
// (text/uri-list), UTF-8 text and our private data from any program and
// hands them to the frame's views through DragSession; as a source it
// carries drags that start in the frame to any XDND-aware window. Windows of
// this process are reached directly rather than through the X server, so
// that the drag's pasteboard turns from private data to files and back
// exactly as the pointer leaves and re-enters an editor. Sources address the
// top-level window only: in a host's window that takes no drops itself, the
// top-level announces this window as its proxy while it lives; a host that
// takes drops forwards them here. Data from other
// programs is read whole (no incremental transfers), within XdndPayload's
// caps. Everything runs on the UI thread from the window's event handling.

#include "Platform/kit/KitTypes.h"
#include "Platform/kit/Pasteboard.h"

#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <vector>

class CDropSource;
class CFrame;

class Xdnd {
public:
    // Marks window as a drop target; display is the window's connection.
    Xdnd(Display* display, Window window, CFrame* frame);
    ~Xdnd();
    Xdnd(const Xdnd&) = delete;
    Xdnd& operator=(const Xdnd&) = delete;

    // Takes the events of the protocol, and pointer events while our drag
    // runs; false for every other event, which the window handles.
    bool handle(XEvent& event);
    // Starts a drag of source while the left button is held; false when it is
    // not (a drag starts only from a press or a move with the button down).
    bool startDrag(CDropSource* source);
    // Ends our drag as failed when the target never answered its drop.
    void checkTimeout();
    bool dragging() const { return drag.active; }
    // Where the pointer of our drag is, on the root window.
    CPoint dragPointer() const { return CPoint{CCoord(drag.rootX), CCoord(drag.rootY)}; }
    // What our drag offers now.
    const Pasteboard& dragPasteboard() const { return drag.pasteboard; }

private:
    struct Atoms;
    // The modifier keys held now (the XDND messages carry none).
    int32_t pointerModifiers();
    // A drag of ours over one of our own windows, without the X server.
    int32_t localEnter(Pasteboard& pasteboard, int rootX, int rootY, int32_t modifiers);
    int32_t localMove(Pasteboard& pasteboard, int rootX, int rootY, int32_t modifiers);
    void localLeave(Pasteboard& pasteboard, int rootX, int rootY);
    bool localDrop(Pasteboard& pasteboard, int rootX, int rootY, int32_t modifiers);
    CPoint framePoint(int rootX, int rootY);

    // Target side, for drags from other programs.
    void onEnter(const XClientMessageEvent& message);
    void onPosition(const XClientMessageEvent& message);
    void onLeave(const XClientMessageEvent& message);
    void onDrop(const XClientMessageEvent& message);
    void onSelectionNotify(const XSelectionEvent& event);
    void fetchNext();
    void dataArrived();
    void answerPosition();
    void finishDrop();
    void sendStatus(int32_t operation);
    void resetIncoming();

    // Source side.
    void pointerMoved(int rootX, int rootY, Time time);
    void buttonReleased(Time time);
    Window targetAt(int rootX, int rootY, long& version);
    void enterTarget(Window target, long version, int rootX, int rootY, Time time);
    void leaveTarget();
    void sendPosition(Time time);
    void sendDrop(Time time);
    void onStatus(const XClientMessageEvent& message);
    void onFinished(const XClientMessageEvent& message);
    void onSelectionRequest(const XSelectionRequestEvent& request);
    void endDrag(int32_t operation);
    void showDragCursor(int32_t operation);
    std::vector<Atom> offeredTypes() const;

    // from: the window named as the sender, this one when zero.
    bool send(Window to, long type, long l1, long l2, long l3, long l4, Window from = 0);
    Window topLevel();
    void claimTopLevel();
    void releaseTopLevel();
    Atom actionAtom(int32_t operation) const;

    Display* display;
    Window window;
    CFrame* frame;
    Atoms* atoms;
    // Whether the last pointer event had the left button down.
    bool leftButtonDown = false;
    // Where that event was, on the root window.
    int pressX = 0, pressY = 0;
    Cursor copyCursor = 0, refusedCursor = 0, defaultCursor = 0;
    // The host's top-level window that announces this one as its proxy.
    Window proxiedTopLevel = 0;

    struct Incoming {
        Window source = 0;
        Window addressed = 0;
        long version = 0;
        std::vector<Atom> toFetch;
        size_t fetched = 0;
        bool fetching = false;
        bool ready = false;
        bool entered = false;
        bool dropPending = false;
        int rootX = 0, rootY = 0;
        bool positionKnown = false;
        Time time = CurrentTime;
        int32_t operation = 0;
        Pasteboard pasteboard;
    } incoming;

    struct Outgoing {
        bool active = false;
        Pasteboard pasteboard;
        Window target = 0;
        Xdnd* localTarget = nullptr;
        long version = 0;
        bool awaitingStatus = false;
        bool positionPending = false;
        bool accepted = false;
        int32_t operation = 0;
        bool releasePending = false;
        bool dropSent = false;
        std::chrono::steady_clock::time_point dropDeadline;
        int rootX = 0, rootY = 0;
        Time time = CurrentTime;
        int32_t modifiers = 0;  // the keys of the drag's latest pointer event
    } drag;
};
