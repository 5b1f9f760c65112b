#pragma once
// A frame back end without a window: it keeps what the frame asked for (the
// region to repaint, size, cursor, drags) and a pointer position the test
// sets, and paints on request into any draw context. Drags it starts put
// their items on its own pasteboard.

#include "Platform/kit/CFrameBackend.h"
#include "Platform/kit/Pasteboard.h"

#include <vector>

class CDrawContext;

class HeadlessFrameBackend : public CFrameBackend {
public:
    explicit HeadlessFrameBackend(CFrame* frame) : frame(frame) {}

    void invalidRect(const CRect& rect) override { invalid.unite(rect); }
    bool setSize(CCoord width, CCoord height) override;
    void setCursor(CCursorType type) override { cursor = type; }
    CPoint getPointerPosition() override { return pointer; }
    bool startDrag(CDropSource* source, const CPoint& offset, CBitmap* dragBitmap) override;

    // Paints the region waiting for a repaint (everything with all) and
    // clears it; answers the rectangle painted.
    CRect paint(CDrawContext* context, bool all = false);

    CFrame* frame;
    CRect invalid;
    CCoord width = 0;
    CCoord height = 0;
    CCursorType cursor = kCursorDefault;
    CPoint pointer;
    // Whether a button is held, as a drag start needs.
    bool buttonHeld = true;
    struct Drag {
        CDropSource* source;
        CPoint offset;
        CBitmap* bitmap;
    };
    std::vector<Drag> drags;
    // What a started drag put on the window system's pasteboard.
    Pasteboard pasteboard;
};
