/*
 * Draws a bitmap by handing it to the context's drawBitmap.
 */
#include "Platform/kit/CBitmap.h"

#include "Platform/kit/CDrawContext.h"

void CBitmap::draw(CDrawContext* context, const CRect& dest, const CPoint& offset)
{
    context->drawBitmap(this, dest, offset);
}
