#pragma once
// A picture that views draw as a background, a handle or a strip of frames.
// The kit only needs its size and a way to draw part of it; pixel storage
// belongs to the bitmap classes built on it.

#include "Platform/kit/CReferenceCounter.h"
#include "Platform/kit/KitTypes.h"

class CDrawContext;

class CBitmap : public CReferenceCounter {
public:
    CBitmap(CCoord width, CCoord height) : width(width), height(height) {}

    CCoord getWidth() const { return width; }
    CCoord getHeight() const { return height; }
    // Draws the part of the bitmap that starts at offset (bitmap pixels) into
    // dest (context coordinates).
    virtual void draw(CDrawContext* context, const CRect& dest, const CPoint& offset = {});

protected:
    CCoord width;
    CCoord height;
};
