/*
 * Implements a colour picker that is painted into a software bitmap and that turns presses back
 * into a colour. It also converts between packed colours and "#RRGGBB" text, provides a text
 * control that shows and accepts that text, and provides a closer that only reports presses. The
 * picker keeps one packed colour, with red in the low byte. draw() recreates the bitmap when the
 * control's size changes and repaints only when the colour differs from the one last painted.
 * Presses and drags map a point in the field or the strip onto hue, saturation or value, store the
 * new colour and report it to the listener.
 */
#include "Libraries/UI/Widgets/Colour/nColourPicker.h"

#include "Libraries/UI/Widgets/Text/TextLabels.h"
#include "Libraries/UI/Bitmaps/BitmapHelpers.h"
#include "Libraries/UI/Bitmaps/CDIB.h"
#include "Libraries/UI/Bitmaps/ColourConversions.h"
#include "Libraries/UI/Bitmaps/DrawFilledRect.h"
#include "Libraries/UI/Widgets/Base/TextLabelSlot.h"
#include "Platform/kit/CControlListener.h"
#include "Platform/kit/CDrawContext.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cstdio>
#include <string_view>

namespace {

constexpr uint32_t kBackground = 0x414141;
// The strip and the swatch take the rightmost 60 columns; the field the rest.
constexpr int kSideWidth = 62;
constexpr int kSwatchHeight = 21;
constexpr int kStripGap = 44;

// Red is taken from the low byte, green from bits 8 to 15 and blue from bits 16 to 23, each scaled
// to 0..1.
HsvColour hsvOf(uint32_t packed)
{
    return rgbToHsv(float(packed & 0xff) / 255, float(packed >> 8 & 0xff) / 255, float(packed >> 16 & 0xff) / 255);
}

// Green stays in place while the low and high bytes trade places, and the top byte is dropped; for
// example 0x112233 becomes 0x332211.
uint32_t swapRedBlue(uint32_t c) { return (c & 0xff00u) | (c & 0xffu) << 16 | (c >> 16 & 0xffu); }

}  // namespace

nColourPicker::nColourPicker(const CRect& rect, CControlListener* listener, int32_t tag, const stbtt_fontinfo* font)
    : CControl(rect, listener, tag), font(font)
{}

nColourPicker::~nColourPicker() = default;

void nColourPicker::setColour(uint32_t packed)
{
    // The top byte is masked off so that the comparison with drawnColour in draw() can match.
    colour = packed & 0xffffff;
    setDirty();
}

// After the whole picture is cleared, the field spans columns 1..w-62 and rows 1..h-2, with hue
// running across it and saturation running down it, all at the current colour's brightness. The
// packed colour's bytes, taken high to low, fill the first three bytes of each pixel.
void nColourPicker::paint()
{
    const int w = int(bitmap->width), h = int(bitmap->height);
    for (int y = 0; y < h; ++y) drawBitmapLine(bitmap.get(), 0, y, w - 1, y, kBackground);
    const HsvColour hsv = hsvOf(colour);
    if (h >= 3 && w > kSideWidth) {
        for (int y = 1; y <= h - 2; ++y) {
            // Saturation falls from 1 on row 1 to 0 on row h-2; with h=23, row 11 gets 0.5. A
            // field of one row (h=3) stays at 1, which avoids a division by zero.
            const float saturation = h > 3 ? 1 - float(y - 1) / float(h - 3) : 1;
            unsigned char* row = bitmap->pixels + int64_t(y) * bitmap->rowBytes;
            for (int x = 1; x <= w - kSideWidth; ++x) {
                // Hue is (x-1)*360/(w-62); with w=422, column 1 gives 0 and column 360 gives 359,
                // so the hue never reaches 360.
                const uint32_t c = hsvToPackedColour(float(x - 1) * 360 / float(w - kSideWidth), saturation, hsv.value);
                row[4 * x] = uint8_t(c >> 16);
                row[4 * x + 1] = uint8_t(c >> 8);
                row[4 * x + 2] = uint8_t(c);
            }
        }
    }
    // The brightness strip fills columns w-60..w-2 and rows 1..h-44, with value falling from 1 at
    // the top to 0 on its last row; with h=145, row 51 gets 0.5.
    if (h > kStripGap)
        for (int y = 1; y <= h - kStripGap; ++y)
            drawBitmapLine(bitmap.get(), w - 60, y, w - 2, y,
                           hsvToPackedColour(hsv.hue, hsv.saturation, 1 - float(y - 1) / float(h - 45)));
    // The bottom 20 rows of the side column show the colour itself. The start row is clamped at 0
    // for controls shorter than the swatch.
    for (int y = std::max(0, h - kSwatchHeight); y <= h - 2; ++y) drawBitmapLine(bitmap.get(), w - 60, y, w - 2, y, colour);
    bitmap->markChanged();
    // Recording the painted colour lets draw() skip repainting until the colour changes.
    drawnColour = colour;
}

void nColourPicker::drawBevel(const CRect& rect)
{
    if (!bitmap || !bitmap->pixels) return;
    // rect's right and bottom edges are exclusive, so the last pixel drawn is one inside each of
    // them.
    const int left = int(rect.left), top = int(rect.top), right = int(rect.right) - 1, bottom = int(rect.bottom) - 1;
    if (right < left || bottom < top) return;
    drawBitmapLine(bitmap.get(), left, top, right, top, 0x000000);
    drawBitmapLine(bitmap.get(), left, bottom, right, bottom, 0xffffff);
    // The span is at least 1, so a rect of one row does not divide by zero. For example, with a
    // span of 10, the point 5 rows down gets grey 127.
    const int span = std::max(1, bottom - top);
    for (int y = top; y <= bottom; ++y) {
        const int grey = (y - top) * 255 / span;
        for (int x : {left, right}) bitmap->plotSmoothPoint(float(x), float(y), grey, grey, grey, 255, 255, 255);
    }
    bitmap->markChanged();
}

void nColourPicker::draw(CDrawContext* context)
{
    const int64_t w = int64_t(size.width()), h = int64_t(size.height());
    if (!bitmap || bitmap->width != w || bitmap->height != h) {
        bitmap = std::make_unique<CDIB>(w, h, false);
        // -1 can never equal a masked 24-bit colour, so the new bitmap is always painted.
        drawnColour = -1;
    }
    // When the bitmap has no pixels, painting is skipped, but the bitmap is still drawn.
    if (bitmap->pixels && drawnColour != int64_t(colour)) paint();
    bitmap->draw(context, size);
    setDirty(false);
}

CMouseEventResult nColourPicker::onMouseDown(CPoint& where, int32_t buttons)
{
    // Presses without the left button are swallowed and change nothing.
    if (!(buttons & kLButton)) return kMouseEventHandled;
    const CCoord w = size.width(), h = size.height();
    // The swatch area matches paint(): columns w-60..w-2 and the bottom 21 rows. A click there
    // reports -1 and asks for no moves.
    if (where.x >= size.left + w - 60 && where.x <= size.left + w - 2 && where.y >= size.top + h - kSwatchHeight &&
        where.y <= size.top + h - 1) {
        value = -1;
        if (listener) listener->valueChanged(this);
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    // Any other left press acts as the first step of a drag.
    return onMouseMoved(where, buttons);
}

CMouseEventResult nColourPicker::onMouseMoved(CPoint& where, int32_t buttons)
{
    if (!(buttons & kLButton)) return kMouseEventHandled;
    const CCoord w = size.width(), h = size.height();
    // The current colour is split into HSV so that each region changes only its own components.
    HsvColour hsv = hsvOf(colour);
    if (where.x >= size.left + 1 && where.x <= size.left + w - kSideWidth && where.y >= size.top + 1 &&
        where.y <= size.bottom - 2) {
        // This inverts paint()'s column formula; with a width of 422, a point 180 units in from
        // the left edge gives hue 179.5.
        hsv.hue = float((where.x - size.left - 1) * 360 / (w - kSideWidth));
        hsv.saturation = h > 3 ? float(1 - (where.y - size.top - 1) / (h - 3)) : 1;
    } else if (where.x >= size.left + w - 60 && where.x <= size.right - 2 && where.y >= size.top + 1 &&
               where.y <= size.top + h - kStripGap) {
        // A point outside both regions leaves hsv as it is, but the colour is still rebuilt from
        // it and reported.
        hsv.value = h > 45 ? float(1 - (where.y - size.top - 1) / (h - 45)) : 1;
    }
    colour = hsvToPackedColour(hsv.hue, hsv.saturation, hsv.value) & 0xffffff;
    // Drags report value 0, while the swatch reports -1.
    value = 0;
    if (listener) listener->valueChanged(this);
    setDirty();
    return kMouseEventHandled;
}

std::string colourText(uint32_t packed)
{
    // The buffer holds '#', six digits and the terminator. Since red is printed first, packed
    // 0x3366CC gives "#CC6633".
    char text[8];
    std::snprintf(text, sizeof text, "#%06X", unsigned(swapRedBlue(packed) & 0xffffff));
    return text;
}

uint32_t parseColourText(const std::string& text)
{
    // Read as "%x" reads: blanks, a sign and a "0x" first, then the hex
    // digits up to the first that is none; without a digit the number is 0.
    const std::string_view hex = std::string_view(text).substr(std::min(text.find_first_not_of('#'), text.size()));
    size_t at = std::min(hex.find_first_not_of(" \t\n\v\f\r"), hex.size());
    bool negative = false;
    if (at < hex.size() && (hex[at] == '+' || hex[at] == '-')) negative = hex[at++] == '-';
    // "0x" is skipped only when a hex digit follows, so that "0x" alone still reads its 0.
    if (hex.size() - at > 2 && hex[at] == '0' && (hex[at + 1] == 'x' || hex[at + 1] == 'X') &&
        std::isxdigit(static_cast<unsigned char>(hex[at + 2])))
        at += 2;
    unsigned long number = 0;
    // When there are no digits, from_chars fails and leaves number at 0. An overflowing number
    // saturates to ULONG_MAX, as "%x" does.
    if (std::from_chars(hex.data() + at, hex.data() + hex.size(), number, 16).ec == std::errc::result_out_of_range)
        number = ULONG_MAX;
    // Negation wraps in unsigned arithmetic.
    if (negative) number = 0 - number;
    // Only the low 32 bits survive the cast. For example, "#FF8000" reads as 0xFF8000 and becomes
    // the packed colour 0x0080FF.
    return swapRedBlue(uint32_t(number));
}

nColourPickerText::nColourPickerText(const CRect& rect, CControlListener* listener, int32_t tag,
                                     const stbtt_fontinfo* font)
    : CTTText(rect, listener, tag, nullptr, font, 1, 0.1, 0, kCenterText, 12, accentTextColour, false,
              textColour(0x2e, 0x62, 0x88), 0, true)
{}

void nColourPickerText::setValue(float v)
{
    CTTText::setValue(v);
    // Packed colours fit in 24 bits, which a float holds exactly, so the round trip through
    // int64_t keeps every bit.
    setText(colourText(uint32_t(int64_t(v))).c_str());
}

void nColourPickerText::draw(CDrawContext* context)
{
    // While text entry is open, the editor draws itself; otherwise the control shows grey text on
    // black, and no text at all when there is no font.
    if (isEditing()) {
        CTextEdit::draw(context);
        return;
    }
    context->setFillColor({0, 0, 0, 255});
    drawFilledRect(context, size, kDrawFilled);
    if (font)
        drawTTString(context, size, font, getText().c_str(), alignment, true, 12, 0, textColour(0x80, 0x80, 0x80),
                     &valueBitmap, 0, kNoOutline);
    setDirty(false);
}

CMouseEventResult nColourPickerText::onMouseDown(CPoint&, int32_t buttons)
{
    // Presses with kApple are left unhandled by this control.
    if (buttons & kApple) return kMouseEventNotImplemented;
    // A left press with the reset or alt modifier restores the default instead of opening entry.
    if ((buttons & kLButton) && (buttons & (resetModifier | altModifier))) {
        resetToDefault();
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    // A press while entry is already open is passed on.
    if (isTextEntryOpen()) return kMouseEventNotHandled;
    openTextEntry();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void nColourPickerText::applyTypedText(const std::string& typed)
{
    // The parsed colour goes through setValue, so the shown text becomes the normalised "#RRGGBB"
    // form before the listener is told.
    setValue(float(parseColourText(typed)));
    notifyListener();
}

CMouseEventResult nPickerCloser::onMouseDown(CPoint&, int32_t)
{
    // Every press is reported, whatever the button.
    if (listener) listener->valueChanged(this);
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}
