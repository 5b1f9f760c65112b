/*
 * Draws three flat toggle kinds. FlatButton builds two solid bitmaps from its size, marks them
 * stale on resize and rebuilds them at the next draw. It then shows one of them by value, under a
 * caption coloured by MIDI-learn, link and value state. FlatButton2 reuses that caption logic but
 * builds rounded-frame bitmaps in draw and makes rebuildBitmaps do nothing. nSectionToggle paints
 * a background colour and caption and toggles on a left click.
 */
#include "Libraries/UI/Widgets/Toggles/FlatButtons.h"

#include "Libraries/UI/Bitmaps/CDIB.h"
#include "Libraries/UI/Bitmaps/RoundedRectBitmaps.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Platform/kit/CControlListener.h"
#include "Platform/kit/CDrawContext.h"

namespace {

void fill(CDIB& bitmap, uint32_t rgb)
{
    // Stops at once when there is no pixel memory; each pixel is four bytes, written lowest colour
    // byte first, with the fourth byte set to 255.
    for (int64_t i = 0; bitmap.pixels && i < bitmap.width * bitmap.height; ++i) {
        unsigned char* p = bitmap.pixels + i * 4;
        p[0] = uint8_t(rgb);
        p[1] = uint8_t(rgb >> 8);
        p[2] = uint8_t(rgb >> 16);
        p[3] = 255;
    }
    bitmap.markChanged();
}

}  // namespace

void darkenCorners(CDIB* bitmap, int corners)
{
    // Nothing is changed for a missing bitmap, no pixels or an empty size.
    if (!bitmap || !bitmap->pixels || bitmap->width <= 0 || bitmap->height <= 0) return;
    const int64_t right = bitmap->width - 1, bottom = bitmap->height - 1;
    const int64_t at[4][2] = {{0, 0}, {right, 0}, {0, bottom}, {right, bottom}};
    for (int corner = 0; corner < 4; ++corner) {
        if (!(corners >> corner & 1)) continue;
        // Rows are stepped by rowBytes. All four bytes of the corner pixel, the fourth included,
        // are scaled; for example, 200 becomes 200 * 189 / 256 = 147.
        unsigned char* p = bitmap->pixels + at[corner][1] * bitmap->rowBytes + at[corner][0] * 4;
        for (int k = 0; k < 4; ++k) p[k] = uint8_t(p[k] * 189 / 256);
    }
    bitmap->markChanged();
}

FlatButton::FlatButton(const CRect& rect, CControlListener* listener, int32_t tag, const char* text,
                       const stbtt_fontinfo* font)
    : CMovieButton(rect, listener, tag, nullptr), text(text ? text : ""), font(font)
{
    rebuildBitmaps();
}

FlatButton::~FlatButton() = default;

void FlatButton::rebuildBitmaps()
{
    const auto w = int64_t(size.width()), h = int64_t(size.height());
    // An empty size keeps whatever bitmaps exist (none before the first build); draw then skips
    // the bitmap and shows only the caption.
    if (w <= 0 || h <= 0) return;
    // The caption "S" picks the green pair of fills.
    const bool solo = text == "S";
    offBitmap = std::make_unique<CDIB>(w, h, false);
    onBitmap = std::make_unique<CDIB>(w, h, false);
    fill(*offBitmap, solo ? 0x161f19 : 0x2d231b);
    fill(*onBitmap, solo ? 0x16542b : 0x78330d);
    // 15 sets all four corner bits.
    darkenCorners(offBitmap.get(), 15);
    darkenCorners(onBitmap.get(), 15);
}

void FlatButton::setViewSize(const CRect& rect, bool invalidate)
{
    CMovieButton::setViewSize(rect, invalidate);
    // Only marks the bitmaps stale; FlatButton::draw rebuilds them at the new size before it next
    // draws.
    bitmapsStale = true;
}

uint32_t FlatButton::captionColour() const
{
    // MIDI learn outranks link: while learning, an off button shows its own colour and an on one
    // the shared learn colour.
    if (midiLearn) return value == 0 ? 0xff356844 : midiLearnColour;
    if (linked) return linkedColour;
    return plainCaptionColour();
}

void FlatButton::drawCaption(CDrawContext* context, uint32_t colour)
{
    CRect box = size;
    // Lifts the caption by trimming one pixel off the bottom of its box.
    box.bottom -= 1;
    drawTTString(context, box, font, text.c_str(), 1, true, 9, 0, colour, textCache.get(), 0, kNoOutline);
}

void FlatButton::draw(CDrawContext* context)
{
    if (bitmapsStale) {
        bitmapsStale = false;
        rebuildBitmaps();
    }
    if (CDIB* shown = value != 0 ? onBitmap.get() : offBitmap.get()) shown->draw(context, size);
    drawCaption(context, captionColour());
    setDirty(false);
}

CMouseEventResult FlatButton::onMouseDown(CPoint& where, int32_t buttons)
{
    // A disabled button takes the click without changing its value.
    if (disabled) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    return CMovieButton::onMouseDown(where, buttons);
}

void FlatButton::setDisabled(bool on)
{
    disabled = on;
    setDirty();
}

void FlatButton::setMIDILearn(bool on)
{
    midiLearn = on;
    setDirty();
}

void FlatButton::setLinked(bool on)
{
    linked = on;
    setDirty();
}

FlatButton2::FlatButton2(const CRect& rect, CControlListener* listener, int32_t tag, const char* text,
                         const stbtt_fontinfo* font, int64_t onFill)
    : FlatButton(rect, listener, tag, text, font), onFill(onFill)
{
    // Drops the solid bitmaps the base constructor built; draw makes rounded ones at the context's
    // resolution instead.
    offBitmap.reset();
    onBitmap.reset();
}

void FlatButton2::draw(CDrawContext* context)
{
    if (size.width() <= 0 || size.height() <= 0) return;
    const auto w = float(size.width()), h = float(size.height());
    // Made once, at the size seen at the first draw.
    if (!offBitmap) offBitmap.reset(createRoundedRectBitmap(context, w, h, 2, 0, 0x1f1f1f, 3));
    // The on bitmap exists only when a fill colour is set.
    if (!onBitmap && onFill != -1)
        onBitmap.reset(createRoundedRectBitmap(context, w, h, 2, uint32_t(onFill), 0x1f1f1f, 3));
    if (onFill != -1)
        if (CDIB* shown = value != 0 ? onBitmap.get() : offBitmap.get()) shown->draw(context, size);
    drawCaption(context, captionColour());
    setDirty(false);
}

nSectionToggle::nSectionToggle(const CRect& rect, CControlListener* listener, int32_t tag, const char* text,
                               const stbtt_fontinfo* font, uint32_t backgroundRgb)
    : nSectionLabel(rect, listener, tag, 1, text, font, backgroundRgb, 0x8b3a0f, 0x87a7bf), background(backgroundRgb)
{
    // A section toggle starts on.
    value = 1;
}

uint32_t nSectionToggle::captionColour() const
{
    // Disabled outranks MIDI learn, which outranks link; otherwise the value picks between the two
    // plain colours.
    if (disabled) return 0xff8b3a0f;
    if (midiLearn) return midiLearnColour;
    if (linked) return linkedColour;
    return value == 0 ? 0xff2e6288 : 0xff87a7bf;
}

void nSectionToggle::draw(CDrawContext* context)
{
    context->setFillColor(CColor{uint8_t(background >> 16), uint8_t(background >> 8), uint8_t(background), 255});
    context->fillRect(size);
    CRect box = size;
    // A toggle at the left edge (left 0) moves its caption 8 pixels right; every toggle raises it
    // 1 pixel.
    box.offset(box.left == 0 ? 8 : 0, -1);
    drawTTString(context, box, font, text.c_str(), 0, true, 12, 0, captionColour(), textBitmap.get(), 0, kNoOutline);
    setDirty(false);
}

CMouseEventResult nSectionToggle::onMouseDown(CPoint&, int32_t buttons)
{
    if (disabled) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    // Only the left button toggles; other clicks return unhandled.
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    beginEdit();
    // 1 - value swaps 0 and 1; the change and its report both sit inside the beginEdit/endEdit
    // pair.
    setValue(1 - value);
    if (listener) listener->valueChanged(this);
    endEdit();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void nSectionToggle::setDisabled(bool on)
{
    disabled = on;
    setDirty();
}

void nSectionToggle::setMIDILearn(bool on)
{
    midiLearn = on;
    setDirty();
}

void nSectionToggle::setLinked(bool on)
{
    linked = on;
    setDirty();
}
