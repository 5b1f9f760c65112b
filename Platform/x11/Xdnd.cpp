/*
 * Speaks the XDND protocol for one frame window, both as a drop target and as a drag source. The
 * owner passes each X event to handle(), which reports whether it was consumed. As a target, an
 * enter records the offered types; the first position fetches them one at a time through
 * XConvertSelection and SelectionNotify; then DragSession is told of enter, move or drop, and
 * XdndStatus or XdndFinished answers the source. As a source, startDrag owns XdndSelection and
 * grabs the pointer, follows the aware window under it with one position outstanding at a time,
 * and ends on XdndFinished, Escape or checkTimeout. Drags between frames of this process skip the
 * server through the localTargets registry and call the other Xdnd's local methods directly.
 */
#include "Platform/x11/Xdnd.h"

#include "Platform/kit/CDropSource.h"
#include "Platform/kit/CFrame.h"
#include "Platform/kit/DragSession.h"
#include "Platform/x11/X11Cursors.h"
#include "Platform/x11/X11Modifiers.h"
#include "Platform/x11/XdndPayload.h"

#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <algorithm>
#include <map>
#include <string>

namespace {

// Written to XdndAware and sent in XdndEnter. Peers' versions are clamped to it with std::min, so
// version-5 features are used only when both sides speak 5.
constexpr long kVersion = 5;
// How long a target may take to answer a drop (or the position before it).
constexpr auto kFinishTimeout = std::chrono::seconds(5);
// Interned below as an atom name like the other types.
const char* const kUtf8Plain = "text/plain;charset=utf-8";

// The drop targets of this process by window; their drags skip the server.
std::map<Window, Xdnd*>& localTargets()
{
    // Built on first use. Each constructor adds its window and the destructor erases it, so a
    // lookup finds only live Xdnd objects.
    static std::map<Window, Xdnd*> targets;
    return targets;
}

// Requests to windows of other programs fail when those windows vanish; such
// errors are counted here instead of ending the process, as Xlib's default
// handler would. Main thread only, as all of Xlib's use here.
class ErrorTrap {
public:
    explicit ErrorTrap(Display* display) : display(display)
    {
        // Syncing first sends requests made before the trap to the previous handler, so their
        // errors are not counted here.
        XSync(display, False);
        // The counter is static because Xlib's handler is a plain function with no user pointer;
        // resetting it makes only this trap's requests count.
        errors = 0;
        previous = XSetErrorHandler(count);
    }
    ~ErrorTrap()
    {
        // Syncing before restoring lets errors from the trapped requests arrive while count is
        // still installed.
        XSync(display, False);
        XSetErrorHandler(previous);
    }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;
    // Whether a request since the trap was set failed.
    bool failed()
    {
        // Errors arrive asynchronously; without this round trip, a request that just failed would
        // not be counted yet.
        XSync(display, False);
        return errors != 0;
    }

private:
    static int count(Display*, XErrorEvent*)
    {
        ++errors;
        // Xlib ignores the handler's return value.
        return 0;
    }
    static inline int errors = 0;
    Display* display;
    int (*previous)(Display*, XErrorEvent*);
};

// A whole property in format 8 (bytes) or 32 (longs, as Xlib hands them
// out); nothing when it is missing, of another type than wanted
// (AnyPropertyType takes any), or longer than limit units. Windows of other
// programs are read under an ErrorTrap.
bool readProperty(Display* display, Window window, Atom property, Atom wanted, int format, size_t limit,
                  std::vector<uint8_t>& bytes, bool remove)
{
    Atom type = None;
    int actualFormat = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // In memory, format-32 items are longs (8 bytes on LP64 platforms) and format-8 items are
    // single bytes.
    size_t unit = format == 32 ? sizeof(long) : 1;
    // The length counts 32-bit units. For bytes, limit/4+1 asks for just past limit, so a longer
    // property is caught. With limit 10, 3 units are read: an 11-byte property gives count 11 >
    // 10, and a 13-byte one leaves after at 1.
    long words = long(format == 32 ? limit : limit / 4 + 1);
    // With remove set, Xlib deletes the property only when it was read to the end.
    int status = XGetWindowProperty(display, window, property, 0, words, remove ? True : False, wanted, &type,
                                    &actualFormat, &count, &after, &data);
    // type None means the property is missing. after == 0 means the whole property was read, and a
    // format other than the one asked for is refused.
    bool ok = status == Success && data && type != None && actualFormat == format && after == 0 && count <= limit;
    if (ok) bytes.assign(data, data + count * unit);
    if (data) XFree(data);
    return ok;
}

}  // namespace

// The members are filled as one array in the same order as the names in the constructor, so the
// order and the count of both must match.
struct Xdnd::Atoms {
    Atom aware, enter, position, status, leave, drop, finished, selection, typeList, actionCopy, actionMove, uriList,
        utf8String, utf8Plain, privateType, targets, property, proxy, wmState;
};

Xdnd::Xdnd(Display* display, Window window, CFrame* frame)
    : display(display), window(window), frame(frame), atoms(new Atoms)
{
    const char* names[] = {"XdndAware",      "XdndEnter",      "XdndPosition",  "XdndStatus",   "XdndLeave",
                           "XdndDrop",       "XdndFinished",   "XdndSelection", "XdndTypeList", "XdndActionCopy",
                           "XdndActionMove", "text/uri-list",  "UTF8_STRING",   kUtf8Plain,     kPrivatePasteboardType,
                           "TARGETS",        "ORVIX_XDND_DATA", "XdndProxy",     "WM_STATE"};
    // Checks only that the counts match; the order is kept by hand.
    static_assert(sizeof names / sizeof *names == sizeof(Atoms) / sizeof(Atom));
    // Interns all the names in one round trip, writing the atoms straight into the struct as
    // consecutive Atoms.
    XInternAtoms(display, const_cast<char**>(names), int(std::size(names)), False, reinterpret_cast<Atom*>(atoms));
    long version = kVersion;
    // Announces our own window as a target for the highest version we speak.
    XChangeProperty(display, window, atoms->aware, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&version), 1);
    localTargets()[window] = this;
    claimTopLevel();
}

Xdnd::~Xdnd()
{
    // Withdraws the proxy before the registry forgets this window.
    releaseTopLevel();
    localTargets().erase(window);
    // Drags of this process that are over this window lose their target
    // without being told views that are already gone.
    for (auto& [id, other] : localTargets())
        if (other->drag.localTarget == this) {
            other->drag.localTarget = nullptr;
            other->drag.target = 0;
            DragSession::dropTargetClosed();
        }
    // A drag from another program was over this frame's views.
    if (incoming.entered) DragSession::dropTargetClosed();
    // Our own drag is still running: the target is told it left, the grab is dropped, and the drag
    // ends with no operation.
    if (drag.active) {
        if (drag.localTarget)
            DragSession::dropTargetClosed();
        else if (drag.target)
            send(drag.target, long(atoms->leave), 0, 0, 0, 0);
        XUngrabPointer(display, CurrentTime);
        DragSession::dragEnded(nullptr, kDragOperationNone);
    }
    if (copyCursor) XFreeCursor(display, copyCursor);
    if (refusedCursor) XFreeCursor(display, refusedCursor);
    if (defaultCursor) XFreeCursor(display, defaultCursor);
    delete atoms;
}

// Pointer events are consumed only during a drag, so the frame's normal handling sees them
// otherwise.
bool Xdnd::handle(XEvent& event)
{
    switch (event.type) {
        case ButtonPress:
        case ButtonRelease:
            // The button state and position are kept on every event, because startDrag may begin
            // only while the left button is down and starts at the last position seen.
            if (event.xbutton.button == Button1) leftButtonDown = event.type == ButtonPress;
            pressX = event.xbutton.x_root;
            pressY = event.xbutton.y_root;
            // Releasing the left button during a drag is the drop, carrying the keys held at that
            // moment.
            if (drag.active && event.type == ButtonRelease && event.xbutton.button == Button1) {
                drag.modifiers = modifierButtons(event.xbutton.state);
                buttonReleased(event.xbutton.time);
            }
            return drag.active;
        case MotionNotify:
            leftButtonDown = (event.xmotion.state & Button1Mask) != 0;
            pressX = event.xmotion.x_root;
            pressY = event.xmotion.y_root;
            if (drag.active) {
                drag.modifiers = modifierButtons(event.xmotion.state);
                pointerMoved(event.xmotion.x_root, event.xmotion.y_root, event.xmotion.time);
            }
            return drag.active;
        case KeyPress:
            // Index 0 gives the unshifted keysym, so Escape is matched whatever modifiers are
            // held.
            if (drag.active && XLookupKeysym(&event.xkey, 0) == XK_Escape) {
                leaveTarget();
                endDrag(kDragOperationNone);
                return true;
            }
            return false;
        case SelectionRequest:
            // Other selections, such as the clipboard, are left to other handlers.
            if (event.xselectionrequest.selection != atoms->selection) return false;
            onSelectionRequest(event.xselectionrequest);
            return true;
        case SelectionNotify:
            if (event.xselection.selection != atoms->selection) return false;
            onSelectionNotify(event.xselection);
            return true;
        case ClientMessage: {
            const XClientMessageEvent& message = event.xclient;
            // Every XDND message is format 32.
            if (message.format != 32) return false;
            if (message.message_type == atoms->enter)
                onEnter(message);
            else if (message.message_type == atoms->position)
                onPosition(message);
            else if (message.message_type == atoms->leave)
                onLeave(message);
            else if (message.message_type == atoms->drop)
                onDrop(message);
            else if (message.message_type == atoms->status)
                onStatus(message);
            else if (message.message_type == atoms->finished)
                onFinished(message);
            else
                return false;
            return true;
        }
        default: return false;
    }
}

Atom Xdnd::actionAtom(int32_t operation) const
{
    // For example, kDragOperationGeneric becomes XdndActionCopy, and no operation becomes None.
    if (operation == kDragOperationNone) return None;
    // Other programs take a generic operation as a copy.
    return operation == kDragOperationMove ? atoms->actionMove : atoms->actionCopy;
}

bool Xdnd::send(Window to, long type, long l1, long l2, long l3, long l4, Window from)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.display = display;
    event.xclient.window = to;
    event.xclient.message_type = Atom(type);
    event.xclient.format = 32;
    // l[0] names the sender: our window, unless from says otherwise. As a target we answer from
    // incoming.addressed, the window the source wrote to.
    event.xclient.data.l[0] = long(from ? from : window);
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    // A send to a window that vanished returns false instead of ending the process.
    ErrorTrap trap(display);
    // NoEventMask delivers the message to the client that created the window, whatever it
    // selected.
    XSendEvent(display, to, False, NoEventMask, &event);
    return !trap.failed();
}

CPoint Xdnd::framePoint(int rootX, int rootY)
{
    int x = 0, y = 0;
    Window child = 0;
    // The child window found under the point is not used.
    XTranslateCoordinates(display, DefaultRootWindow(display), window, rootX, rootY, &x, &y, &child);
    return {CCoord(x), CCoord(y)};
}

// ---- Finding the window under the top-level window ----

// The top-level window that holds this one: the host's window that the
// window manager manages (it carries WM_STATE), else the outermost one below
// the root. Zero when the tree cannot be read.
Window Xdnd::topLevel()
{
    ErrorTrap trap(display);
    Window current = window;
    // The walk is bounded at 64 levels and gives 0 past that depth.
    for (int depth = 0; depth < 64; ++depth) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, current, &root, &parent, &children, &count)) return 0;
        if (children) XFree(children);
        std::vector<uint8_t> state;
        // Only ancestors count; two units are enough to show that WM_STATE is present.
        if (current != window && readProperty(display, current, atoms->wmState, AnyPropertyType, 32, 2, state, false))
            return current;
        if (!parent || parent == root) return current;
        current = parent;
    }
    return 0;
}

// Drag sources address the top-level window under the pointer and never
// look inside it. A host whose top-level takes no drops itself gets it
// announced as a drop target with this window as its proxy, so that the
// messages come here; a host that takes drops itself forwards them here
// (as orvix-host does) or keeps them.
void Xdnd::claimTopLevel()
{
    const Window top = topLevel();
    // Our window is already top-level, or the tree could not be read.
    if (!top || top == window) return;
    ErrorTrap trap(display);
    std::vector<uint8_t> value;
    // A top-level that is already aware or proxied is left alone.
    if (readProperty(display, top, atoms->aware, XA_ATOM, 32, 1, value, false) ||
        readProperty(display, top, atoms->proxy, XA_WINDOW, 32, 1, value, false))
        return;
    long version = kVersion;
    unsigned long self = window;
    // The proxy names itself, as the protocol asks, so that a stale proxy
    // property of a window that is gone is recognised.
    XChangeProperty(display, window, atoms->proxy, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&self), 1);
    XChangeProperty(display, top, atoms->proxy, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&self),
                    1);
    XChangeProperty(display, top, atoms->aware, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&version),
                    1);
    // Recorded only when all three changes succeeded, so releaseTopLevel touches only what this
    // frame set.
    if (!trap.failed()) proxiedTopLevel = top;
}

// Takes back what claimTopLevel announced, unless another has replaced it.
void Xdnd::releaseTopLevel()
{
    if (!proxiedTopLevel) return;
    ErrorTrap trap(display);
    std::vector<uint8_t> value;
    // The properties are deleted only while the proxy still names this window.
    if (readProperty(display, proxiedTopLevel, atoms->proxy, XA_WINDOW, 32, 1, value, false) &&
        value.size() == sizeof(long) && Window(*reinterpret_cast<const long*>(value.data())) == window) {
        XDeleteProperty(display, proxiedTopLevel, atoms->proxy);
        XDeleteProperty(display, proxiedTopLevel, atoms->aware);
    }
    proxiedTopLevel = 0;
}

// ---- Target: drags of this process ----

int32_t Xdnd::pointerModifiers()
{
    // A live query: messages from other programs carry no key state.
    Window root = None, child = None;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned state = 0;
    XQueryPointer(display, window, &root, &child, &rootX, &rootY, &x, &y, &state);
    return modifierButtons(state);
}

// A drag of ours carries the keys its pointer events held, in their order
// (a live query could see a key released after the event).
int32_t Xdnd::localEnter(Pasteboard& pasteboard, int rootX, int rootY, int32_t modifiers)
{
    // Calls straight into DragSession with frame coordinates; the caller supplies the modifiers.
    return DragSession::dragEntered(frame, pasteboard, framePoint(rootX, rootY), modifiers);
}

int32_t Xdnd::localMove(Pasteboard& pasteboard, int rootX, int rootY, int32_t modifiers)
{
    return DragSession::dragUpdated(frame, pasteboard, framePoint(rootX, rootY), modifiers);
}

void Xdnd::localLeave(Pasteboard& pasteboard, int rootX, int rootY)
{
    DragSession::dragExited(frame, pasteboard, framePoint(rootX, rootY));
}

bool Xdnd::localDrop(Pasteboard& pasteboard, int rootX, int rootY, int32_t modifiers)
{
    return DragSession::performDrop(frame, pasteboard, framePoint(rootX, rootY), modifiers);
}

// ---- Target: drags from other programs ----

void Xdnd::resetIncoming()
{
    // A source that started a new drag without ending the old one.
    if (incoming.entered)
        DragSession::dragExited(frame, incoming.pasteboard, framePoint(incoming.rootX, incoming.rootY));
    // Resetting to defaults clears the source, so messages of the old drag are then ignored.
    incoming = Incoming{};
}

void Xdnd::onEnter(const XClientMessageEvent& message)
{
    resetIncoming();
    // l[0] is the source window; later messages must carry the same one.
    incoming.source = Window(message.data.l[0]);
    // The window the source addressed (our top-level's, when a proxy or the
    // host brought the message here) is the one it expects answers from.
    incoming.addressed = message.window;
    // The version is in the top byte of l[1]. For l[1] = 0x05000001 the version is 5, and bit 0
    // says the types are in XdndTypeList. The unsigned cast stops sign extension.
    incoming.version = std::min(kVersion, long(uint64_t(message.data.l[1]) >> 24));
    // Versions below 3 are not spoken; clearing the source makes this drag's messages be ignored.
    if (incoming.version < 3) {
        incoming.source = 0;
        return;
    }
    std::vector<Atom> offered;
    if (message.data.l[1] & 1) {
        std::vector<uint8_t> list;
        ErrorTrap trap(display);
        // Reads up to 1024 type atoms from the source's window, under the trap in case it has
        // gone.
        if (readProperty(display, incoming.source, atoms->typeList, XA_ATOM, 32, 1024, list, false))
            offered.assign(reinterpret_cast<const Atom*>(list.data()),
                           reinterpret_cast<const Atom*>(list.data() + list.size()));
    } else {
        // Without the list flag, l[2] to l[4] hold up to three types, and zero marks an empty
        // slot.
        for (int i = 2; i <= 4; ++i)
            if (message.data.l[i]) offered.push_back(Atom(message.data.l[i]));
    }
    auto offers = [&](Atom type) { return std::find(offered.begin(), offered.end(), type) != offered.end(); };
    // The private type is fetched first, then one URI or text form; toFetch fixes the requests
    // that fetchNext makes.
    if (offers(atoms->privateType)) incoming.toFetch.push_back(atoms->privateType);
    if (offers(atoms->uriList))
        incoming.toFetch.push_back(atoms->uriList);
    else if (offers(atoms->utf8Plain))
        // File managers offer their URIs again as text: text counts only
        // without a URI list.
        incoming.toFetch.push_back(atoms->utf8Plain);
    else if (offers(atoms->utf8String))
        incoming.toFetch.push_back(atoms->utf8String);
}

void Xdnd::onPosition(const XClientMessageEvent& message)
{
    if (!incoming.source || Window(message.data.l[0]) != incoming.source) return;
    // l[2] packs root x in the high 16 bits and y in the low 16. For 0x01F40064, x is 500 and y is
    // 100.
    incoming.rootX = int((message.data.l[2] >> 16) & 0xffff);
    incoming.rootY = int(message.data.l[2] & 0xffff);
    // This timestamp goes with XConvertSelection.
    incoming.time = Time(message.data.l[3]);
    incoming.positionKnown = true;
    // The first position starts the fetch; its status is sent by dataArrived once the data is in,
    // so the views see a full pasteboard.
    if (!incoming.fetching && !incoming.ready) {
        incoming.fetching = true;
        fetchNext();
        return;
    }
    // While the fetch runs, positions are refused so that the source keeps sending them.
    if (incoming.ready)
        answerPosition();
    else
        sendStatus(kDragOperationNone);
}

void Xdnd::fetchNext()
{
    // Also true for an empty toFetch, so a drag offering nothing known still completes.
    if (incoming.fetched >= incoming.toFetch.size()) {
        dataArrived();
        return;
    }
    // Asks the source, as owner of XdndSelection, to convert it to the current type into property
    // on our window; the answer comes as SelectionNotify.
    XConvertSelection(display, atoms->selection, incoming.toFetch[incoming.fetched], atoms->property, window,
                      incoming.time);
}

void Xdnd::onSelectionNotify(const XSelectionEvent& event)
{
    // Ignores notifications that do not answer the current request.
    if (!incoming.fetching || incoming.fetched >= incoming.toFetch.size() ||
        event.target != incoming.toFetch[incoming.fetched])
        return;
    // Moves on even when the read fails, so one bad type does not stall the others.
    Atom type = incoming.toFetch[incoming.fetched++];
    std::vector<uint8_t> bytes;
    size_t limit = type == atoms->privateType ? XdndPayload::kMaxPrivateBytes : XdndPayload::kMaxTextBytes;
    // A missing answer, an incremental transfer or an oversized one gives
    // nothing for that type.
    if (event.property != None &&
        readProperty(display, window, event.property, AnyPropertyType, 8, limit, bytes, true)) {
        std::vector<PasteboardItem> items;
        if (type == atoms->privateType) {
            items = XdndPayload::readPrivateRecords(bytes);
        } else if (type == atoms->uriList) {
            items = XdndPayload::readUriList(std::string(bytes.begin(), bytes.end()));
        } else if (!bytes.empty()) {
            PasteboardItem text;
            text.text = std::string(bytes.begin(), bytes.end());
            items.push_back(std::move(text));
        }
        for (PasteboardItem& item : items) incoming.pasteboard.items.push_back(std::move(item));
    } else if (event.property != None) {
        // A refused read would leave the property behind, so it is removed here.
        XDeleteProperty(display, window, event.property);
    }
    fetchNext();
}

void Xdnd::dataArrived()
{
    incoming.fetching = false;
    incoming.ready = true;
    // A drop that came while the fetch ran is completed now.
    if (incoming.dropPending)
        finishDrop();
    else if (incoming.positionKnown)
        answerPosition();
}

void Xdnd::answerPosition()
{
    CPoint where = framePoint(incoming.rootX, incoming.rootY);
    if (!incoming.entered) {
        incoming.entered = true;
        // The first answer is the views' enter; later ones are updates.
        incoming.operation = DragSession::dragEntered(frame, incoming.pasteboard, where, pointerModifiers());
    } else {
        incoming.operation = DragSession::dragUpdated(frame, incoming.pasteboard, where, pointerModifiers());
    }
    sendStatus(incoming.operation);
}

void Xdnd::sendStatus(int32_t operation)
{
    // Bit 1: send a position on every move, since views under the pointer
    // answer differently.
    long flags = (operation != kDragOperationNone ? 1 : 0) | 2;
    send(incoming.source, long(atoms->status), flags, 0, 0, long(actionAtom(operation)), incoming.addressed);
}

void Xdnd::onLeave(const XClientMessageEvent& message)
{
    if (!incoming.source || Window(message.data.l[0]) != incoming.source) return;
    // entered is cleared before resetIncoming, so dragExited is not called twice.
    if (incoming.entered) {
        DragSession::dragExited(frame, incoming.pasteboard, framePoint(incoming.rootX, incoming.rootY));
        incoming.entered = false;
    }
    resetIncoming();
}

void Xdnd::onDrop(const XClientMessageEvent& message)
{
    if (!incoming.source || Window(message.data.l[0]) != incoming.source) return;
    // l[2] carries the drop's timestamp.
    incoming.time = Time(message.data.l[2]);
    incoming.dropPending = true;
    // With data ready, the drop finishes now. Otherwise dropPending makes dataArrived finish it,
    // starting the fetch here when no position came first.
    if (incoming.ready) finishDrop();
    if (!incoming.fetching && !incoming.ready) {
        incoming.fetching = true;
        fetchNext();
    }
}

void Xdnd::finishDrop()
{
    bool taken = false;
    // Only a drop the views accepted at the last position is performed; otherwise they are told
    // the drag left.
    if (incoming.entered && incoming.operation != kDragOperationNone) {
        // The drop message carries no keys: the pointer's state has them.
        taken = DragSession::performDrop(frame, incoming.pasteboard, framePoint(incoming.rootX, incoming.rootY),
                                         pointerModifiers());
    } else if (incoming.entered) {
        DragSession::dragExited(frame, incoming.pasteboard, framePoint(incoming.rootX, incoming.rootY));
    }
    incoming.entered = false;
    // XdndFinished puts acceptance in bit 0 of l[1] and the action in l[2], which is None when
    // refused.
    send(incoming.source, long(atoms->finished), taken ? 1 : 0, long(taken ? actionAtom(incoming.operation) : None), 0,
         0, incoming.addressed);
    resetIncoming();
}

// ---- Source ----

bool Xdnd::startDrag(CDropSource* source)
{
    // Starts only while the left button is held, as the events showed, and when no drag is
    // running.
    if (!leftButtonDown || drag.active) return false;
    drag = Outgoing{};
    drag.active = true;
    // dragStarted fills drag.pasteboard from the source.
    DragSession::dragStarted(source, drag.pasteboard);
    // Owning XdndSelection brings targets' data requests here as SelectionRequest.
    XSetSelectionOwner(display, atoms->selection, window, CurrentTime);
    // Without the grab (another client holds one) the implicit grab of the
    // pressed button still brings the pointer's events here.
    XGrabPointer(display, window, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                 GrabModeAsync, None, None, CurrentTime);
    // The drag starts over this window.
    drag.rootX = pressX;
    drag.rootY = pressY;
    // Our own window is in localTargets, so this entry sends no message.
    enterTarget(window, kVersion, pressX, pressY, CurrentTime);
    XFlush(display);
    return true;
}

std::vector<Atom> Xdnd::offeredTypes() const
{
    std::vector<Atom> types;
    const Pasteboard& pasteboard = drag.pasteboard;
    // member is a pointer to a PasteboardItem field; a type is offered when any item has that
    // field set.
    auto has = [&](auto member) {
        return std::any_of(pasteboard.items.begin(), pasteboard.items.end(),
                           [&](const PasteboardItem& item) { return (item.*member).has_value(); });
    };
    // The order matters: only the first three types fit in the enter message.
    if (has(&PasteboardItem::privateData)) types.push_back(atoms->privateType);
    if (has(&PasteboardItem::filePath)) types.push_back(atoms->uriList);
    if (has(&PasteboardItem::text)) {
        types.push_back(atoms->utf8String);
        types.push_back(atoms->utf8Plain);
    }
    return types;
}

// The deepest XDND-aware window under the root point, and its version.
Window Xdnd::targetAt(int rootX, int rootY, long& version)
{
    Window root = DefaultRootWindow(display);
    Window current = root, found = 0;
    ErrorTrap trap(display);
    // Descends from the root through the child under the point, bounded at 64 levels. A later
    // aware window overwrites an earlier one, so the deepest wins.
    for (int depth = 0; depth < 64; ++depth) {
        int x = 0, y = 0;
        Window child = 0;
        if (!XTranslateCoordinates(display, root, current, rootX, rootY, &x, &y, &child) || !child) break;
        current = child;
        std::vector<uint8_t> value;
        if (readProperty(display, current, atoms->aware, XA_ATOM, 32, 1, value, false) && !value.empty()) {
            found = current;
            // The XdndAware value is the window's version.
            version = *reinterpret_cast<const long*>(value.data());
        }
    }
    // A window on the way vanished: the next move looks again.
    return trap.failed() ? 0 : found;
}

void Xdnd::pointerMoved(int rootX, int rootY, Time time)
{
    drag.rootX = rootX;
    drag.rootY = rootY;
    drag.time = time;
    // Once the drop is sent or waiting, the target stays fixed.
    if (drag.dropSent || drag.releasePending) return;
    long version = 0;
    Window target = targetAt(rootX, rootY, version);
    // On a change of target the old one is left; entering the new one sends its first position
    // itself.
    if (target != drag.target) {
        leaveTarget();
        if (target) enterTarget(target, version, rootX, rootY, time);
        return;
    }
    if (drag.localTarget)
        showDragCursor(drag.operation = drag.localTarget->localMove(drag.pasteboard, rootX, rootY, drag.modifiers));
    else if (drag.target)
        sendPosition(time);
}

void Xdnd::enterTarget(Window target, long version, int rootX, int rootY, Time time)
{
    drag.target = target;
    auto local = localTargets().find(target);
    // A window of this process takes no messages; its operation comes back directly.
    if (local != localTargets().end()) {
        drag.localTarget = local->second;
        showDragCursor(drag.operation = drag.localTarget->localEnter(drag.pasteboard, rootX, rootY, drag.modifiers));
        return;
    }
    drag.version = std::min(kVersion, version);
    drag.accepted = false;
    drag.operation = kDragOperationNone;
    std::vector<Atom> types = offeredTypes();
    // The full type list is written on each enter, since targets read it when there are more than
    // three types.
    XChangeProperty(display, window, atoms->typeList, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(types.data()), int(types.size()));
    long typeAt[3] = {};
    for (size_t i = 0; i < types.size() && i < 3; ++i) typeAt[i] = long(types[i]);
    // For version 5 with four types, the flags are 0x05000001.
    long flags = (drag.version << 24) | (types.size() > 3 ? 1 : 0);
    // A target that vanished is dropped; the next move looks again.
    if (!send(target, long(atoms->enter), flags, typeAt[0], typeAt[1], typeAt[2])) {
        drag.target = 0;
        return;
    }
    sendPosition(time);
}

void Xdnd::leaveTarget()
{
    if (drag.localTarget) {
        drag.localTarget->localLeave(drag.pasteboard, drag.rootX, drag.rootY);
    } else if (drag.target) {
        send(drag.target, long(atoms->leave), 0, 0, 0, 0);
    }
    drag.target = 0;
    drag.localTarget = nullptr;
    // Clears the handshake state, so the next target starts fresh.
    drag.awaitingStatus = drag.positionPending = drag.accepted = false;
    drag.operation = kDragOperationNone;
    showDragCursor(kDragOperationNone);
}

void Xdnd::sendPosition(Time time)
{
    // One position at a time: the next waits for the target's status.
    if (drag.awaitingStatus) {
        drag.positionPending = true;
        return;
    }
    drag.awaitingStatus = true;
    drag.positionPending = false;
    // Outside our own windows the drag offers a copy.
    if (!send(drag.target, long(atoms->position), 0, (long(drag.rootX) << 16) | (drag.rootY & 0xffff), long(time),
              long(atoms->actionCopy)))
        leaveTarget();
}

void Xdnd::onStatus(const XClientMessageEvent& message)
{
    // Status is taken only from the current external target.
    if (!drag.active || !drag.target || drag.localTarget || Window(message.data.l[0]) != drag.target) return;
    drag.awaitingStatus = false;
    drag.accepted = (message.data.l[1] & 1) != 0;
    Atom action = Atom(message.data.l[4]);
    // An accepted status with an action that is neither move nor copy counts as generic.
    drag.operation = !drag.accepted                ? kDragOperationNone
                     : action == atoms->actionMove ? kDragOperationMove
                     : action == atoms->actionCopy ? kDragOperationCopy
                                                   : kDragOperationGeneric;
    showDragCursor(drag.operation);
    // A release that was waiting now drops; otherwise a queued position goes out.
    if (drag.releasePending)
        sendDrop(drag.time);
    else if (drag.positionPending)
        sendPosition(drag.time);
}

void Xdnd::buttonReleased(Time time)
{
    drag.time = time;
    if (drag.localTarget) {
        // A local drop is tried only when the last move gave an operation; when it is not taken,
        // the views are told the drag left.
        bool taken = drag.operation != kDragOperationNone &&
                     drag.localTarget->localDrop(drag.pasteboard, drag.rootX, drag.rootY, drag.modifiers);
        if (!taken) drag.localTarget->localLeave(drag.pasteboard, drag.rootX, drag.rootY);
        endDrag(taken ? drag.operation : kDragOperationNone);
        return;
    }
    // Nothing aware was under the pointer.
    if (!drag.target) {
        endDrag(kDragOperationNone);
        return;
    }
    // The drop waits for the answer to the last position.
    if (drag.awaitingStatus) {
        drag.releasePending = true;
        // The deadline lets checkTimeout end the drag if the status never comes.
        drag.dropDeadline = std::chrono::steady_clock::now() + kFinishTimeout;
        return;
    }
    sendDrop(time);
}

void Xdnd::sendDrop(Time time)
{
    drag.releasePending = false;
    // The target refused the last position, so it is told the drag left instead of getting a drop.
    if (!drag.accepted) {
        leaveTarget();
        endDrag(kDragOperationNone);
        return;
    }
    if (!send(drag.target, long(atoms->drop), 0, long(time), 0, 0)) {
        drag.target = 0;
        endDrag(kDragOperationNone);
        return;
    }
    // dropSent freezes pointerMoved while XdndFinished is awaited.
    drag.dropSent = true;
    drag.dropDeadline = std::chrono::steady_clock::now() + kFinishTimeout;
    // The pointer is freed now; the drag stays active until the finish or the timeout.
    XUngrabPointer(display, CurrentTime);
}

void Xdnd::onFinished(const XClientMessageEvent& message)
{
    if (!drag.active || !drag.dropSent || Window(message.data.l[0]) != drag.target) return;
    // Before version 5, XdndFinished carries neither acceptance nor action, so the drop counts as
    // accepted with the operation of the last status.
    bool accepted = drag.version < 5 || (message.data.l[1] & 1) != 0;
    Atom action = drag.version < 5 ? actionAtom(drag.operation) : Atom(message.data.l[2]);
    int32_t operation = !accepted                     ? kDragOperationNone
                        : action == atoms->actionMove ? kDragOperationMove
                        : action == atoms->actionCopy ? kDragOperationCopy
                                                      : kDragOperationGeneric;
    endDrag(operation);
}

void Xdnd::checkTimeout()
{
    // Ends a drag waiting on a silent target once the deadline set by buttonReleased or sendDrop
    // has passed.
    if (drag.active && (drag.dropSent || drag.releasePending) && std::chrono::steady_clock::now() >= drag.dropDeadline)
        endDrag(kDragOperationNone);
}

void Xdnd::endDrag(int32_t operation)
{
    // The ungrab is harmless when sendDrop already released the pointer.
    XUngrabPointer(display, CurrentTime);
    XFlush(display);
    drag.active = false;
    drag.target = 0;
    drag.localTarget = nullptr;
    DragSession::dragEnded(frame, operation);
}

// The grab's cursor shows over every window, so it is the one the drag's
// operation asks for (over our own editors, what their frame was set to).
void Xdnd::showDragCursor(int32_t operation)
{
    // Changing the cursor needs an active grab, which only a drag holds.
    if (!drag.active) return;
    const CCursorType type = DragSession::dragCursor(operation);
    // Each of the three cursors is created on first use, kept for later drags, and freed in the
    // destructor.
    Cursor& cursor = type == kCursorNotAllowed ? refusedCursor : type == kCursorCopy ? copyCursor : defaultCursor;
    if (!cursor) cursor = XCreateFontCursor(display, cursorShape(type));
    // Changes the cursor of the running grab without ending it.
    XChangeActivePointerGrab(display, ButtonPressMask | ButtonReleaseMask | PointerMotionMask, cursor, CurrentTime);
}

void Xdnd::onSelectionRequest(const XSelectionRequestEvent& request)
{
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = display;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    // A reply whose property is None tells the requestor that the request was refused.
    reply.xselection.property = None;
    // A requestor that names no property gets the data under the target's name.
    Atom property = request.property != None ? request.property : request.target;
    std::vector<Atom> types = offeredTypes();
    std::vector<uint8_t> bytes;
    bool known = true;
    if (request.target == atoms->privateType)
        bytes = XdndPayload::privateRecords(drag.pasteboard);
    else if (request.target == atoms->uriList)
        bytes = [&] {
            std::string list = XdndPayload::uriList(drag.pasteboard);
            return std::vector<uint8_t>(list.begin(), list.end());
        }();
    else if (request.target == atoms->utf8String || request.target == atoms->utf8Plain)
        bytes = [&] {
            std::string text = XdndPayload::text(drag.pasteboard);
            return std::vector<uint8_t>(text.begin(), text.end());
        }();
    else
        known = false;
    // Data larger than one request can carry is not offered.
    size_t maxBytes = size_t(std::max(XExtendedMaxRequestSize(display), XMaxRequestSize(display))) * 4 - 1024;
    ErrorTrap trap(display);
    // TARGETS lists the offered types plus TARGETS itself.
    if (request.target == atoms->targets) {
        types.push_back(atoms->targets);
        XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(types.data()), int(types.size()));
        reply.xselection.property = property;
    } else if (known && !bytes.empty() && bytes.size() <= maxBytes) {
        XChangeProperty(display, request.requestor, property, request.target, 8, PropModeReplace, bytes.data(),
                        int(bytes.size()));
        reply.xselection.property = property;
    }
    // A reply is always sent, so the requestor is never left waiting.
    XSendEvent(display, request.requestor, False, NoEventMask, &reply);
}
