/*
 * Base view behaviour: a rectangle in the parent's coordinates, converted to the frame's by
 * walking up the parent chain; a counted reference on the background bitmap; repaint requests
 * passed to the frame; and do-nothing defaults for input and drag handlers. attached and removed
 * set the parent and frame links that localToFrame, invalid and doDrag rely on.
 */
#include "Platform/kit/CView.h"

#include "Platform/kit/CBitmap.h"
#include "Platform/kit/CDrawContext.h"
#include "Platform/kit/CFrame.h"

CView::CView(const CRect& size) : size(size), mouseableArea(size) {}

CView::CView(const CView& other)
    : CReferenceCounter(), size(other.size), mouseableArea(other.mouseableArea), background(other.background),
      visible(other.visible), mouseEnabled(other.mouseEnabled), transparent(other.transparent),
      wantsFocus(other.wantsFocus)
{
    // The copy holds its own reference to the shared bitmap, dropped by the destructor. Parent and
    // frame are not copied, so the copy starts detached.
    if (background) background->remember();
}

CView::~CView()
{
    if (background) background->forget();
}

void CView::draw(CDrawContext* context)
{
    if (background) background->draw(context, size);
    setDirty(false);
}

void CView::drawRect(CDrawContext* context, const CRect&) { draw(context); }

void CView::invalid()
{
    setDirty(true);
    if (frame) frame->invalidRect(frameRect());
}

CRect CView::frameRect() const
{
    CPoint topLeft = localToFrame({size.left, size.top});
    // A view at (10, 20, 50, 40) inside a container at (100, 0) gives (110, 20, 150, 40).
    return CRect(size).moveTo(topLeft.x, topLeft.y);
}

CRect CView::areaShownByParents() const
{
    // Starts unbounded, so a view with no parent is not cut; each ancestor's rectangle narrows it.
    CRect shown(-1e9, -1e9, 1e9, 1e9);
    for (const CView* parent = parentView; parent; parent = parent->parentView) shown.bound(parent->frameRect());
    return shown;
}

CMouseEventResult CView::onMouseDown(CPoint&, int32_t) { return kMouseEventNotImplemented; }
CMouseEventResult CView::onMouseUp(CPoint&, int32_t) { return kMouseEventNotImplemented; }
CMouseEventResult CView::onMouseMoved(CPoint&, int32_t) { return kMouseEventNotImplemented; }
CMouseEventResult CView::onMouseEntered(CPoint&, int32_t) { return kMouseEventNotImplemented; }
CMouseEventResult CView::onMouseExited(CPoint&, int32_t) { return kMouseEventNotImplemented; }

bool CView::onWheel(const CPoint&, float, int32_t) { return false; }

// The vertical axis is the classic wheel; the other axis is not used by
// default.
bool CView::onWheel(const CPoint& where, CMouseWheelAxis axis, float distance, int32_t buttons)
{
    // The horizontal axis is refused.
    return axis == kMouseWheelAxisY && onWheel(where, distance, buttons);
}

int32_t CView::onKeyDown(VstKeyCode&) { return -1; }
int32_t CView::onKeyUp(VstKeyCode&) { return -1; }

bool CView::hitTest(const CPoint& where, int32_t) { return mouseableArea.pointInside(where); }

bool CView::onDrop(CDragContainer*, const CPoint&) { return false; }
int32_t CView::onDragEnter(CDragContainer*, const CPoint&) { return kDropRefused; }
void CView::onDragLeave(CDragContainer*, const CPoint&) {}
int32_t CView::onDragMove(CDragContainer*, const CPoint&) { return kDropRefused; }

int32_t CView::doDrag(CDropSource* source, const CPoint& offset, CBitmap* dragBitmap)
{
    return frame ? frame->doDrag(source, offset, dragBitmap) : -1;
}

void CView::setViewSize(const CRect& rect, bool invalidate)
{
    // Invalidates the old area before the change and the new one after it, so both the uncovered
    // and the newly covered parts are repainted.
    if (invalidate) this->invalid();
    size = rect;
    if (invalidate) this->invalid();
}

CPoint CView::localToFrame(const CPoint& p) const
{
    CPoint result = p;
    // Stops at the frame, whose own origin is the origin of frame coordinates.
    for (const CView* v = parentView; v && v != frame; v = v->parentView) result.offset(v->size.left, v->size.top);
    return result;
}

CPoint CView::frameToLocal(const CPoint& p) const
{
    // Subtracts where this view's coordinate origin lies in the frame.
    CPoint origin = localToFrame({0, 0});
    return {p.x - origin.x, p.y - origin.y};
}

void CView::setVisible(bool state)
{
    // An unchanged state asks for no repaint.
    if (visible == state) return;
    visible = state;
    if (frame) frame->invalidRect(frameRect());
}

void CView::setBackground(CBitmap* bitmap)
{
    // The new bitmap is remembered before the old one is forgotten, so setting the same bitmap
    // again cannot drop its last reference.
    if (bitmap) bitmap->remember();
    if (background) background->forget();
    background = bitmap;
    setDirty(true);
}

bool CView::attached(CView* parent)
{
    parentView = parent;
    // The frame comes from the parent, so a parent that has none leaves this view without one too.
    frame = parent ? parent->getFrame() : nullptr;
    return true;
}

bool CView::removed(CView*)
{
    // The frame is told while the links still hold.
    if (frame) frame->onViewRemoved(this);
    parentView = nullptr;
    frame = nullptr;
    return true;
}
