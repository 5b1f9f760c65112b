/*
 * Draws the frame as a cached rounded-rectangle bitmap, with its children clipped to the area one
 * pixel inside its edge. The bitmap is made on the first draw at the frame's size and dropped when
 * a deferred resize is applied, so the next draw rebuilds it at the new size.
 */
#include "Libraries/UI/RoundEdgedFrame.h"

#include "Libraries/UI/RoundedRectBitmaps.h"
#include "Platform/kit/CDrawContext.h"

roundEdgedFrame::roundEdgedFrame(const CRect& rect, CFrame* frame, long tag, uint32_t strokeColour, uint32_t fillColour,
                                 int flags, int cornerRadius)
    : DeferredResize(rect, frame, tag, 0), fillColour(fillColour), strokeColour(strokeColour), flags(flags),
      cornerRadius(cornerRadius)
{
    setTransparency(false);
}

void roundEdgedFrame::drawRect(CDrawContext* context, const CRect& updateRect)
{
    if (applyPendingSize()) frameBitmap.reset();
    setDirty(false);
    if (hidden || size.isEmpty()) return;
    CRect update = updateRect;
    update.bound(size);
    if (update.isEmpty()) return;

    // The offset and clip are changed so that the frame's top-left becomes the origin; both are
    // restored at the end, so later drawing by the parent is unaffected.
    const CPoint savedOffset = context->offset;
    const CRect savedClip = context->getClipRect();
    context->offset.offset(size.left, size.top);
    CRect local = update;
    local.offset(-size.left, -size.top);
    CRect clip = local;
    clip.offset(context->offset.x, context->offset.y);
    context->setClipRect(clip.bound(savedClip));

    const CRect whole(0, 0, size.width(), size.height());
    if (!frameBitmap)
        frameBitmap.reset(createRoundedRectBitmap(context, float(whole.width()), float(whole.height()),
                                                  float(cornerRadius), fillColour, strokeColour, flags));
    if (frameBitmap) frameBitmap->draw(context, whole);

    // The one-pixel inset keeps children from painting over the stroke.
    CRect inside(1, 1, whole.right - 1, whole.bottom - 1);
    inside.bound(local);
    CRect innerClip = inside;
    innerClip.offset(context->offset.x, context->offset.y);
    context->setClipRect(innerClip.bound(savedClip));
    drawChildren(context, inside);

    context->setClipRect(savedClip);
    context->offset = savedOffset;
}
