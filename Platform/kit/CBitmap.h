#pragma once
// A picture that views draw as a background, a handle or a strip of frames.
// The kit only needs its size and a way to draw part of it; pixel storage
// belongs to the bitmap classes built on it.

#include "Platform/kit/CReferenceCounter.h"
#include "Platform/kit/KitTypes.h"

class CDrawContext;

class CBitmap : public CReferenceCounter {
public:
    CBitmap(CCoord width, CCoord height) : kitWidth(width), kitHeight(height) {}

    // Pixel bitmaps built on this class answer their own size.
    virtual CCoord getWidth() const { return kitWidth; }
    virtual CCoord getHeight() const { return kitHeight; }
    // Draws the part of the bitmap that starts at offset (bitmap pixels) into
    // dest (context coordinates).
    virtual void draw(CDrawContext* context, const CRect& dest, const CPoint& offset = {});

private:
    CCoord kitWidth;
    CCoord kitHeight;
};

