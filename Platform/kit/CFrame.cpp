#include "Platform/kit/CFrame.h"

#include "Platform/kit/AEffGUIEditor.h"
#include "Platform/kit/CControl.h"
#include "Platform/kit/CDropSource.h"
#include "Platform/kit/CTextEdit.h"

#include <cstddef>
#include <utility>

CFrame::CFrame(const CRect& size, void* systemWindow, AEffGUIEditor* editor)
    : CViewContainer(size), editor(editor), systemWindow(systemWindow)
{
    frame = this;
    backend = makeFrameBackend(this, systemWindow);
    backend->setSize(size.width(), size.height());
}

CFrame::~CFrame()
{
    setFocusView(nullptr);
    modalView = nullptr;
    removeAll(true);
    if (currentDragSource) currentDragSource->forget();
}

bool CFrame::setSize(CCoord width, CCoord height)
{
    if (!backend->setSize(width, height)) return false;
    size = CRect(size.left, size.top, size.left + width, size.top + height);
    mouseableArea = size;
    invalid();
    return true;
}

void CFrame::idle()
{
    backend->idle();
    CControl::endQuietWheelGesture();
    if (dirty)
        invalid();
    else
        invalidateDirtyViews(this, {0, 0}, size);
}

void CFrame::invalidateDirtyViews(CViewContainer* container, const CPoint& origin, const CRect& shown)
{
    for (CView* child : container->getChildren()) {
        if (!child->isVisible()) continue;
        // What cannot be drawn is never cleaned: it would be asked for again
        // every tick. A view is drawn only where every container around it
        // shows it (a row's cell above a scrolled list's top edge is not,
        // while the row's last pixels still show). The origin is carried
        // down the walk: asking each view for its place in the frame would
        // climb its parents again.
        const CRect& local = child->getViewSize();
        CRect area = CRect(local).offset(origin.x, origin.y);
        area.bound(shown);
        if (area.isEmpty()) continue;
        if (child->isContainer() && !child->CView::isDirty())
            invalidateDirtyViews(static_cast<CViewContainer*>(child), {origin.x + local.left, origin.y + local.top},
                                 area);
        else if (child->isDirty())
            invalidRect(area);
    }
}

void CFrame::invalidRect(const CRect& rect)
{
    CRect r = rect;
    r.bound(size);
    if (r.isEmpty()) return;
    backend->invalidRect(r);
    // Overlapping areas join, until the new one overlaps none.
    for (size_t i = 0; i < repaintAreas.size();) {
        if (repaintAreas[i].rectOverlap(r)) {
            r.unite(repaintAreas[i]);
            repaintAreas.erase(repaintAreas.begin() + std::ptrdiff_t(i));
            i = 0;
        } else {
            ++i;
        }
    }
    if (repaintAreas.size() < kMostRepaintAreas) {
        repaintAreas.push_back(r);
        return;
    }
    for (const CRect& area : repaintAreas) r.unite(area);
    repaintAreas.assign(1, r);
}

std::vector<CRect> CFrame::takeRepaintAreas()
{
    std::vector<CRect> areas;
    areas.swap(repaintAreas);
    return areas;
}

CMouseEventResult CFrame::onMouseDown(CPoint& where, int32_t buttons)
{
    if (modalView) return modalView->onMouseDown(where, buttons);
    // A press still held (another button pressed during a drag, or one whose
    // release never came here) ends before this one begins: each view holds
    // one press at a time.
    forgetPress();
    if (CTextEdit* field = getOpenTextEntry(); field && isOnOpenTextEntry(where)) {
        // The press never reaches the views under the field (a table would
        // take it for a row's click or drag).
        if (buttons & kLButton) {
            if (std::optional<size_t> offset = textEntryOffsetAt(*field, where))
                field->placeCaret(*offset, (buttons & kShift) != 0);
        }
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    // A press elsewhere ends the focus view's part: an open field takes its
    // text as Return does.
    if (focusView && getViewAt(where, true) != focusView) {
        confirmOpenTextEntry();
        setFocusView(nullptr);
    }
    return CViewContainer::onMouseDown(where, buttons);
}

CTextEdit* CFrame::getOpenTextEntry() const
{
    auto* field = dynamic_cast<CTextEdit*>(focusView);
    return field && field->isEditing() ? field : nullptr;
}

bool CFrame::isOnOpenTextEntry(const CPoint& where) const
{
    const CTextEdit* field = getOpenTextEntry();
    return field && field->isVisible() && textEntryArea(*field).pointInside(where);
}

CRect CFrame::textEntryArea(const CTextEdit& field) const
{
    return field.frameRect().bound(field.areaShownByParents());
}

std::optional<size_t> CFrame::textEntryOffsetAt(const CTextEdit&, const CPoint&) const { return std::nullopt; }

CMouseEventResult CFrame::onMouseUp(CPoint& where, int32_t buttons)
{
    if (modalView) return modalView->onMouseUp(where, buttons);
    return CViewContainer::onMouseUp(where, buttons);
}

CMouseEventResult CFrame::onMouseMoved(CPoint& where, int32_t buttons)
{
    if (modalView) return modalView->onMouseMoved(where, buttons);
    if (mouseDownView) return CViewContainer::onMouseMoved(where, buttons);
    updateMouseOver(where, buttons);
    if (mouseOverView && mouseOverView->wantsHoverMoves()) {
        CPoint local = mouseOverView->frameToLocal(where);
        return mouseOverView->onMouseMoved(local, buttons);
    }
    return kMouseEventNotHandled;
}

CMouseEventResult CFrame::onMouseExited(CPoint& where, int32_t buttons)
{
    // The pointer left the window: the view it was over hears so, as when
    // the pointer moves on to another view, and is forgotten.
    if (CView* left = std::exchange(mouseOverView, nullptr)) {
        CPoint p = left->frameToLocal(where);
        left->onMouseExited(p, buttons);
    }
    return kMouseEventHandled;
}

void CFrame::updateMouseOver(const CPoint& where, int32_t buttons)
{
    CView* over = getViewAt(where, true);
    if (!over) over = getViewAt(where, false);
    if (over == mouseOverView) return;
    if (mouseOverView) {
        CPoint p = mouseOverView->frameToLocal(where);
        mouseOverView->onMouseExited(p, buttons);
    }
    mouseOverView = over;
    if (over) {
        CPoint p = over->frameToLocal(where);
        over->onMouseEntered(p, buttons);
    }
}

bool CFrame::onWheel(const CPoint& where, CMouseWheelAxis axis, float distance, int32_t buttons)
{
    if (modalView) return modalView->onWheel(where, axis, distance, buttons);
    return CViewContainer::onWheel(where, axis, distance, buttons);
}

int32_t CFrame::onKeyDown(VstKeyCode& key)
{
    if (modalView) {
        int32_t result = modalView->onKeyDown(key);
        if (result != -1) return result;
    }
    if (!focusView) return -1;
    // Tab the focus view leaves alone (a text field ends its entry and lets
    // it pass) moves the focus on through the containers around the view;
    // with a focus view the key is the editor's either way.
    CView* focused = focusView;
    focused->remember();
    int32_t result = focused->onKeyDown(key);
    if (result == -1 && key.virt == VKEY_TAB) {
        auto* parent = dynamic_cast<CViewContainer*>(focused->getParentView());
        const bool moved = parent && parent->advanceNextFocusView(focused, (key.modifier & MODIFIER_SHIFT) != 0);
        // Past the first or last field of a container (a table's ends) the
        // move is handled without a new focus: the field keeps it.
        if (moved && !focusView && focused->isAttached() && focused->getFrame() == this) setFocusView(focused);
        result = 1;
    }
    focused->forget();
    return result;
}

int32_t CFrame::onKeyUp(VstKeyCode& key)
{
    if (modalView) {
        int32_t result = modalView->onKeyUp(key);
        if (result != -1) return result;
    }
    return focusView ? focusView->onKeyUp(key) : -1;
}

void CFrame::confirmOpenTextEntry()
{
    if (CTextEdit* field = getOpenTextEntry()) {
        field->remember();
        field->confirm();
        field->forget();
    }
}

void CFrame::onFocusLost()
{
    // A click in another window takes the typed text as a click elsewhere in
    // this one does.
    confirmOpenTextEntry();
    setFocusView(nullptr);
}

void CFrame::setFocusView(CView* view)
{
    if (view == focusView) return;
    CView* old = focusView;
    focusView = view;
    if (old) old->looseFocus();
    if (view && focusView == view) view->takeFocus();
}

void CFrame::setModalView(CView* view)
{
    if (modalView) {
        CView* old = modalView;
        modalView = nullptr;
        removeView(old, true);
    }
    if (view) {
        // A press that opened the modal view (a button that pops up a menu)
        // ends there: its release and later moves belong to the modal view,
        // and afterwards to wherever the pointer is, never to that button.
        forgetPress();
        if (!isChild(view)) addView(view);
        modalView = view;
    }
}

void CFrame::beginEdit(int32_t tag)
{
    if (editor) editor->beginEdit(tag);
}

void CFrame::endEdit(int32_t tag)
{
    if (editor) editor->endEdit(tag);
}

void CFrame::setCursor(CCursorType type) { backend->setCursor(type); }

bool CFrame::getCurrentMouseLocation(CPoint& where)
{
    where = backend->getPointerPosition();
    return true;
}

int32_t CFrame::doDrag(CDropSource* source, const CPoint& offset, CBitmap* dragBitmap)
{
    dragResult = -1;
    if (!source) return -1;
    if (!backend->startDrag(source, offset, dragBitmap)) return 0;
    source->remember();
    if (currentDragSource) currentDragSource->forget();
    currentDragSource = source;
    return dragResult;
}

void CFrame::dragEnded(int32_t result)
{
    dragResult = result;
    // The press that started the drag is over: its release went to the drag
    // (a drop another program took never comes back here), and later moves
    // belong to whatever the pointer is over.
    forgetPress();
    dropDelegate = nullptr;
    if (currentDragSource) currentDragSource->forget();
    currentDragSource = nullptr;
}

CBitmap* CFrame::getDragBitmap() { return dropDelegate ? dropDelegate->getDragBitmap() : nullptr; }

std::vector<int32_t> CFrame::getAcceptedDragTypes()
{
    return dropDelegate ? dropDelegate->getAcceptedDragTypes() : CView::getAcceptedDragTypes();
}

bool CFrame::onDrop(CDragContainer* drag, const CPoint& where)
{
    return dropActive && CViewContainer::onDrop(drag, where);
}

int32_t CFrame::onDragEnter(CDragContainer* drag, const CPoint& where)
{
    return dropActive ? CViewContainer::onDragEnter(drag, where) : int32_t(kDropRefused);
}

void CFrame::onDragLeave(CDragContainer* drag, const CPoint& where)
{
    if (dropActive) CViewContainer::onDragLeave(drag, where);
}

int32_t CFrame::onDragMove(CDragContainer* drag, const CPoint& where)
{
    return dropActive ? CViewContainer::onDragMove(drag, where) : int32_t(kDropRefused);
}

void CFrame::onViewRemoved(CView* view)
{
    if (focusView == view) focusView = nullptr;
    if (modalView == view) modalView = nullptr;
    if (mouseOverView == view) mouseOverView = nullptr;
    if (dropDelegate == view) dropDelegate = nullptr;
    if (draggingView == view) draggingView = nullptr;
}
