#pragma once
// The two bitmaps of a software-drawn control: the background it starts each
// drawing from, and the canvas it draws into and shows. Both are the
// control's size and opaque.

#include "Platform/kit/KitTypes.h"

#include <cstdint>

class BitmapStripFont;
class CBitmap;
class CDIB;
class CDrawContext;

class ControlCanvas {
public:
    // The background takes the part of source under rect (frame coordinates)
    // when source is a CDIB with pixels; the rest stays black.
    ControlCanvas(const CRect& rect, CBitmap* source);
    ~ControlCanvas();
    ControlCanvas(const ControlCanvas&) = delete;
    ControlCanvas& operator=(const ControlCanvas&) = delete;

    // Copies the background into the canvas.
    void clear();
    // Text in white, centred, cut at its end until it fits the width (a '.'
    // left at the cut goes too).
    void drawCentredText(const BitmapStripFont& font, const char* text);
    // Shows the canvas at rect.
    void show(CDrawContext* context, const CRect& rect);

    int width = 0;
    int height = 0;
    int64_t rowBytes = 0;
    CDIB* background = nullptr;
    CDIB* canvas = nullptr;
};

// The text as drawCentredText shows it in a control width pixels wide.
void fitTextToWidth(const BitmapStripFont& font, char* text, int width);
