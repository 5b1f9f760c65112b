/*
 * Implements the on/off group panel and the framed track page. A bandGroup keeps three owned
 * bitmaps, body, rim and title, built at its size; a size change only sets a flag, and the next
 * drawRect rebuilds them before drawing. The title bar is repainted when the state or colour
 * changes, while disabled, MIDI learn and linked only mark the panel dirty. Clicks reach the
 * children only while it is on; a double click they leave unhandled flips the value and reports it
 * through a CTagUpdate. TrackPage paints its frame with one-pixel filled rectangles over the page
 * background.
 */
#include "Libraries/UI/Widgets/Panels/bandGroup.h"

#include "Libraries/UI/Bitmaps/BitmapHelpers.h"
#include "Libraries/UI/Bitmaps/CDIB.h"
#include "Libraries/UI/Bitmaps/DrawFilledRect.h"
#include "Libraries/UI/Bitmaps/TextBitmaps.h"
#include "Libraries/UI/Widgets/Pages/LayoutControls.h"
#include "Platform/kit/CControlListener.h"
#include "Platform/kit/CDrawContext.h"
#include "Platform/kit/CFrame.h"

#include <cmath>

namespace {

constexpr int kAllCorners = 15, kTopCorners = 3;
constexpr uint8_t kOffGrey = 32;

// Paints every pixel opaque in the bitmap's byte order blue, green, red, alpha, stepping rows by
// rowBytes; a bitmap without pixels is left alone.
void fill(CDIB* bitmap, uint8_t red, uint8_t green, uint8_t blue)
{
    if (!bitmap->pixels) return;
    for (int64_t y = 0; y < bitmap->height; ++y)
        for (int64_t x = 0; x < bitmap->width; ++x) {
            unsigned char* p = bitmap->pixels + y * bitmap->rowBytes + 4 * x;
            p[0] = blue;
            p[1] = green;
            p[2] = red;
            p[3] = 255;
        }
    bitmap->markChanged();
}

}  // namespace

bandGroup::bandGroup(const CRect& rect, CControlListener* listener, CFrame* frame, long tag)
    : nPage(rect, frame, tag, 0), listener(listener)
{
    value = 0;
    rebuildBitmaps();
}

bandGroup::~bandGroup() = default;

void bandGroup::rebuildBitmaps()
{
    // Sizes are clamped at zero so a collapsed rect gives empty bitmaps rather than negative
    // sizes. The title bar is 23/237 of the height, rounded down: 237 gives 23, 100 gives 9.
    const int64_t w = std::max<int64_t>(0, int64_t(size.width())), h = std::max<int64_t>(0, int64_t(size.height()));
    titleBarHeight = int(std::floor(double(h) * 23 / 237));
    body = std::make_unique<CDIB>(w, h, true);
    fill(body.get(), 18, 18, 18);
    roundBitmapCorners(body.get(), kAllCorners);
    rim = std::make_unique<CDIB>(w, h, true);
    fill(rim.get(), kOffGrey, kOffGrey, kOffGrey);
    if (body->pixels && rim->pixels) maskByDistance(body.get(), rim.get(), 1, true);
    roundBitmapCorners(rim.get(), kAllCorners);
    // The title is two pixels narrower than the body because it is drawn one pixel in from each
    // side.
    title = std::make_unique<CDIB>(std::max<int64_t>(0, w - 2), titleBarHeight, true);
    paintTitleBar();
}

void bandGroup::paintTitleBar()
{
    // The packed colour has red in the low byte, so the shifts pull out red, green and blue in
    // that order.
    if (isOn())
        fill(title.get(), uint8_t(colour), uint8_t(colour >> 8), uint8_t(colour >> 16));
    else
        fill(title.get(), kOffGrey, kOffGrey, kOffGrey);
    roundBitmapCorners(title.get(), kTopCorners);
    // The divider under the title: its last row.
    if (title->pixels && titleBarHeight > 0)
        drawBitmapLine(title.get(), 0, titleBarHeight - 1, int(title->width) - 1, titleBarHeight - 1, 0x202020);
    setDirty();
}

void bandGroup::setOn(float on)
{
    value = on;
    paintTitleBar();
}

void bandGroup::setColour(uint32_t packed)
{
    colour = packed & 0xffffff;
    paintTitleBar();
}

void bandGroup::setDisabled(bool on)
{
    disabled = on;
    setDirty();
}

void bandGroup::setMIDILearn(bool on)
{
    midiLearn = on;
    setDirty();
}

void bandGroup::setLinked(bool on)
{
    linked = on;
    setDirty();
}

void bandGroup::setViewSize(const CRect& rect, bool invalidate)
{
    nPage::setViewSize(rect, invalidate);
    // Rebuilding waits for drawRect, so several size changes between draws cost one rebuild.
    sizeChanged = true;
}

void bandGroup::drawBackgroundRect(CDrawContext* context, const CRect&)
{
    const CCoord w = size.width(), h = size.height();
    // Drawing is in the panel's own coordinates from 0,0, so the context must already be offset to
    // the panel's corner, as drawRect does when off.
    body->draw(context, CRect(0, 0, w, h));
    rim->draw(context, CRect(0, 0, w, h));
    title->draw(context, CRect(1, 1, w - 1, titleBarHeight + 1));
}

void bandGroup::drawRect(CDrawContext* context, const CRect& updateRect)
{
    if (sizeChanged) {
        sizeChanged = false;
        rebuildBitmaps();
    }
    // On, the page draws normally, background and children; off, only the background is drawn, so
    // children are neither shown nor redrawn.
    if (isOn()) {
        nPage::drawRect(context, updateRect);
        return;
    }
    // The context offset is moved to the panel's corner and restored afterwards so the local
    // coordinates of drawBackgroundRect land in place.
    const CPoint saved = context->offset;
    context->offset.offset(size.left, size.top);
    drawBackgroundRect(context, CRect(0, 0, size.width(), size.height()));
    context->offset = saved;
    setDirty(false);
}

CMouseEventResult bandGroup::onMouseDown(CPoint& where, int32_t buttons)
{
    // A disabled panel swallows every press, children included.
    if (disabled) return kMouseEventHandled;
    if (isOn()) {
        const CMouseEventResult children = nPage::onMouseDown(where, buttons);
        // A press a child handles stops here; only one left unhandled can go on to toggle.
        if (children != kMouseEventNotHandled) return children;
    }
    if (!(buttons & kDoubleClick)) return kMouseEventNotHandled;
    // 1 - value flips 0 to 1 and 1 to 0; setOn repaints the title bar.
    setOn(1 - value);
    // The update carries the panel's tag rather than the panel itself, and the frame brackets the
    // report as one edit gesture.
    CTagUpdate update(CRect(), listener, int32_t(tag));
    update.setValue(value);
    if (frame) frame->beginEdit(int32_t(tag));
    if (listener) listener->valueChanged(&update);
    if (frame) frame->endEdit(int32_t(tag));
    return kMouseEventHandled;
}

void TrackPage::drawBackgroundRect(CDrawContext* context, const CRect& updateRect)
{
    nPage::drawBackgroundRect(context, updateRect);
    const CCoord w = size.width(), h = size.height();
    auto box = [&](CRect r, uint8_t grey, uint8_t alpha = 255) {
        context->setFillColor({grey, grey, grey, alpha});
        drawFilledRect(context, r, kDrawFilled);
    };
    // A half-transparent dark wash over the page's background, then one-pixel lines: the sides at
    // x 5 and w - 6 from y 6 to h - 7, and the bottom from x 8 to w - 8 at row h - 5.
    box({0, 0, w, h}, 18, 0x80);
    box({5, 6, 6, h - 7}, 0x41);
    box({w - 6, 6, w - 5, h - 7}, 0x41);
    box({8, h - 5, w - 8, h - 4}, 0x41);
    // The top six pixels of each side get their own greys, one per row.
    const uint8_t topEnds[6] = {51, 54, 58, 61, 63, 64};
    for (int i = 0; i < 6; ++i) {
        box({5, CCoord(i), 6, CCoord(i + 1)}, topEnds[i]);
        box({w - 6, CCoord(i), w - 5, CCoord(i + 1)}, topEnds[i]);
    }
    // The 3x3 block covers rows h - 7 to h - 5, from x 5 rightwards on the left and from w - 6
    // leftwards on the right, so the right corner mirrors the left where each side meets the
    // bottom line.
    const uint8_t corner[3][3] = {{60, 0, 0}, {34, 38, 0}, {0, 36, 59}};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            const CCoord y = h - 7 + row;
            box({CCoord(5 + column), y, CCoord(6 + column), y + 1}, corner[row][column]);
            box({w - 6 - column, y, w - 5 - column, y + 1}, corner[row][column]);
        }
}
