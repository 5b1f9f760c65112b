/*
 * Keeps children in a vector, first drawn first, and holds one reference to each. Hit tests walk
 * the vector backwards so that later children win. mouseDownView remembers the child that took a
 * press, so moves and the release go to it. dragView remembers the child a drag is over, so leave
 * and enter stay paired. Both are cleared when that child leaves or the container is detached.
 * toChild shifts event points by the container's top-left corner, and drawing shifts the context
 * offset and clip the same way.
 */
#include "Platform/kit/CViewContainer.h"

#include "Platform/kit/CBitmap.h"
#include "Platform/kit/CDrawContext.h"
#include "Platform/kit/CFrame.h"

#include <algorithm>
#include <utility>

CViewContainer::CViewContainer(const CRect& size, CFrame* frame, CBitmap* background) : CView(size)
{
    // Set directly, so a top-level container knows its frame without being attached.
    this->frame = frame;
    if (background) setBackground(background);
}

CViewContainer::~CViewContainer() { removeAll(true); }

bool CViewContainer::addView(CView* view)
{
    // A null or duplicate view is refused, and no reference is taken.
    if (!view || isChild(view)) return false;
    children.push_back(view);
    view->attached(this);
    // Invalidated after attaching, when the view knows its frame.
    view->invalid();
    return true;
}

bool CViewContainer::removeView(CView* view, bool withForget)
{
    auto it = std::find(children.begin(), children.end(), view);
    if (it == children.end()) return false;
    // Invalidated while the view still knows its frame, so the area it covered is repainted.
    view->invalid();
    children.erase(it);
    // No further events go to the removed child.
    forgetTracked(view);
    view->removed(this);
    // The reference is dropped last, so the view stays alive through removed.
    if (withForget) view->forget();
    return true;
}

bool CViewContainer::removeAll(bool withForget)
{
    // Cleared first, so nothing points at a child being removed.
    mouseDownView = nullptr;
    dragView = nullptr;
    // What the children covered is drawn again (a frame that draws by itself
    // redraws only invalidated areas).
    if (!children.empty() && isAttached()) invalid();
    while (!children.empty()) {
        // Children leave from the top down.
        CView* last = children.back();
        children.pop_back();
        last->removed(this);
        if (withForget) last->forget();
    }
    return true;
}

void CViewContainer::forgetTracked(CView* child)
{
    if (mouseDownView == child) mouseDownView = nullptr;
    if (dragView == child) dragView = nullptr;
}

bool CViewContainer::isChild(const CView* view) const
{
    return std::find(children.begin(), children.end(), view) != children.end();
}

CView* CViewContainer::getView(int32_t index) const
{
    // An out-of-range index gives null.
    return index >= 0 && index < getNbViews() ? children[size_t(index)] : nullptr;
}

CView* CViewContainer::getViewAt(const CPoint& where, bool deep) const
{
    // where is in the parent's coordinates; local is what a nested container expects as its where.
    CPoint local = toChild(where);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        CView* v = *it;
        if (!v->isVisible() || !v->getMouseableArea().pointInside(local)) continue;
        // With deep, a container under the point that holds nothing there gives null; the children
        // beneath it are not searched.
        if (deep && v->isContainer()) return static_cast<CViewContainer*>(v)->getViewAt(local, deep);
        return v;
    }
    return nullptr;
}

void CViewContainer::setBackgroundColor(CColor color)
{
    backgroundColor = color;
    setDirty(true);
}

void CViewContainer::drawBackgroundRect(CDrawContext* context, const CRect& updateRect)
{
    if (background) {
        // A bitmap covers the whole container, whether transparent or not.
        background->draw(context, CRect(0, 0, size.width(), size.height()));
    } else if (!transparent) {
        context->setFillColor(backgroundColor);
        // The colour fills only the update rectangle.
        context->fillRect(updateRect);
    }
}

// size is in the parent's coordinates, as drawRect expects its update rectangle.
void CViewContainer::draw(CDrawContext* context) { drawRect(context, size); }

void CViewContainer::drawRect(CDrawContext* context, const CRect& updateRect)
{
    CRect update = updateRect;
    // The update is clipped to the container, in the parent's coordinates.
    update.bound(size);
    if (update.isEmpty()) return;
    CPoint savedOffset = context->offset;
    CRect savedClip = context->getClipRect();
    // A container at (100, 50) with an update of (120, 60, 200, 80) draws with its origin moved
    // there and the local update (20, 10, 100, 30).
    context->offset.offset(size.left, size.top);
    CRect local = update;
    local.offset(-size.left, -size.top);
    CRect clip = local;
    clip.offset(context->offset.x, context->offset.y);
    // The clip is in device coordinates and is cut by the previous clip, so nothing is drawn
    // outside it.
    context->setClipRect(clip.bound(savedClip));
    drawBackgroundRect(context, local);
    drawChildren(context, local);
    // Restored so that siblings drawn afterwards see the parent's state.
    context->setClipRect(savedClip);
    context->offset = savedOffset;
    setDirty(false);
}

void CViewContainer::drawChildren(CDrawContext* context, const CRect& localUpdate)
{
    CRect containerClip = context->getClipRect();
    // Walks a copy, so the loop survives children changing while they draw.
    for (CView* child : std::vector<CView*>(children)) {
        // Earlier children are drawn first; later ones paint over them.
        if (!child->isVisible() || !child->checkUpdate(localUpdate)) continue;
        CRect childUpdate = localUpdate;
        childUpdate.bound(child->getViewSize());
        CRect clip = childUpdate;
        clip.offset(context->offset.x, context->offset.y);
        context->setClipRect(clip.bound(containerClip));
        // Each child is clipped to its own rectangle within the container's clip.
        child->drawRect(context, childUpdate);
    }
    context->setClipRect(containerClip);
}

bool CViewContainer::isDirty() const { return isDirtyWithin(CRect(0, 0, size.width(), size.height())); }

bool CViewContainer::isDirtyWithin(const CRect& shown) const
{
    // The container's own mark is checked first.
    if (dirty) return true;
    // A child wholly outside what is shown of this container cannot be
    // drawn, so it would never be cleaned and would ask for a redraw every
    // frame.
    for (CView* child : children) {
        if (!child->isVisible()) continue;
        CRect area = child->getViewSize();
        area.bound(shown);
        if (area.isEmpty()) continue;
        if (!child->isContainer()) {
            if (child->isDirty()) return true;
            continue;
        }
        // Shifts the area into the child's own coordinates: a child at (30, 40) with area (30, 40,
        // 60, 60) gets (0, 0, 30, 20).
        area.offset(-child->getViewSize().left, -child->getViewSize().top);
        if (static_cast<const CViewContainer*>(child)->isDirtyWithin(area)) return true;
    }
    return false;
}

CView* CViewContainer::childForEvent(const CPoint& local, int32_t buttons) const
{
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        CView* v = *it;
        // Reverse order, so the topmost match wins; hitTest sees the buttons.
        if (v->isVisible() && v->getMouseEnabled() && v->hitTest(local, buttons)) return v;
    }
    return nullptr;
}

CMouseEventResult CViewContainer::onMouseDown(CPoint& where, int32_t buttons)
{
    CPoint local = toChild(where);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        CView* v = *it;
        if (!v->isVisible() || !v->getMouseEnabled() || !v->hitTest(local, buttons)) continue;
        CPoint p = local;
        CMouseEventResult result = v->onMouseDown(p, buttons);
        // A child that declines lets the press fall through to the one below it.
        if (result == kMouseEventNotHandled || result == kMouseEventNotImplemented) continue;
        // Only kMouseEventHandled asks for moves and the release, so only then is the child
        // tracked.
        if (result == kMouseEventHandled) mouseDownView = v;
        return result;
    }
    return kMouseEventNotHandled;
}

void CViewContainer::forgetPress()
{
    // Cleared before the call, so a reentrant call finds nothing.
    if (CView* holder = std::exchange(mouseDownView, nullptr)) holder->forgetPress();
}

CMouseEventResult CViewContainer::onMouseUp(CPoint& where, int32_t buttons)
{
    CView* v = mouseDownView;
    // Cleared before dispatch; the release always ends tracking.
    mouseDownView = nullptr;
    if (!v) return kMouseEventNotHandled;
    CPoint local = toChild(where);
    return v->onMouseUp(local, buttons);
}

CMouseEventResult CViewContainer::onMouseMoved(CPoint& where, int32_t buttons)
{
    if (!mouseDownView) return kMouseEventNotHandled;
    CPoint local = toChild(where);
    CMouseEventResult result = mouseDownView->onMouseMoved(local, buttons);
    // Any result other than handled or not implemented ends the tracking.
    if (result != kMouseEventHandled && result != kMouseEventNotImplemented) mouseDownView = nullptr;
    return result;
}

bool CViewContainer::onWheel(const CPoint& where, float distance, int32_t buttons)
{
    return onWheel(where, kMouseWheelAxisY, distance, buttons);
}

bool CViewContainer::onWheel(const CPoint& where, CMouseWheelAxis axis, float distance, int32_t buttons)
{
    CPoint local = toChild(where);
    CView* v = childForEvent(local, buttons);
    // The wheel goes to the child under the pointer, not to one holding a press.
    return v && v->onWheel(local, axis, distance, buttons);
}

bool CViewContainer::onDrop(CDragContainer* drag, const CPoint& where)
{
    CPoint local = toChild(where);
    // A drop ends the drag over this container.
    dragView = nullptr;
    CView* v = childForEvent(local, 0);
    return v && v->onDrop(drag, local);
}

int32_t CViewContainer::onDragEnter(CDragContainer* drag, const CPoint& where)
{
    CPoint local = toChild(where);
    dragView = childForEvent(local, 0);
    return dragView ? dragView->onDragEnter(drag, local) : int32_t(kDropRefused);
}

void CViewContainer::onDragLeave(CDragContainer* drag, const CPoint& where)
{
    CPoint local = toChild(where);
    if (dragView) dragView->onDragLeave(drag, local);
    dragView = nullptr;
}

// A drag that moves onto another child leaves the old one and enters the new.
int32_t CViewContainer::onDragMove(CDragContainer* drag, const CPoint& where)
{
    CPoint local = toChild(where);
    CView* v = childForEvent(local, 0);
    // The same child gets a move; a changed child makes the old one leave and the new one enter.
    if (v == dragView) return v ? v->onDragMove(drag, local) : int32_t(kDropRefused);
    if (dragView) dragView->onDragLeave(drag, local);
    dragView = v;
    return v ? v->onDragEnter(drag, local) : int32_t(kDropRefused);
}

bool CViewContainer::advanceNextFocusView(CView* focusView, bool reverse)
{
    // Has no order of its own: it asks the parent container, and gives false at the top.
    auto* parent = dynamic_cast<CViewContainer*>(getParentView());
    return parent && parent->advanceNextFocusView(focusView, reverse);
}

bool CViewContainer::attached(CView* parent)
{
    CView::attached(parent);
    // A child may add views of its own to this container when told (a
    // slider its value label): they are attached as they are added.
    for (CView* child : std::vector<CView*>(children)) child->attached(this);
    return true;
}

bool CViewContainer::removed(CView* parent)
{
    mouseDownView = nullptr;
    dragView = nullptr;
    // A child may take its own views out of this container when told.
    for (CView* child : std::vector<CView*>(children)) {
        // Skips children that an earlier sibling's removed already took out.
        if (!isChild(child)) continue;
        child->removed(this);
        // The child loses its frame but keeps its link to this container, so it still counts as
        // attached to it.
        child->parentView = this;
    }
    // The container's own links are cleared last.
    return CView::removed(parent);
}
