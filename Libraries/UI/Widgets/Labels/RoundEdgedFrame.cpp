/*
 * Draws a container page as an opaque rounded panel from a cached bitmap and clips its children
 * one pixel inside the frame. drawRect first applies any pending size and drops the bitmap.
 * drawBackgroundRect then rebuilds the bitmap at the new size with the current context.
 */
#include "Libraries/UI/Widgets/Labels/RoundEdgedFrame.h"

#include "Libraries/UI/Bitmaps/RoundedRectBitmaps.h"
#include "Platform/kit/CDrawContext.h"

roundEdgedFrame::roundEdgedFrame(const CRect& rect, CFrame* frame, long tag, uint32_t strokeColour, uint32_t fillColour,
                                 int flags, int cornerRadius)
    : DeferredResize(rect, frame, tag, 0), fillColour(fillColour), strokeColour(strokeColour), flags(flags),
      cornerRadius(cornerRadius)
{
    // Opaque, because the panel bitmap covers its own background.
    setTransparency(false);
}

void roundEdgedFrame::drawRect(CDrawContext* context, const CRect& updateRect)
{
    if (applyPendingSize()) frameBitmap.reset();
    // An empty view draws nothing but is still marked clean.
    if (size.isEmpty()) {
        setDirty(false);
        return;
    }
    DeferredResize::drawRect(context, updateRect);
}

void roundEdgedFrame::drawBackgroundRect(CDrawContext* context, const CRect&)
{
    const CRect whole(0, 0, size.width(), size.height());
    if (!frameBitmap)
        frameBitmap.reset(createRoundedRectBitmap(context, float(whole.width()), float(whole.height()),
                                                  float(cornerRadius), fillColour, strokeColour, flags));
    if (frameBitmap) frameBitmap->draw(context, whole);
    // The children come next, clipped inside the frame; the container
    // restores the clip after them.
    CRect inside(1, 1, whole.right - 1, whole.bottom - 1);
    // The clip is in the context's coordinates, hence the offset. Intersecting with the existing
    // clip never widens it.
    inside.offset(context->offset.x, context->offset.y);
    context->setClipRect(inside.bound(context->getClipRect()));
}
