#pragma once
// Pages: containers shown one at a time by a shared page number. A page
// with page number n is visible exactly while the current page (its value,
// set by the page selector through the editor) equals n.
// - nPage: the page itself; filled with its background colour, or
//   transparent when built without one.
// - nPageR: its first child follows the page's size.
// - nDraggablePageTiled: the user drags it by its empty parts; it keeps at
//   least 100 pixels inside the frame horizontally and its top inside the
//   frame; a bitmap background is drawn as a vertical three-slice.
// - nSection: a coloured section whose children below the first are spread
//   evenly; dimmed, everything below its 24-pixel heading is greyed and
//   takes no input.

#include "Libraries/UI/Widgets/Base/CGViewContainer.h"
#include "Libraries/UI/Widgets/Base/WidgetMixins.h"

class nPage : public CGViewContainer, public iControl {
public:
    // colour: a kit colour word (red in the low byte); 0 for none.
    nPage(const CRect& rect, CFrame* frame, long tag, int pageNumber, CBitmap* background = nullptr,
          uint32_t colour = 0);

    virtual void setCurrentPage(float page);
    virtual void setPageNumber(int number);
    int getPageNumber() const { return pageNumber; }

    float getValue() override { return value; }
    void setValue(float page) override { setCurrentPage(page); }
    void setDirty(bool state = true) override { CGViewContainer::setDirty(state); }
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    void setMouseableArea(const CRect& rect) override;
    void setBackground(CBitmap* bitmap) override { CGViewContainer::setBackground(bitmap); }
    void drawBackgroundRect(CDrawContext* context, const CRect& updateRect) override;

protected:
    int pageNumber;
};

class nPageR : public nPage {
public:
    using nPage::nPage;
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    void setMouseableArea(const CRect& rect) override;
};

class nDraggablePageTiled : public nPage {
public:
    nDraggablePageTiled(const CRect& rect, CFrame* frame, long tag, int pageNumber, CBitmap* background);

    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, int32_t buttons) override;
    // A drag of the page whose release will not come ends where it stands.
    void forgetPress() override;
    void drawBackgroundRect(CDrawContext* context, const CRect& updateRect) override;
    bool isDragging() const { return dragging; }

private:
    bool dragging = false;
    CPoint lastPoint;
};

class nSection : public nPage {
public:
    static constexpr CCoord kHeadingHeight = 24;

    // colour as 0xRRGGBB.
    nSection(const CRect& rect, CFrame* frame, uint32_t colour, long tag, bool autoLayout);

    virtual void setDimmed(bool state);
    bool isDimmed() const { return dimmed; }

    void drawBackgroundRect(CDrawContext* context, const CRect& updateRect) override;
    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, int32_t buttons) override;
    bool hitTest(const CPoint& where, int32_t buttons = 0) override;
    bool onWheel(const CPoint& where, float distance, int32_t buttons) override;
    bool onWheel(const CPoint& where, CMouseWheelAxis axis, float distance, int32_t buttons) override;
    void setViewSize(const CRect& rect, bool invalidate = true) override;

private:
    // Dimmed and below the heading: the event is not taken.
    bool blocked(const CPoint& where) const { return dimmed && where.y > size.top + kHeadingHeight; }

    CColor colour;
    bool autoLayout;
    bool dimmed = false;
};
