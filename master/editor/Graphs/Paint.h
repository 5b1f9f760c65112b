#pragma once
// The drawing the keyboard and the graphs share, in view coordinates (the
// context's offset is added here): through the editors' OpenGL drawing when
// the context is an OpenGL one, else through the kit's primitives (the
// headless tests' recording context). Colours are 0xAARRGGBB.

#include "Libraries/TrueType/StbTrueType.h"
#include "Platform/kit/KitTypes.h"

#include <cstdint>
#include <vector>

class CDrawContext;

namespace rareri {

// A kit colour word (red in the low byte, as the rounded frames, the
// rectangle drawer and the draw context take colours) as 0xAARRGGBB.
constexpr uint32_t argbOfKitWord(uint32_t word)
{
    return (word & 0xff00ff00u) | (word & 0xffu) << 16 | (word >> 16 & 0xffu);
}

void paintRect(CDrawContext* context, const CRect& rect, uint32_t argb);
// A line width points wide; opacity 0..1 multiplies the colour's alpha.
void paintLine(CDrawContext* context, float x1, float y1, float x2, float y2, uint32_t argb, float width = 1.0f,
               float opacity = 1.0f);
// A filled convex shape through its corners in order.
void paintConvexShape(CDrawContext* context, const std::vector<CPoint>& corners, uint32_t argb);
// Text centred in the box (vertically by the text's height).
void paintText(CDrawContext* context, const stbtt_fontinfo* font, const char* text, const CRect& box, uint32_t argb,
               float size);
float textWidth(const stbtt_fontinfo* font, const char* text, float size);

// Many small shapes (marker lines, dots, spokes) drawn as one OpenGL draw:
// Mesa's software renderer pays for every draw call, and a scale of 2,047
// steps has thousands of them. Lines become quads without feathering.
class ShapeBatch {
public:
    // Rectangles and vertical lines (x1 == x2) that touch the previous one
    // of the same colour and height are merged with it.
    void rect(const CRect& rect, uint32_t argb, float opacity = 1.0f);
    void line(float x1, float y1, float x2, float y2, uint32_t argb, float width = 1.0f, float opacity = 1.0f);
    // A round dot of the diameter centred on (x, y).
    void dot(float x, float y, float diameter, uint32_t argb);
    // Draws what was added (in view coordinates, the context's offset
    // added) and empties the batch.
    void flush(CDrawContext* context);

private:
    void quad(float x1, float y1, float x2, float y2, uint32_t argb, float width, float opacity);
    void corner(float x, float y, const uint8_t colour[4]);
    // A run of shapes that touch, of one colour and height, drawn as one
    // rectangle: thousands of markers a few pixels apart cost one quad.
    struct Run {
        float left = 0, right = 0, top = 0, bottom = 0;
        uint32_t argb = 0;
        float opacity = 0;
        bool open = false;
    } run;
    void closeRun();
    std::vector<float> xy;
    std::vector<uint8_t> colours;
};

}  // namespace rareri
