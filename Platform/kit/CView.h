#pragma once
// The base of everything in a frame: a rectangle in its parent's
// coordinates, a mouse-sensitive area, visibility, a dirty mark, an optional
// background bitmap, and the handlers the frame calls for mouse, wheel,
// keys, focus and drag and drop. Points handed to a view are in the same
// coordinates as its rectangle. Views are reference counted: the container
// that holds one keeps a reference.

#include "Platform/kit/CReferenceCounter.h"
#include "Platform/kit/KitTypes.h"
#include "Platform/vst2/VstRecords.h"

#include <string_view>
#include <vector>

class CBitmap;
class CDrawContext;
class CDragContainer;
class CDropSource;
class CFrame;
class CViewContainer;

// Drop kinds a view answers while a drag is over it: 0 refuse, 1 move,
// 2 copy, any other value (-1 too) a generic operation. A view with no drop
// position under the pointer answers kDropRefused.
enum CDropKind : int32_t { kDropRefused = 0, kDropMove = 1, kDropCopy = 2 };
// Kinds of drag items a view takes: 0 file, 1 text, 2 raw data, 3 private.
enum CDragKind : int32_t { kDragFile = 0, kDragText = 1, kDragData = 2, kDragPrivate = 3 };

class CView : public CReferenceCounter {
public:
    explicit CView(const CRect& size);
    // A copy is not in any container.
    CView(const CView& other);
    CView& operator=(const CView&) = delete;
    ~CView() override;

    // Drawing. draw paints the whole view; drawRect only what meets the
    // update rectangle (the default calls draw). Both clear the dirty mark.
    virtual void draw(CDrawContext* context);
    virtual void drawRect(CDrawContext* context, const CRect& updateRect);
    virtual bool checkUpdate(const CRect& updateRect) const { return updateRect.rectOverlap(size); }
    // Asks the frame to repaint this view's rectangle.
    virtual void invalid();
    virtual void setDirty(bool dirty = true) { this->dirty = dirty; }
    virtual bool isDirty() const { return dirty; }

    // Mouse, wheel and keys. Keys answer 1 handled, -1 not handled.
    virtual CMouseEventResult onMouseDown(CPoint& where, int32_t buttons);
    virtual CMouseEventResult onMouseUp(CPoint& where, int32_t buttons);
    virtual CMouseEventResult onMouseMoved(CPoint& where, int32_t buttons);
    virtual CMouseEventResult onMouseEntered(CPoint& where, int32_t buttons);
    virtual CMouseEventResult onMouseExited(CPoint& where, int32_t buttons);
    // The press this view took will get no release (a modal view or a drag
    // took the events): the view lets go of what the press holds, as a
    // cancel, not a click. Nothing by default.
    virtual void forgetPress() {}
    // A view that follows the pointer while no button is down (a read-out
    // of what lies under it) answers true: the frame then hands it every
    // such move through onMouseMoved.
    virtual bool wantsHoverMoves() const { return false; }
    virtual bool onWheel(const CPoint& where, float distance, int32_t buttons);
    virtual bool onWheel(const CPoint& where, CMouseWheelAxis axis, float distance, int32_t buttons);
    virtual int32_t onKeyDown(VstKeyCode& key);
    virtual int32_t onKeyUp(VstKeyCode& key);
    virtual bool hitTest(const CPoint& where, int32_t buttons = 0);

    // Drag and drop.
    virtual bool onDrop(CDragContainer* drag, const CPoint& where);
    virtual int32_t onDragEnter(CDragContainer* drag, const CPoint& where);
    virtual void onDragLeave(CDragContainer* drag, const CPoint& where);
    virtual int32_t onDragMove(CDragContainer* drag, const CPoint& where);
    // The picture shown while this view's data is dragged; none by default.
    virtual CBitmap* getDragBitmap() { return nullptr; }
    // Kinds this view takes: text, file and private by default.
    virtual std::vector<int32_t> getAcceptedDragTypes() { return {kDragText, kDragFile, kDragPrivate}; }
    // Starts a drag of source from this view (see CFrame::doDrag).
    int32_t doDrag(CDropSource* source, const CPoint& offset = {}, CBitmap* dragBitmap = nullptr);

    // Focus.
    virtual void takeFocus() {}
    virtual void looseFocus() {}
    void setWantsFocus(bool wants) { wantsFocus = wants; }
    bool getWantsFocus() const { return wantsFocus; }

    // Geometry.
    virtual void setViewSize(const CRect& rect, bool invalidate = true);
    virtual const CRect& getViewSize() const { return size; }
    virtual void setMouseableArea(const CRect& rect) { mouseableArea = rect; }
    virtual const CRect& getMouseableArea() const { return mouseableArea; }
    CCoord getWidth() const { return size.width(); }
    CCoord getHeight() const { return size.height(); }
    // A point of this view's coordinates in the frame's, and back.
    CPoint localToFrame(const CPoint& p) const;
    CPoint frameToLocal(const CPoint& p) const;
    // The view's rectangle in the frame's coordinates.
    CRect frameRect() const;
    // The part of the frame the containers around the view show, in the
    // frame's coordinates: a view in a row scrolled half out of a list is
    // cut at the list's edge.
    CRect areaShownByParents() const;

    virtual void setVisible(bool state);
    bool isVisible() const { return visible; }
    void setMouseEnabled(bool enabled) { mouseEnabled = enabled; }
    bool getMouseEnabled() const { return mouseEnabled; }
    virtual void setTransparency(bool state) { transparent = state; }
    bool getTransparency() const { return transparent; }

    virtual void setBackground(CBitmap* bitmap);
    CBitmap* getBackground() const { return background; }

    // Called when the view joins or leaves a container.
    virtual bool attached(CView* parent);
    virtual bool removed(CView* parent);
    bool isAttached() const { return parentView != nullptr; }
    CView* getParentView() const { return parentView; }
    CFrame* getFrame() const { return frame; }

    // Class names this view answers to ("CView" and those of its classes).
    virtual bool isTypeOf(std::string_view name) const { return name == "CView"; }
    virtual bool isContainer() const { return false; }

protected:
    CRect size;
    CRect mouseableArea;
    CView* parentView = nullptr;
    CFrame* frame = nullptr;
    CBitmap* background = nullptr;
    bool dirty = false;
    bool visible = true;
    bool mouseEnabled = true;
    bool transparent = false;
    bool wantsFocus = false;

    friend class CViewContainer;
};
