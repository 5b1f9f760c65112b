/*
 * Draws a CDIB through the context itself when the context can draw pixel bitmaps, and through the
 * kit's bitmap drawing otherwise.
 */
#include "Libraries/UI/Bitmaps/CDIB.h"
#include "Libraries/UI/Bitmaps/DIBDrawingContext.h"
#include "Platform/kit/CDrawContext.h"

void CDIB::draw(CDrawContext* context, const CRect& dest, const CPoint& offset)
{
    if (auto* own = dynamic_cast<DIBDrawingContext*>(context)) return own->drawDIB(*this, dest, offset);
    CBitmap::draw(context, dest, offset);
}
