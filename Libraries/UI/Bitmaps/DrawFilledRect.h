#pragma once
// Fills (and with kDrawFilledAndStroked also outlines) a rectangle in the
// context's fill colour with its alpha. Contexts that do not blend their
// rectangles get the fill as a bitmap of premultiplied pixels.

#include "Platform/kit/KitTypes.h"

class CDrawContext;

void drawFilledRect(CDrawContext* context, const CRect& rect, CDrawStyle style);
