#pragma once
// A view that holds child views: it draws its background (a bitmap, or its
// background colour unless transparent) and then its children, routes mouse,
// wheel and drag events to the topmost child under the point (children added
// later lie on top) and finds views at a point. Child rectangles are in the
// container's own coordinates (its top-left corner is 0, 0).

#include "Platform/kit/CView.h"

#include <vector>

class CViewContainer : public CView {
public:
    explicit CViewContainer(const CRect& size, CFrame* frame = nullptr, CBitmap* background = nullptr);
    ~CViewContainer() override;

    // Takes over the caller's reference to view; appended on top.
    virtual bool addView(CView* view);
    // Removes view; with forget the container's reference is dropped.
    virtual bool removeView(CView* view, bool withForget = true);
    virtual bool removeAll(bool withForget = true);
    bool isChild(const CView* view) const;
    int32_t getNbViews() const { return int32_t(children.size()); }
    CView* getView(int32_t index) const;
    const std::vector<CView*>& getChildren() const { return children; }
    // The topmost visible child whose mouse area holds where (given in the
    // container's parent coordinates); with deep, searched on through
    // containers (null when a container holds nothing there).
    virtual CView* getViewAt(const CPoint& where, bool deep = false) const;

    void setBackgroundColor(CColor color);
    CColor getBackgroundColor() const { return backgroundColor; }
    // Paints the background in the container's own coordinates.
    virtual void drawBackgroundRect(CDrawContext* context, const CRect& updateRect);

    void draw(CDrawContext* context) override;
    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    bool isDirty() const override;
    // Whether this container or a view in it that can be drawn within shown
    // (a part of the container, in its own coordinates) waits to be drawn.
    virtual bool isDirtyWithin(const CRect& shown) const;

    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, int32_t buttons) override;
    bool onWheel(const CPoint& where, float distance, int32_t buttons) override;
    bool onWheel(const CPoint& where, CMouseWheelAxis axis, float distance, int32_t buttons) override;
    // Forgets the press in progress; the view that took it hears so, down
    // through the containers that passed it on.
    void forgetPress() override;

    bool onDrop(CDragContainer* drag, const CPoint& where) override;
    int32_t onDragEnter(CDragContainer* drag, const CPoint& where) override;
    void onDragLeave(CDragContainer* drag, const CPoint& where) override;
    int32_t onDragMove(CDragContainer* drag, const CPoint& where) override;

    // Tab (Shift+Tab: reverse) from focusView, a view inside this container:
    // true when the container moved the focus on (or kept it, at the end of
    // its order). A container without an order of its own asks its parent.
    virtual bool advanceNextFocusView(CView* focusView, bool reverse);

    bool attached(CView* parent) override;
    bool removed(CView* parent) override;
    bool isTypeOf(std::string_view name) const override { return name == "CViewContainer" || CView::isTypeOf(name); }
    bool isContainer() const override { return true; }

protected:
    CPoint toChild(const CPoint& where) const { return {where.x - size.left, where.y - size.top}; }
    // The child that takes events at where (container coordinates).
    CView* childForEvent(const CPoint& local, int32_t buttons) const;
    void drawChildren(CDrawContext* context, const CRect& localUpdate);
    // Forgets a child that leaves: no more events go to it.
    void forgetTracked(CView* child);

    std::vector<CView*> children;
    CColor backgroundColor = kBlackCColor;
    CView* mouseDownView = nullptr;
    CView* dragView = nullptr;
};
