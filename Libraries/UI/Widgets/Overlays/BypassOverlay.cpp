#include "Libraries/UI/Widgets/Overlays/BypassOverlay.h"

namespace {

constexpr float kTextSize = 24;

// Kit colour words hold red in the low byte; the text drawer wants it high.
uint32_t fromKitColour(uint32_t word)
{
    return (word & 0xff00ff00u) | (word & 0xffu) << 16 | (word >> 16 & 0xffu);
}

}  // namespace

nBypassOverlay::nBypassOverlay(const CRect& rect, int32_t tag, const stbtt_fontinfo* font, uint32_t colour,
                               const char* text)
    : nDarken(rect, tag, nullptr, 128, 128, false), font(font), textColour(fromKitColour(colour)),
      text(text ? text : "")
{}

void nBypassOverlay::draw(CDrawContext* context)
{
    nDarken::draw(context);
    if (value != 0 && showText && font && !text.empty())
        drawTTString(context, size, font, text.c_str(), 1, true, kTextSize, 0, textColour, label.get(), 0,
                     kNoOutline);
}
