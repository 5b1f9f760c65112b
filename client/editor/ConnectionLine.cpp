/*
 * A status widget built on the tooltip text line: it starts grey, and setStatus sets its colour
 * and text together.
 */
#include "client/editor/ConnectionLine.h"

namespace midiclient {

namespace {
constexpr uint32_t kGrey = 0xff808080;
}

ConnectionLine::ConnectionLine(const CRect& rect, int32_t tag, const stbtt_fontinfo* font)
    : nToolTips(rect, tag, font, kGrey, kGrey, false)
{}

void ConnectionLine::setStatus(const char* text, uint32_t rgb)
{
    // Forces full alpha over the 0xRRGGBB value.
    colour = 0xff000000u | rgb;
    setText(text);
}

}  // namespace midiclient
