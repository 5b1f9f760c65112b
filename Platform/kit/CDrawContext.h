#pragma once
// What views draw through. A context keeps the drawing state (colours, line
// width, font size, clip) and an offset that containers move so that each
// view draws in its parent's coordinates; the primitives receive rectangles
// already moved into context coordinates. Back ends (software, OpenGL, the
// recording context of the tests) implement the primitives.

#include "Platform/kit/KitTypes.h"

#include <string>

class CBitmap;

class CDrawContext {
public:
    virtual ~CDrawContext() = default;

    void setFrameColor(CColor c) { frameColor = c; }
    CColor getFrameColor() const { return frameColor; }
    void setFillColor(CColor c) { fillColor = c; }
    CColor getFillColor() const { return fillColor; }
    void setFontColor(CColor c) { fontColor = c; }
    CColor getFontColor() const { return fontColor; }
    void setLineWidth(CCoord w) { lineWidth = w; }
    CCoord getLineWidth() const { return lineWidth; }
    void setFontSize(CCoord s) { fontSize = s; }
    CCoord getFontSize() const { return fontSize; }

    // The offset added to view coordinates (containers move it for their
    // children).
    CPoint offset;
    // The clip in context coordinates; the update rectangle of the pass.
    void setClipRect(const CRect& r) { clip = r; }
    const CRect& getClipRect() const { return clip; }
    // The clip in the coordinates the current view draws in.
    CRect getLocalClipRect() const
    {
        CRect r = clip;
        return r.offset(-offset.x, -offset.y);
    }

    // Device pixels per unit (2 on a high-density display); 1 unless the
    // back end says otherwise.
    virtual float getBackingScale() const { return 1.0f; }
    // Whether filled rectangles blend with their colour's alpha here (the
    // OpenGL context does); elsewhere translucent fills go through a bitmap.
    virtual bool blendsFilledRects() const { return false; }

    // Primitives in view coordinates (the offset is added here).
    void moveTo(const CPoint& p) { pen = toContext(p); }
    void lineTo(const CPoint& p);
    void drawLine(const CPoint& from, const CPoint& to);
    void drawRect(const CRect& r, CDrawStyle style = kDrawStroked);
    void fillRect(const CRect& r) { drawRect(r, kDrawFilled); }
    void drawEllipse(const CRect& r, CDrawStyle style = kDrawStroked);
    void drawString(const std::string& text, const CRect& r, CHoriTxtAlign align = kCenterText);
    void drawBitmap(CBitmap* bitmap, const CRect& dest, const CPoint& bitmapOffset = {});

protected:
    CPoint toContext(const CPoint& p) const { return {p.x + offset.x, p.y + offset.y}; }
    CRect toContext(const CRect& r) const
    {
        CRect c = r;
        return c.offset(offset.x, offset.y);
    }

    // Back-end primitives in context coordinates.
    virtual void line(const CPoint& from, const CPoint& to) = 0;
    virtual void rect(const CRect& r, CDrawStyle style) = 0;
    virtual void ellipse(const CRect& r, CDrawStyle style) = 0;
    virtual void text(const std::string& text, const CRect& r, CHoriTxtAlign align) = 0;
    virtual void bitmap(CBitmap* bitmap, const CRect& dest, const CPoint& bitmapOffset) = 0;

private:
    CColor frameColor = kBlackCColor;
    CColor fillColor = kWhiteCColor;
    CColor fontColor = kWhiteCColor;
    CCoord lineWidth = 1;
    CCoord fontSize = 12;
    CRect clip{-1e9, -1e9, 1e9, 1e9};
    CPoint pen;
};
