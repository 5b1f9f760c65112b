/*
 * Turns drawing calls made in view coordinates into back-end primitives by adding the context
 * offset.
 */
#include "Platform/kit/CDrawContext.h"

void CDrawContext::lineTo(const CPoint& p)
{
    CPoint to = toContext(p);
    line(pen, to);
    // The pen keeps the end in context coordinates, so the next lineTo starts there.
    pen = to;
}

void CDrawContext::drawLine(const CPoint& from, const CPoint& to)
{
    moveTo(from);
    lineTo(to);
}

void CDrawContext::drawRect(const CRect& r, CDrawStyle style) { rect(toContext(r), style); }

void CDrawContext::drawEllipse(const CRect& r, CDrawStyle style) { ellipse(toContext(r), style); }

void CDrawContext::drawString(const std::string& s, const CRect& r, CHoriTxtAlign align)
{
    text(s, toContext(r), align);
}

void CDrawContext::drawBitmap(CBitmap* b, const CRect& dest, const CPoint& bitmapOffset)
{
    // A null bitmap draws nothing; the bitmap offset is passed on unmoved.
    if (b) bitmap(b, toContext(dest), bitmapOffset);
}
