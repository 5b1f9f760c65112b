#pragma once
// A picture that views draw as a background, a handle or a strip of frames.
// The kit only needs its size and a way to draw part of it; pixel storage
// belongs to the bitmap classes built on it.

#include "Platform/kit/CReferenceCounter.h"
#include "Platform/kit/KitTypes.h"

#include <cstdint>
#include <vector>

class CDrawContext;

class CBitmap : public CReferenceCounter {
public:
    CBitmap(CCoord width, CCoord height) : serial(nextSerial()), kitWidth(width), kitHeight(height) {}
    // Tells the bitmap observers.
    ~CBitmap() override;

    // Pixel bitmaps built on this class answer their own size.
    virtual CCoord getWidth() const { return kitWidth; }
    virtual CCoord getHeight() const { return kitHeight; }
    // Draws the part of the bitmap that starts at offset (bitmap pixels) into
    // dest (context coordinates).
    virtual void draw(CDrawContext* context, const CRect& dest, const CPoint& offset = {});
    // The pixels as 0xAARRGGBB words (colour premultiplied), row after row,
    // for a window that shows the picture outside any drawing context (a
    // drag's picture); false for a bitmap without pixels of its own.
    virtual bool copyPixels(std::vector<uint32_t>&) const { return false; }

    // Never shared with another bitmap of the process, so a cache keyed by it
    // cannot mistake a new bitmap for a freed one at the same address.
    const uint64_t serial;

private:
    static uint64_t nextSerial();
    CCoord kitWidth;
    CCoord kitHeight;
};

// Caches keyed by bitmap (textures of the drawing layer) hear of every
// bitmap that goes, so they drop its entry instead of keeping it until they
// are reset. Called on the thread that deletes the bitmap, under the
// registry's lock: an observer must not add or remove observers then.
class CBitmapObserver {
public:
    virtual ~CBitmapObserver() = default;
    virtual void bitmapDestroyed(CBitmap* bitmap) = 0;
};

void addBitmapObserver(CBitmapObserver* observer);
void removeBitmapObserver(CBitmapObserver* observer);
