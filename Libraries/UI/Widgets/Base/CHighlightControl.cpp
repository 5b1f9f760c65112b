/*
 * Stores the two highlight states with their colours and paints them as outlines over a control's
 * rect. Both can be on at once; the frame highlight is then drawn over the plain one.
 */
#include "Libraries/UI/Widgets/Base/CHighlightControl.h"

#include "Platform/kit/CDrawContext.h"

void CHighlightControl::setHighlight(bool on, CColor colour)
{
    highlight = on;
    highlightColour = colour;
}

void CHighlightControl::setFrameHighlight(bool on, CColor colour)
{
    frameHighlight = on;
    frameHighlightColour = colour;
}

void CHighlightControl::drawHighlight(CDrawContext* context, const CRect& rect)
{
    CRect r(rect.left, rect.top, rect.right - 1, rect.bottom - 1);
    if (highlight) {
        context->setFrameColor(highlightColour);
        context->drawRect(r);
    }
    if (frameHighlight) {
        context->setFrameColor(frameHighlightColour);
        context->drawRect(r);
        // The rect inset by one pixel gives the inner ring, making the frame highlight two pixels
        // thick.
        context->drawRect(r.inset(1, 1));
    }
}
