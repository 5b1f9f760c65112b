/*
 * Draws the listen glyph controls and the two logos. nSCListenSelector and SCListenButton pick a
 * glyph by their value and draw it with drawTTString through a label cache, skipping the text when
 * they were built without a font. The selector also changes its own value on a click and reports
 * it to its listener between beginEdit and endEdit. nLogo chooses between two owned pictures by
 * the context's backing scale, and nTTLogo paints a two-colour ground under two glyphs. Each draw
 * ends by clearing the dirty flag.
 */
#include "Libraries/UI/Widgets/Panels/GlyphControls.h"

#include "Libraries/UI/Bitmaps/BitmapHelpers.h"
#include "Libraries/UI/Bitmaps/CDIB.h"
#include "Libraries/UI/Bitmaps/DrawFilledRect.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Platform/kit/CControlListener.h"
#include "Platform/kit/CDrawContext.h"

namespace {

// The bundle font's listen glyphs, U+0145..U+0147, and the logo's halves.
constexpr const char* kListenGlyphs[3] = {"\xC5\x85", "\xC5\x86", "\xC5\x87"};
constexpr const char* kLogoLeft = "\xC6\x89";
constexpr const char* kLogoRight = "\xC6\x8A";

}  // namespace

nSCListenSelector::nSCListenSelector(const CRect& rect, CControlListener* listener, int32_t tag,
                                     const stbtt_fontinfo* font)
    : CControl(rect, listener, tag), font(font)
{}

const char* nSCListenSelector::glyphFor(float v)
{
    // int() truncates and % keeps the sign, so a negative value gives a negative index that the
    // next line moves into 0..2: -1 gives -1, then 2; 4 gives 1.
    const int index = int(v) % 3;
    return kListenGlyphs[index < 0 ? index + 3 : index];
}

void nSCListenSelector::draw(CDrawContext* context)
{
    if (font)
        drawTTString(context, size, font, glyphFor(value), 0, true, 12, 0, accentTextColour, label.get(), 0,
                     kNoOutline);
    setDirty(false);
}

CMouseEventResult nSCListenSelector::onMouseDown(CPoint&, int32_t buttons)
{
    // A press with none of these buttons is swallowed without changing the value.
    if (!(buttons & (kLButton | kRButton | kControl))) return kMouseEventHandled;
    // The left button steps up whatever else is held; the right button (or
    // Control alone, the one-button mouse's second click) steps down.
    int next = int(value) + ((buttons & kLButton) ? 1 : -1);
    // Wraps both ways: 2 with the left button gives 3, then 0; 0 with the right gives -1, then 2.
    // A stored value outside 0..2 is pulled back the same way: 5 with the left gives 6, then 0.
    if (next < 0) next = 2;
    if (next > 2) next = 0;
    // The new value is stored and reported to the listener inside one edit gesture.
    beginEdit();
    value = float(next);
    if (listener) listener->valueChanged(this);
    endEdit();
    setDirty();
    return kMouseEventHandled;
}

SCListenButton::SCListenButton(const CRect& rect, CControlListener* listener, int32_t tag, const stbtt_fontinfo* font)
    : CTextValueButton(rect, listener, tag, kListenGlyphs[0], kListenGlyphs[0], font, false, 0, 0, 0x4a4a4a, false,
                       false, 0x4a4a4a)
{}

uint32_t SCListenButton::stateColour() const
{
    // Checks run in priority order: disabled wins over MIDI learn, which wins over linked; only
    // when none of them applies does the value pick between the two greys.
    if (disabled) return textColour(0x8b, 0x3a, 0x0f);
    if (midiLearn) return midiLearnColour;
    if (linked) return linkedColour;
    return value == 0 ? textColour(0x4a, 0x4a, 0x4a) : textColour(0x84, 0x84, 0x84);
}

void SCListenButton::draw(CDrawContext* context)
{
    const bool on = value != 0;
    // Without an on text the off text is shown in both states, while the bitmap slot still follows
    // the state, so each state keeps its own cache.
    const std::string& text = on && onText ? *onText : offText;
    if (font)
        drawTTString(context, size, font, text.c_str(), 0, true, 16, 0, stateColour(), stateBitmaps[on ? 1 : 0].get(),
                     0, kNoOutline);
    setDirty(false);
}

nLogo::nLogo(const CRect& rect, CControlListener* listener, int32_t tag, int pageNumber, std::unique_ptr<CDIB> normal,
             std::unique_ptr<CDIB> highDensity)
    : nPageSelect(rect, listener, tag, pageNumber), normal(std::move(normal)), highDensity(std::move(highDensity))
{}

nLogo::~nLogo() = default;

const CDIB* nLogo::pictureFor(float backingScale) const
{
    const bool normalMissing = !normal || !normal->pixels;
    // Example: scale 2 with both pictures loaded gives highDensity; scale 1 gives normal; scale 1
    // with normal empty and highDensity loaded gives highDensity. If highDensity has no pixels the
    // normal pointer comes back even when it is empty, and draw then skips it.
    return (backingScale != 1 || normalMissing) && highDensity && highDensity->pixels ? highDensity.get()
                                                                                        : normal.get();
}

void nLogo::draw(CDrawContext* context)
{
    if (const CDIB* picture = pictureFor(getBackingScale(context)); picture && picture->pixels)
        const_cast<CDIB*>(picture)->draw(context, size);
    setDirty(false);
}

void nTTLogo::draw(CDrawContext* context)
{
    context->setFillColor({255, 255, 255, 255});
    // The ground splits 35.5 pixels from the left edge: the first rectangle ends and the second
    // starts there.
    drawFilledRect(context, CRect(size.left, size.top, size.left + 35.5, size.bottom), kDrawFilled);
    context->setFillColor({0x1e, 0x4a, 0x6a, 255});
    drawFilledRect(context, CRect(size.left + 35.5, size.top, size.right, size.bottom), kDrawFilled);
    if (font) {
        drawTTString(context, size, font, kLogoLeft, 0, false, 90, 0, textColour(0x1e, 0x4a, 0x6a), marks[0].get(), 0,
                     kNoOutline);
        // The right half of the logo is drawn 2 pixels right of the left half, each half with its
        // own cache slot in marks.
        CRect moved = size;
        moved.offset(2, 0);
        drawTTString(context, moved, font, kLogoRight, 0, false, 90, 0, textColour(0x98, 0xc2, 0xe0), marks[1].get(),
                     0, kNoOutline);
    }
    setDirty(false);
}
