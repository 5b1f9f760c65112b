/*
 * Draws and tracks a piano keyboard of the 128 MIDI notes. makeBitmap derives the key widths and
 * the bitmaps from the view size. keyAt turns a point into a note, and the mouse handlers store
 * that note as the value or the hover key and mark the view dirty. setViewSize only records a new
 * size. draw applies it, then repaints the whole bitmap: marks first, key outlines over them.
 */
#include "Libraries/UI/Widgets/Keyboard/nKeyboard.h"

#include "Libraries/UI/Bitmaps/CDIB.h"

#include <algorithm>
#include <cstring>

namespace {

// Semitones within an octave, as bit masks over note mod 12.
constexpr int kBlackKeys = 1354;          // C#, D#, F#, G#, A#
constexpr int kWhiteBeforeBlack = 677;    // C, D, F, G, A
constexpr int kWhiteSemitone[7] = {0, 2, 4, 5, 7, 9, 11};
constexpr int kWhiteKeys = 75;

// Negative notes fall outside every mask, which also keeps % 12 from going negative.
bool inMask(int mask, int note) { return note >= 0 && (mask >> (note % 12)) & 1; }

// A white key with a black key on its left: D, E, G, A, B.
bool whiteAfterBlack(int whiteIndex) { return whiteIndex != 0 && whiteIndex != 3; }
// A white key with a black key on its right: C, D, F, G, A.
bool whiteBeforeBlack(int whiteIndex) { return whiteIndex != 2 && whiteIndex != 6; }

constexpr uint8_t kBlank = 187;

}  // namespace

nKeyboard::nKeyboard(const CRect& rect, CControlListener* listener, int32_t tag)
    : CControl(rect, listener, tag), pendingSize(rect)
{
    makeBitmap();
    setValue(-1);
}

nKeyboard::~nKeyboard() = default;

void nKeyboard::makeBitmap()
{
    // A width of 750 gives white keys 10 wide and black keys 750 × 0.75 / 128 ≈ 4.4 wide.
    whiteKeyWidth = float(size.width()) / kWhiteKeys;
    blackKeyWidth = float(size.width()) * 0.75f / 128;
    keyHeight = float(size.height());
    keyBitmap.reset();
    spareBitmap.reset();
    // An empty size leaves both bitmaps null, and draw then returns before touching pixels.
    if (size.width() >= 1 && size.height() >= 1) {
        keyBitmap = std::make_unique<CDIB>(int64_t(size.width()), int64_t(size.height()), true);
        spareBitmap = std::make_unique<CDIB>(int64_t(size.width()), int64_t(size.height()), true);
    }
}

int nKeyboard::keyAt(const CPoint& where) const
{
    if (where.x < size.left || whiteKeyWidth <= 0) return 0;
    if (where.x >= size.right) return 127;
    const float a = float(where.x - size.left), y = float(where.y - size.top);
    const float w = whiteKeyWidth, halfBlack = blackKeyWidth / 2;
    // Black keys exist only in the upper half; below it every point falls on a white key.
    const bool upperHalf = y < (keyHeight + 1) / 2;
    // With white keys 10 wide, a = 21 in the upper half gives e = 2 and k = 2 (E). 21 lies within
    // half a black width of that key's left edge at 20, so the offset is -1 and the result is note
    // 3, D#.
    const int e = int(a / w), k = e % 7, octave = int(a / (7 * w));
    int offset = 0;
    if (upperHalf && whiteAfterBlack(k) && a < e * w + halfBlack)
        offset = -1;
    else if (upperHalf && whiteBeforeBlack(k) && a > (e + 1) * w - halfBlack)
        offset = 1;
    // The last white keys' black-key zones would name 128: keep the range.
    return std::clamp(12 * octave + kWhiteSemitone[k] + offset, 0, 127);
}

CMouseEventResult nKeyboard::onMouseDown(CPoint& where, int32_t buttons)
{
    // Only the left button selects; the value is set directly and no listener is called.
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    value = float(keyAt(where));
    pressed = true;
    setDirty();
    return kMouseEventHandled;
}

CMouseEventResult nKeyboard::trackPointer(const CPoint& where)
{
    hoverKey = keyAt(where);
    if (pressed) value = float(hoverKey);
    setDirty();
    return kMouseEventHandled;
}

CMouseEventResult nKeyboard::onMouseMoved(CPoint& where, int32_t) { return trackPointer(where); }

CMouseEventResult nKeyboard::onMouseUp(CPoint&, int32_t)
{
    pressed = false;
    return kMouseEventHandled;
}

CMouseEventResult nKeyboard::onMouseExited(CPoint&, int32_t)
{
    hoverKey = -1;
    setDirty();
    return kMouseEventHandled;
}

// Only recorded: getViewSize already reports the new rectangle, and checkUpdate forces the draw
// that applies it.
void nKeyboard::setViewSize(const CRect& rect, bool)
{
    pendingSize = rect;
    resizePending = true;
}

void nKeyboard::markKey(int note, uint32_t colour)
{
    // The colour is read as 0xAARRGGBB, with the alpha byte ignored.
    const int red = colour >> 16 & 0xff, green = colour >> 8 & 0xff, blue = colour & 0xff;
    int count = 0;
    while (count < 7 && kWhiteSemitone[count] < note % 12) ++count;
    const float x = float(count + 7 * (note / 12)) * whiteKeyWidth;
    if (inMask(kBlackKeys, note))
        keyBitmap->drawSmoothSegment(red, green, blue, x, 0, x, (keyHeight + 1) / 2, blackKeyWidth, 1);
    else
        keyBitmap->drawSmoothSegment(red, green, blue, x + whiteKeyWidth / 2, 0, x + whiteKeyWidth / 2, keyHeight,
                                     whiteKeyWidth, 1);
}

void nKeyboard::draw(CDrawContext* context)
{
    if (!context) return;
    if (resizePending) {
        resizePending = false;
        CControl::setViewSize(pendingSize, true);
        makeBitmap();
    }
    if (!keyBitmap || !keyBitmap->pixels) return;
    // Every byte is reset to kBlank before the marks and lines go over it.
    std::memset(keyBitmap->pixels, kBlank, size_t(keyBitmap->rowBytes * keyBitmap->height));
    // A value that names no key (below 0, past the last, not a number) marks none.
    const int selected = value >= 0 && value < 128 ? int(value) : -1;
    // A hover on the selected key is skipped so the value colour shows.
    if (hoverKey != -1 && hoverKey != selected) markKey(hoverKey, hoverColour);
    if (selected != -1) markKey(selected, valueColour);

    const float w = whiteKeyWidth, h = keyHeight, middle = (h + 1) / 2;
    int whiteCount = 0;
    // whiteCount counts the white keys up to n, so x is a key boundary. Notes whose right
    // neighbour is black are skipped, because the black key drawn at that boundary covers it. C#
    // (1) draws at x = w; E (4) draws a full-height line at 3w.
    for (int n = 0; n < 127; ++n) {
        if (!inMask(kBlackKeys, n)) ++whiteCount;
        if (inMask(kWhiteBeforeBlack, n)) continue;
        const float x = float(whiteCount) * w;
        if (inMask(kBlackKeys, n)) {
            // A marked black key keeps its mark colour in place of the black block.
            if (n != selected && n != hoverKey) keyBitmap->drawSmoothSegment(0, 0, 0, x, 0, x, middle, blackKeyWidth, 1);
            keyBitmap->drawSmoothSegment(0, 0, 0, x, middle, x, h, 1, 1);
        } else {
            keyBitmap->drawSmoothSegment(0, 0, 0, x, 0, x, h, 1, 1);
        }
    }
    // The top edge: a line centred on y = 0, half of it on the first row.
    keyBitmap->drawSmoothSegment(0, 0, 0, 0, 0, float(keyBitmap->width), 0, 1, 1);
    keyBitmap->draw(context, size);
    setDirty(false);
}
