#pragma once
// The drawing the keyboard and the graphs share, in view coordinates (the
// context's offset is added here): through the editors' OpenGL drawing when
// the context is an OpenGL one, else through the kit's primitives (the
// headless tests' recording context). Colours are 0xAARRGGBB.

#include "Libraries/TrueType/StbTrueType.h"
#include "Platform/kit/KitTypes.h"

#include <cstdint>

class CDrawContext;

namespace rareri {

void paintRect(CDrawContext* context, const CRect& rect, uint32_t argb);
// A line width points wide; opacity 0..1 multiplies the colour's alpha.
void paintLine(CDrawContext* context, float x1, float y1, float x2, float y2, uint32_t argb, float width = 1.0f,
               float opacity = 1.0f);
void paintTriangle(CDrawContext* context, const CPoint& a, const CPoint& b, const CPoint& c, uint32_t argb);
// Text centred in the box (vertically by the text's height).
void paintText(CDrawContext* context, const stbtt_fontinfo* font, const char* text, const CRect& box, uint32_t argb,
               float size);
float textWidth(const stbtt_fontinfo* font, const char* text, float size);

}  // namespace rareri
