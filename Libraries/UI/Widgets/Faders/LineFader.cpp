/*
 * Draws faders as stripes cut from two cached bitmaps, a filled one and an empty one. The empty
 * bitmap covers the part above the value and the filled one covers the part up to it, with source
 * offsets that keep the stripes aligned. Size changes are stored by setViewSize and applied at the
 * start of draw(), which then drops the bitmaps. State setters mark the bitmaps stale so that the
 * next draw rebuilds them with the new stripe colour. SLineFader builds its bitmaps in display
 * pixels and can fill from the middle instead of from the start.
 */
#include "Libraries/UI/Widgets/Faders/LineFader.h"

#include "Libraries/UI/Widgets/Text/DrawingHooks.h"
#include "Libraries/UI/Bitmaps/CDIB.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// These unpack 0xRRGGBB, with red in bits 16 to 23.
int red(uint32_t rgb) { return int(rgb >> 16 & 0xff); }
int green(uint32_t rgb) { return int(rgb >> 8 & 0xff); }
int blue(uint32_t rgb) { return int(rgb & 0xff); }
constexpr uint32_t kEmptyStripe = 0x4a4a4a;

// A line across the fader at c along its length, from `from` to `to` across.
void stripe(CDIB* bitmap, bool horizontal, uint32_t rgb, float c, float from, float to, float thickness)
{
    if (horizontal)
        bitmap->drawSmoothLine(red(rgb), green(rgb), blue(rgb), c, from, to, thickness, 1.0f);
    else
        bitmap->drawSmoothHorizontalLine(red(rgb), green(rgb), blue(rgb), from, to, c, thickness, 1.0f);
}

// Every byte, alpha included, gets the same value, and the bitmap is marked changed even when it
// has no pixels.
void fillBytes(CDIB* bitmap, uint8_t byte)
{
    if (bitmap->pixels) std::memset(bitmap->pixels, byte, size_t(bitmap->rowBytes * bitmap->height));
    bitmap->markChanged();
}

}  // namespace

LineFader::LineFader(const CRect& rect, CControlListener* listener, int32_t tag, const char* markersText,
                     bool centreDetent, bool vertical, bool markersNeedAlt)
    : nFader(rect, listener, tag, markersText, nullptr, vertical, centreDetent, markersNeedAlt, nullptr),
      pendingSize(rect)
{}

LineFader::~LineFader() { deleteBitmaps(); }

void LineFader::deleteBitmaps()
{
    delete emptyBitmap;
    delete fillBitmap;
    // Nulling the pointers lets draw() and rebuildBitmaps() know to create new bitmaps.
    emptyBitmap = fillBitmap = nullptr;
}

void LineFader::setViewSize(const CRect& rect, bool)
{
    // Only records the size; the invalidate flag is ignored. applyPendingSize() performs the
    // resize during the next draw.
    pendingSize = rect;
    resizePending = true;
}

bool LineFader::checkUpdate(const CRect& updateRect) const
{
    // A pending resize forces an update so that draw() gets to apply it.
    return resizePending || nFader::checkUpdate(updateRect);
}

bool LineFader::applyPendingSize()
{
    if (!resizePending) return false;
    resizePending = false;
    nFader::setViewSize(pendingSize, true);
    deleteBitmaps();
    bitmapsStale = true;
    // travelPixels follows the new length so that drags keep mapping one pixel to one step of
    // travel.
    travelPixels = float(isVertical() ? size.height() : size.width());
    return true;
}

uint32_t LineFader::stripeColour() const
{
    // The order sets precedence: disabled, then MIDI learn, then linked, then the normal fill.
    if (disabled) return 0x808080;
    if (midiLearn) return 0x609648;
    if (linked) return 0x858132;
    return fillColour;
}

void LineFader::rebuildBitmaps()
{
    const auto w = int64_t(size.width()), h = int64_t(size.height());
    // Bitmaps are created only when absent, so a new size needs deleteBitmaps() first, as
    // applyPendingSize() does.
    if (!emptyBitmap) emptyBitmap = new CDIB(w, h, true);
    if (!fillBitmap) fillBitmap = new CDIB(w, h, true);
    fillBytes(emptyBitmap, meterBackgroundByte);
    fillBytes(fillBitmap, meterBackgroundByte);
    const bool horizontal = !isVertical();
    const float length = float(horizontal ? w : h), cross = float(horizontal ? h : w);
    size_t next = 0;
    // There is one stripe per 2-pixel cell, centred at j+0.5.
    for (int j = 0; float(j) <= length; j += 2) {
        const float c = float(j) + 0.5f;
        // Markers are matched in list order, one per cell. They show only when they are ascending
        // and at least a cell apart; a marker behind the current cell stops the matching. For
        // example, with length 100, marker 0.25 falls in the cell at 24 and is drawn at 24.5.
        if (next < markerPositions.size() && float(j) <= markerPositions[next] * length &&
            markerPositions[next] * length < float(j + 2)) {
            // Marker lines are 3 wide and overrun the cross direction by 1 on each side.
            stripe(fillBitmap, horizontal, markerColour, c, -1, cross + 1, 3);
            stripe(emptyBitmap, horizontal, markerColour, c, -1, cross + 1, 3);
            ++next;
        } else {
            stripe(fillBitmap, horizontal, stripeColour(), c, 0, cross, 1);
            stripe(emptyBitmap, horizontal, kEmptyStripe, c, 0, cross, 1);
        }
    }
    bitmapsStale = false;
}

void LineFader::draw(CDrawContext* context)
{
    // Applying the pending size first makes the checks below use the new size.
    applyPendingSize();
    if (size.width() <= 0 || size.height() <= 0) return;
    if (bitmapsStale || !emptyBitmap || !fillBitmap) rebuildBitmaps();
    const float v = std::clamp(shownValue, 0.0f, 1.0f);
    CRect filled = size, empty = size;
    if (isVertical()) {
        // A vertical fader fills from the bottom; with a height of 100 and v=0.37, the filled part
        // is the bottom 37 units. The source offset keeps each bitmap's stripes aligned with the
        // control.
        filled.top = size.bottom - CCoord(int(size.height() * v));
        empty.bottom = filled.top;
    } else {
        filled.right = size.left + CCoord(int(size.width() * v));
        empty.left = filled.right;
    }
    if (filled.width() > 0 && filled.height() > 0)
        fillBitmap->draw(context, filled, CPoint{filled.left - size.left, filled.top - size.top});
    if (empty.width() > 0 && empty.height() > 0)
        emptyBitmap->draw(context, empty, CPoint{empty.left - size.left, empty.top - size.top});
    setDirty(false);
}

CMouseEventResult LineFader::onMouseDown(CPoint& where, int32_t buttons)
{
    // A disabled fader swallows the press and asks for no moves.
    if (disabled) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    return nFader::onMouseDown(where, buttons);
}

bool LineFader::onWheel(const CPoint& where, float distance, int32_t buttons)
{
    // Returning false reports the wheel as not taken while disabled.
    if (disabled) return false;
    return nFader::onWheel(where, distance, buttons);
}

void LineFader::setDisabled(bool on)
{
    // The bitmaps go stale only when the state flips, because stripeColour() depends on it.
    if (on != disabled) bitmapsStale = true;
    disabled = on;
    // A fader disabled under a held drag takes no more of it: the drag ends
    // here (its gesture, the hidden pointer), not at a release.
    if (on) endDrag();
    setDirty();
}

void LineFader::setMIDILearn(bool on)
{
    midiLearn = on;
    bitmapsStale = true;
    setDirty();
}

void LineFader::setLinked(bool on)
{
    linked = on;
    bitmapsStale = true;
    setDirty();
}

void LineFader::addMarkers(const char* text)
{
    const std::vector<float> more = parseMarkers(text);
    // New markers are appended after the existing ones and are not sorted.
    markerPositions.insert(markerPositions.end(), more.begin(), more.end());
    setDirty();
}

SLineFader::SLineFader(const CRect& rect, CControlListener* listener, int32_t tag, const char* markersText,
                       uint32_t backgroundPixel, bool vertical, bool bipolar, uint32_t fillRgb, bool centreDetent)
    : LineFader(rect, listener, tag, markersText, centreDetent, vertical, true), backgroundColour(backgroundPixel),
      bipolar(bipolar), savedDefault(getDefaultValue())
{
    fillColour = fillRgb & 0xffffff;
}

void SLineFader::setNeutral(bool on)
{
    // Switching on saves the current default and sets the middle; switching off restores the saved
    // default. Asking for the current state does nothing.
    if (on == bipolar) return;
    if (on) {
        savedDefault = getDefaultValue();
        setDefaultValue(0.5f);
    } else {
        setDefaultValue(savedDefault);
    }
    bipolar = on;
    setDirty();
}

void SLineFader::buildStripes(int width, int height, float scale, uint32_t colour)
{
    // Bitmaps are always remade at the requested size. The recorded colour and bipolar state let
    // draw() spot when a rebuild is needed.
    deleteBitmaps();
    fillBitmap = new CDIB(width, height, false);
    emptyBitmap = new CDIB(width, height, false);
    for (CDIB* bitmap : {fillBitmap, emptyBitmap}) {
        bitmap->opaque = 1;
        bitmap->drawScale = scale;
    }
    bitmapsColour = colour;
    bitmapsBipolar = bipolar;
    if (!fillBitmap->pixels || !emptyBitmap->pixels) return;
    if (backgroundColour) {
        // Bytes are written low first, so the top byte of backgroundPixel lands in each pixel's
        // fourth byte. With a background of 0, the bitmap is left as allocated.
        for (int64_t i = 0; i < emptyBitmap->width * emptyBitmap->height; ++i) {
            unsigned char* p = emptyBitmap->pixels + i * 4;
            p[0] = uint8_t(backgroundColour);
            p[1] = uint8_t(backgroundColour >> 8);
            p[2] = uint8_t(backgroundColour >> 16);
            p[3] = uint8_t(backgroundColour >> 24);
        }
    }
    const bool horizontal = !isVertical();
    const float length = float(horizontal ? width : height), cross = float(horizontal ? height : width);
    // One stripe per display pixel at least: a smaller step would never end.
    const float h = std::max(1.0f, std::floor(scale));
    size_t next = 0;
    bool centreDrawn = false;
    // Stripes are h display pixels thick and start every 2h pixels. With scale 2.5, h=2, so
    // stripes start at 0, 4 and 8 with centres at 1, 5 and 9.
    for (float b = 0; b < length; b += 2 * h) {
        const float c = b + h / 2;
        if (next < markerPositions.size() && b <= markerPositions[next] * length &&
            markerPositions[next] * length < b + 2 * h) {
            stripe(fillBitmap, horizontal, markerColour, c, -1, cross + 1, 3);
            stripe(emptyBitmap, horizontal, markerColour, c, -1, cross + 1, 3);
            ++next;
            continue;
        }
        stripe(fillBitmap, horizontal, colour, c, 0, cross, h);
        // In a bipolar fader, the first stripe at or past half the length is drawn in the fill
        // colour in the empty bitmap as well, so the middle stays marked.
        const bool centre = bipolar && !centreDrawn && b >= length / 2;
        if (centre) centreDrawn = true;
        stripe(emptyBitmap, horizontal, centre ? colour : kEmptyStripe, c, 0, cross, h);
    }
    emptyBitmap->markChanged();
    fillBitmap->markChanged();
}

std::pair<int, int> SLineFader::filledSpan(float v, int length) const
{
    // For a length of 200, a default of 0.5 and bipolar on: v=0.3 gives {60,100}, v=0.8 gives
    // {100,160}, and v equal to the default gives nothing. When not bipolar, v=0.3 gives {0,60}.
    const int at = int(std::floor(std::clamp(v, 0.0f, 1.0f) * float(length)));
    if (!bipolar) return {0, at};
    const int middle = length / 2;
    const float d = getDefaultValue();
    if (v < d) return {at, middle};
    if (v > d) return {middle, at};
    return {0, 0};
}

void SLineFader::draw(CDrawContext* context)
{
    applyPendingSize();
    if (size.width() <= 0 || size.height() <= 0) return;
    const uint32_t colour = stripeColour();
    float zoom = 1, backing = 1;
    // Zoom and backing scale are used only with a DrawingHooks context, and otherwise stay 1.
    if (auto* gl = dynamic_cast<DrawingHooks*>(context)) {
        zoom = gl->getZoom();
        backing = context->getBackingScale();
    }
    // The floor of 0.01 keeps the bitmap size from reaching zero.
    const float scale = std::max(zoom * backing, 0.01f);
    const int width = int(std::ceil(size.width() * scale)), height = int(std::ceil(size.height() * scale));
    if (!fillBitmap || !emptyBitmap || fillBitmap->width != width || fillBitmap->height != height ||
        colour != bitmapsColour || bipolar != bitmapsBipolar) {
        buildStripes(width, height, scale, colour);
    }
    emptyBitmap->draw(context, size);
    const bool horizontal = !isVertical();
    // The span is in control units, while the bitmaps are in display pixels; bitmap->draw maps
    // between the two using drawScale.
    const int length = int(horizontal ? size.width() : size.height());
    const auto [from, to] = filledSpan(shownValue, length);
    if (to > from) {
        CRect part = size;
        if (horizontal) {
            part.left = size.left + from;
            part.right = size.left + to;
        } else {
            // A vertical span is measured up from the bottom; with {40,70}, the part runs from 70
            // above the bottom down to 40 above it.
            part.bottom = size.bottom - from;
            part.top = size.bottom - to;
        }
        fillBitmap->draw(context, part, CPoint{part.left - size.left, part.top - size.top});
    }
    setDirty(false);
}
