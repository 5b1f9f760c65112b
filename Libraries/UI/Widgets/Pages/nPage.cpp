/*
 * Implements pages: containers shown only while the current page equals their page number, either
 * filled with a colour or transparent. nPageR keeps its first child sized to the page.
 * nDraggablePageTiled is dragged within the frame by presses that no child takes, and it tiles its
 * background bitmap downwards. nSection fills a solid colour, can dim everything below its
 * heading, and passes mouse and wheel input on only where blocked() is false. When auto layout is
 * on, it also spaces its children evenly.
 */
#include "Libraries/UI/Widgets/Pages/nPage.h"

#include "Libraries/UI/Bitmaps/DrawFilledRect.h"
#include "Platform/kit/CBitmap.h"
#include "Platform/kit/CDrawContext.h"
#include "Platform/kit/CFrame.h"

#include <algorithm>

nPage::nPage(const CRect& rect, CFrame* frame, long tag, int pageNumber, CBitmap* background, uint32_t colour)
    : CGViewContainer(rect, frame, background, pageNumber != 0), iControl(tag, rect), pageNumber(pageNumber)
{
    // A colour word of 0 leaves the page transparent instead of filling it.
    if (colour)
        setBackgroundColor(colorFromWord(colour));
    else
        setTransparency(true);
}

void nPage::setCurrentPage(float page)
{
    value = page;
    // Only an exact match shows the page. Example: page 2 shows at 2.0 and hides at 1 or 2.5.
    setHidden(page != float(pageNumber));
    setDirty(true);
}

void nPage::setPageNumber(int number)
{
    pageNumber = number;
    // Applies the stored current page again, so visibility follows the new number at once.
    setCurrentPage(value);
}

// Forwards to the container; nPageR and nSection call this before adjusting their children.
void nPage::setViewSize(const CRect& rect, bool invalidate) { CGViewContainer::setViewSize(rect, invalidate); }

void nPage::setMouseableArea(const CRect& rect) { CGViewContainer::setMouseableArea(rect); }

void nPage::drawBackgroundRect(CDrawContext* context, const CRect& updateRect)
{
    if (background) {
        CGViewContainer::drawBackgroundRect(context, updateRect);
    } else if (!(transparent && backgroundColor.alpha == 255)) {
        context->setFillColor(backgroundColor);
        context->fillRect(CRect(0, 0, size.width(), size.height()));
    }
}

void nPageR::setViewSize(const CRect& rect, bool invalidate)
{
    nPage::setViewSize(rect, invalidate);
    // The first child keeps its top-left corner and takes the page's width and height. Example: a
    // page resized to 300 by 200 makes child 0 300 by 200 too.
    if (CView* first = getView(0)) {
        CRect r = first->getViewSize();
        first->setViewSize({r.left, r.top, r.left + rect.width(), r.top + rect.height()}, invalidate);
    }
}

void nPageR::setMouseableArea(const CRect& rect)
{
    nPage::setMouseableArea(rect);
    if (CView* first = getView(0)) {
        CRect r = first->getMouseableArea();
        first->setMouseableArea({r.left, r.top, r.left + rect.width(), r.top + rect.height()});
    }
}

nDraggablePageTiled::nDraggablePageTiled(const CRect& rect, CFrame* frame, long tag, int pageNumber,
                                         CBitmap* background)
    : nPage(rect, frame, tag, pageNumber, background, 0)
{}

CMouseEventResult nDraggablePageTiled::onMouseDown(CPoint& where, int32_t buttons)
{
    // Hidden pages take no mouse input.
    if (hidden) return kMouseEventNotHandled;
    // Children go first; only a press that no child handles starts a drag.
    CMouseEventResult result = CViewContainer::onMouseDown(where, buttons);
    if (result != kMouseEventNotHandled) return result;
    dragging = true;
    lastPoint = where;
    return kMouseEventHandled;
}

CMouseEventResult nDraggablePageTiled::onMouseMoved(CPoint& where, int32_t buttons)
{
    if (hidden) return kMouseEventNotHandled;
    if (!dragging) return CViewContainer::onMouseMoved(where, buttons);
    CRect r = size;
    // The move is truncated to whole pixels.
    r.offset(CCoord(long(where.x - lastPoint.x)), CCoord(long(where.y - lastPoint.y)));
    lastPoint = where;
    CCoord w = r.width(), h = r.height();
    CCoord frameWidth = frame ? frame->getWidth() : 0;
    CCoord frameHeight = frame ? frame->getHeight() : 0;
    // At least 100 pixels of the page stay inside the frame across, and the top stays between 0
    // and 100 pixels above the frame's bottom. Example: in an 800-wide frame, a left edge dragged
    // to 750 goes back to 700. With no frame, both sizes count as 0.
    if (r.left + 100 > frameWidth) r.moveTo(frameWidth - 100, r.top);
    if (r.right < 100) r.moveTo(100 - w, r.top);
    if (r.top + 100 > frameHeight) r.moveTo(r.left, frameHeight - 100);
    if (r.top < 0) r.moveTo(r.left, 0);
    r.bottom = r.top + h;
    setViewSize(r);
    // The view and its mouseable area move together, and the whole frame redraws.
    setMouseableArea(r);
    if (frame) frame->invalid();
    return kMouseEventHandled;
}

CMouseEventResult nDraggablePageTiled::onMouseUp(CPoint& where, int32_t buttons)
{
    if (hidden) return kMouseEventNotHandled;
    if (!dragging) return CViewContainer::onMouseUp(where, buttons);
    dragging = false;
    return kMouseEventHandled;
}

void nDraggablePageTiled::forgetPress()
{
    // Ends any drag before the base forgets the press.
    dragging = false;
    nPage::forgetPress();
}

// Top 50 rows at the top, the middle rows repeated downwards, the bottom 50
// rows at the bottom, across the page's width.
void nDraggablePageTiled::drawBackgroundRect(CDrawContext* context, const CRect& updateRect)
{
    if (!background) return nPage::drawBackgroundRect(context, updateRect);
    CCoord bh = background->getHeight();
    CCoord ph = size.height();
    CCoord w = size.width();
    auto slice = [&](CCoord destTop, CCoord sourceTop, CCoord rows) {
        CRect dest(0, destTop, w, destTop + rows);
        if (dest.rectOverlap(updateRect)) background->draw(context, dest, {0, sourceTop});
    };
    // Example: a bitmap 200 rows tall on a 300-row page draws rows 0 to 50 at the top, middle rows
    // 50 to 150 at 50 and at 150, and rows 150 to 200 at 250.
    slice(0, 0, std::min<CCoord>(50, ph));
    CCoord piece = bh - 100;
    // A bitmap 100 rows tall or shorter leaves the middle undrawn; on pages 50 to 100 rows tall
    // the top and bottom slices overlap.
    if (ph > 100 && piece > 0) {
        for (CCoord y = 50; y < ph - 50; y += piece) slice(y, 50, std::min(piece, ph - 50 - y));
    }
    if (ph > 50) slice(ph - 50, bh - 50, 50);
}

nSection::nSection(const CRect& rect, CFrame* frame, uint32_t rgb, long tag, bool autoLayout)
    : nPage(rect, frame, tag, 0, nullptr, 0), colour{uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), 255},
      autoLayout(autoLayout)
{}

void nSection::setDimmed(bool state)
{
    dimmed = state;
    setDirty(true);
}

void nSection::drawBackgroundRect(CDrawContext* context, const CRect&)
{
    context->setFillColor(colour);
    // The whole section is filled, whatever the update rectangle.
    context->fillRect(CRect(0, 0, size.width(), size.height()));
}

void nSection::drawRect(CDrawContext* context, const CRect& updateRect)
{
    nPage::drawRect(context, updateRect);
    // Dimming covers everything below the heading with black at alpha 153, drawn after the
    // children so it lies over them.
    if (hidden || !dimmed) return;
    context->setFillColor({0, 0, 0, 153});
    drawFilledRect(context, {size.left, size.top + kHeadingHeight, size.right, size.bottom}, kDrawFilled);
}

CMouseEventResult nSection::onMouseDown(CPoint& where, int32_t buttons)
{
    // Blocked points are reported as not handled, so the section ignores input there.
    return blocked(where) ? kMouseEventNotHandled : nPage::onMouseDown(where, buttons);
}

CMouseEventResult nSection::onMouseUp(CPoint& where, int32_t buttons)
{
    return blocked(where) ? kMouseEventNotHandled : nPage::onMouseUp(where, buttons);
}

CMouseEventResult nSection::onMouseMoved(CPoint& where, int32_t buttons)
{
    return blocked(where) ? kMouseEventNotHandled : nPage::onMouseMoved(where, buttons);
}

bool nSection::hitTest(const CPoint& where, int32_t buttons)
{
    return !blocked(where) && nPage::hitTest(where, buttons);
}

bool nSection::onWheel(const CPoint& where, float distance, int32_t buttons)
{
    return !blocked(where) && nPage::onWheel(where, distance, buttons);
}

bool nSection::onWheel(const CPoint& where, CMouseWheelAxis axis, float distance, int32_t buttons)
{
    return !blocked(where) && nPage::onWheel(where, axis, distance, buttons);
}

void nSection::setViewSize(const CRect& rect, bool invalidate)
{
    nPage::setViewSize(rect, invalidate);
    // Only auto layout with at least two children moves anything, and child 0 stays where it is.
    if (!autoLayout || getNbViews() <= 1) return;
    int n = getNbViews() - 1;
    // Example: height 128 with 5 children gives n 4, step 25 and tops 30, 55, 80 and 105.
    CCoord step = (rect.height() - 28) / n;
    for (int k = 0; k < n; ++k) {
        CView* child = getView(k + 1);
        CRect r = child->getViewSize();
        r.moveTo(r.left, 30 + k * step);
        child->setViewSize(r, invalidate);
        child->setMouseableArea(r);
    }
}
