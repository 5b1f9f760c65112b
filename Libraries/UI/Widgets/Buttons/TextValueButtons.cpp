/*
 * Implements the text buttons declared in the matching header. A button's value (0 or 1, or a
 * button index for the strip) picks the text and colour, which drawTTString rasterises into
 * per-state TextLabelSlot caches. Clicks and wheel steps change the value inside beginEdit/endEdit
 * (or the wheel pair) and tell the listener. The stroked button and the strip draw a rounded-rect
 * CDIB background that is built lazily with the draw context and dropped whenever DeferredResize
 * reports a pending size change.
 */
#include "Libraries/UI/Widgets/Buttons/TextValueButtons.h"

#include <algorithm>
#include <cmath>

#include "Libraries/UI/Bitmaps/ColourConversions.h"
#include "Libraries/UI/Bitmaps/RoundedRectBitmaps.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Libraries/UI/Widgets/Text/DrawingHooks.h"
#include "Platform/kit/CControlListener.h"

namespace {

// Disabled overrides every other state in currentColour and in the dash-separated active colour.
constexpr uint32_t kDisabledColour = textColour(139, 58, 15);
// The off colour of bright buttons and the inactive colour of the alternate palette.
constexpr uint32_t kGrey132 = textColour(132, 132, 132);

// A two-pixel bar across the top or the bottom of rect (OpenGL only).
void drawMarkerBar(CDrawContext* context, const CRect& rect, bool atTop)
{
    // Only contexts that implement DrawingHooks can draw the bar; on any other context the marker
    // is skipped without notice.
    auto* gl = dynamic_cast<DrawingHooks*>(context);
    if (!gl) return;
    CRect bar = rect;
    if (atTop)
        bar.bottom = bar.top + 2;
    else
        bar.top = bar.bottom - 2;
    // The bar is shifted by the context's offset before the hook fills it; rect itself is not
    // shifted.
    bar.offset(context->offset.x, context->offset.y);
    gl->fillFrameRect(bar, kMarkerBarColour);
}

}  // namespace

// Cuts at the literal two characters backslash and n, not at a newline character. "A\\nB" gives
// {"A","B"}, empty text gives one empty piece, and a trailing separator gives a trailing empty
// piece.
std::vector<std::string> splitAtLineBreaks(const std::string& text)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    // start = at + 2 steps past both characters of the separator.
    for (size_t at; (at = text.find("\\n", start)) != std::string::npos; start = at + 2)
        pieces.push_back(text.substr(start, at - start));
    pieces.push_back(text.substr(start));
    return pieces;
}

// onText goes through setOnText, so null becomes an empty optional rather than an empty string,
// and currentText can tell the two apart.
CTextValueButton::CTextValueButton(const CRect& rect, CControlListener* listener, int32_t tag, const char* offText,
                                   const char* onText, const stbtt_fontinfo* font, bool bright, int xOffset,
                                   int alignment, uint32_t onColour, bool separateOffColour, bool toggleMemory,
                                   uint32_t offColour)
    : CControl(rect, listener, tag), offText(offText ? offText : ""), font(font), alignment(alignment),
      onColour(onColour), offColour(!separateOffColour ? onColour
                                    : bright           ? kGrey132
                                                       : offColour),
      xOffset(xOffset), toggleMemory(toggleMemory)
{
    setOnText(onText);
}

void CTextValueButton::setOnText(const char* text)
{
    if (text)
        onText = text;
    else
        onText.reset();
}

void CTextValueButton::setDisabled(bool on)
{
    nCanDisable::setDisabled(on);
    setDirty(true);
}

void CTextValueButton::setMIDILearn(bool on)
{
    nCanMIDILearn::setMIDILearn(on);
    setDirty(true);
}

void CTextValueButton::setLinked(bool on)
{
    nCanLink::setLinked(on);
    setDirty(true);
}

// With the value on and no on text, the off text is shown.
const std::string& CTextValueButton::currentText() const { return value != 0 && onText ? *onText : offText; }

// Priority order: disabled, then MIDI learn (which still follows the value), then linked, then the
// plain on or off colour.
uint32_t CTextValueButton::currentColour() const
{
    if (disabled) return kDisabledColour;
    if (midiLearn) return value != 0 ? midiLearnColour : midiLearnOffColour;
    if (linked) return linkedColour;
    return value != 0 ? onColour : offColour;
}

// Only the text is shifted by xOffset; the highlight uses the unshifted size. Each state keeps its
// own bitmap slot, so switching states does not re-rasterise the other text.
void CTextValueButton::draw(CDrawContext* context)
{
    CRect r = size;
    r.offset(xOffset, 0);
    drawTTString(context, r, font, currentText().c_str(), alignment, true, float(mediumFontSize), 0, currentColour(),
                 stateBitmaps[value != 0 ? 1 : 0].get(), 0, kNoOutline);
    drawHighlight(context, size);
    setDirty(false);
}

// Trace with toggle memory, starting at value 0 with rememberedValue 1. A plain click sees value
// == target 0 and restores 1. The next plain click saves 1 and sets 0. An Alt click from 0 saves 0
// and sets 1, and another Alt click restores 0.
void CTextValueButton::toggle(int32_t buttons)
{
    const float before = value;
    if (toggleMemory) {
        // Alt toggles between 1 and the remembered value, a plain click
        // between 0 and it.
        const float target = (buttons & kAlt) ? 1.0f : 0.0f;
        if (value != target) {
            rememberedValue = value;
            value = target;
        } else {
            value = rememberedValue;
        }
    } else {
        value = 1 - value;
    }
    // The edit is opened and closed even when nothing changed; the listener hears only a real
    // change.
    beginEdit();
    if (value != before && listener) listener->valueChanged(this);
    endEdit();
    setDirty(true);
}

// A disabled button still consumes the press so it does not fall through. Non-left presses are
// left for other handlers.
CMouseEventResult CTextValueButton::onMouseDown(CPoint&, int32_t buttons)
{
    if (disabled) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    toggle(buttons);
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

// Distance and direction are ignored, and toggle memory is not used: each step flips the value and
// reports.
bool CTextValueButton::onWheel(const CPoint&, float, int32_t)
{
    if (disabled) return false;
    beginWheelEdit();
    value = 1 - value;
    if (listener) listener->valueChanged(this);
    endWheelEdit();
    setDirty(true);
    return true;
}

// bright and separateOffColour are both true, so the off colour is grey 132 against the accent on
// colour, and there is no toggle memory.
CTextValueKickButton::CTextValueKickButton(const CRect& rect, CControlListener* listener, int32_t tag,
                                           const char* offText, const char* onText, const stbtt_fontinfo* font,
                                           int alignment)
    : CTextValueButton(rect, listener, tag, offText, onText, font, true, 0, alignment, accentTextColour, true, false, 0)
{}

// The edit is opened here and closed in onMouseUp or forgetPress; onMouseMoved then sets the value
// from where the pointer is.
CMouseEventResult CTextValueKickButton::onMouseDown(CPoint& where, int32_t buttons)
{
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    value = 1;
    beginEdit();
    return onMouseMoved(where, buttons);
}

CMouseEventResult CTextValueKickButton::onMouseMoved(CPoint& where, int32_t buttons)
{
    // While the left button is held, the value follows whether the pointer is inside the button.
    if (buttons & kLButton) {
        value = size.pointInside(where) ? 1.0f : 0.0f;
        setDirty(true);
    }
    return kMouseEventHandled;
}

// A release outside reports only 0; a release inside reports 1 then 0. Both happen inside the edit
// that the press opened.
CMouseEventResult CTextValueKickButton::onMouseUp(CPoint&, int32_t)
{
    if (value != 0 && listener) listener->valueChanged(this);
    value = 0;
    if (listener) listener->valueChanged(this);
    endEdit();
    setDirty(true);
    return kMouseEventHandled;
}

// The value is cleared and the edit closed without telling the listener.
void CTextValueKickButton::forgetPress()
{
    value = 0;
    endEdit();
    setDirty(true);
}

// The prefix is stored as the off text and the first choice as the on text, so the base class's
// fields hold the first two pieces.
CDashSeparatedTextValueButton::CDashSeparatedTextValueButton(const CRect& rect, CControlListener* listener, int32_t tag,
                                                             const stbtt_fontinfo* font, const char* prefix,
                                                             float fontSize, const char* firstText,
                                                             const char* secondText, bool altPalette,
                                                             uint32_t activeColour, uint32_t inactiveColour,
                                                             bool colonSeparator, int alignment)
    : CTextValueButton(rect, listener, tag, prefix, firstText, font, false, 0, 0, accentTextColour, false, false, 0),
      secondText(secondText ? secondText : ""), altPalette(altPalette), colonSeparator(colonSeparator),
      fontSize(fontSize), activeColour(activeColour), inactiveColour(inactiveColour), sideAlignment(alignment)
{}

// Only hands the text over; the shown text changes at the next draw.
void CDashSeparatedTextValueButton::setSecondText(const char* text) { pendingSecondText.hand(text ? text : ""); }

void CDashSeparatedTextValueButton::draw(CDrawContext* context)
{
    // The handed text is taken here, on the drawing side, before anything uses secondText.
    if (auto pending = pendingSecondText.take()) secondText = std::move(*pending);
    const uint32_t active = disabled     ? kDisabledColour
                            : linked     ? linkedColour
                            : altPalette ? textColour(78, 154, 204)
                                         : activeColour;
    const uint32_t inactive = altPalette ? kGrey132 : inactiveColour;
    struct Piece {
        const std::string* text;
        uint32_t colour;
        CDIB** slot;
    };
    const std::string separator = colonSeparator ? " : " : " - ";
    // A missing first text draws as an empty piece.
    const std::string first = onText.value_or("");
    // Pieces in reading order; the two choices share the state slots.
    const Piece pieces[4] = {{&offText, active, pieceBitmaps[0].get()},
                             {&first, value == 0 ? active : inactive, stateBitmaps[0].get()},
                             {&separator, inactive, pieceBitmaps[1].get()},
                             {&secondText, value != 0 ? active : inactive, stateBitmaps[1].get()}};
    CRect r = size;
    // Right alignment draws from the last piece to the first, each time cutting r.right by the
    // advance drawTTString returns. The row therefore ends flush right and still reads in order.
    // Otherwise r.left grows piece by piece.
    if (sideAlignment == 2) {
        for (int i = 3; i >= 0; --i)
            r.right -= drawTTString(context, r, font, pieces[i].text->c_str(), 2, true, fontSize, 0, pieces[i].colour,
                                    pieces[i].slot, 0, kNoOutline);
    } else {
        for (const Piece& piece : pieces)
            r.left += drawTTString(context, r, font, piece.text->c_str(), 0, true, fontSize, 0, piece.colour,
                                   piece.slot, 0, kNoOutline);
    }
    drawHighlight(context, size);
    setDirty(false);
}

// Stroke and fill are converted from 0xRRGGBB to kit words once, here.
nStrokedTextValueButton::nStrokedTextValueButton(const CRect& rect, CControlListener* listener, int32_t tag,
                                                 const char* offText, const char* onText, const stbtt_fontinfo* font,
                                                 int xOffset, int alignment, uint32_t onColour, bool separateOffColour,
                                                 bool toggleMemory, int sides, uint32_t strokeRgb, uint32_t fillRgb,
                                                 int textYOffset, int marker, int fontSize)
    : DeferredResize(rect, listener, tag, offText, onText, font, false, xOffset, alignment, onColour, separateOffColour,
                     toggleMemory, textColour(204, 204, 204)),
      sides(sides), strokeColour(kitWordFromRgb(strokeRgb)), fillColour(kitWordFromRgb(fillRgb)),
      textYOffset(textYOffset), fontSize(fontSize), marker(marker)
{}

void nStrokedTextValueButton::draw(CDrawContext* context)
{
    setDirty(false);
    // After a size change the background is dropped so it is rebuilt at the new size below.
    if (applyPendingSize()) background.reset();
    if (size.isEmpty()) return;
    CRect r = size;
    r.offset(xOffset, 0);
    // Built lazily because it needs the context. If creation fails, the text is drawn with no
    // background.
    if (!background)
        background.reset(
            createRoundedRectBitmap(context, float(r.width()), float(r.height()), 0, fillColour, strokeColour, sides));
    if (background) background->draw(context, r);
    if (marker && value != 0) drawMarkerBar(context, r, marker == 2);
    CRect textRect = r;
    // Only the bottom edge of the text rect moves, by textYOffset.
    textRect.bottom += textYOffset;
    // The colours are swapped against the base class: value 0 uses onColour.
    drawTTString(context, textRect, font, currentText().c_str(), alignment, true, float(fontSize), 0,
                 value == 0 ? onColour : offColour, stateBitmaps[value != 0 ? 1 : 0].get(), 0, kNoOutline);
}

// buttonCount is raised to at least 1, so the width divisions in draw and onMouseDown never divide
// by zero; there is one text cache per button.
VaneSelectorButtonStrip::VaneSelectorButtonStrip(const CRect& rect, CControlListener* listener, int32_t tag,
                                                 int buttonCount, const char* names, float textYOffset,
                                                 const stbtt_fontinfo* font, uint32_t onTextColour,
                                                 uint32_t offTextColour, uint32_t offFillRgb, int marker,
                                                 float fontSize, uint32_t onFillRgb)
    : DeferredResize(rect, listener, tag), textBitmaps(size_t(std::max(1, buttonCount))),
      buttonCount(std::max(1, buttonCount)), fontSize(fontSize), onTextColour(onTextColour),
      offTextColour(offTextColour), offFill(kitWordFromRgb(offFillRgb)), onFill(kitWordFromRgb(onFillRgb)),
      marker(marker), names(splitAtLineBreaks(names ? names : "")), font(font), textYOffset(textYOffset)
{
    // Extra names are dropped and missing ones become empty: 3 buttons with "A\\nB" give
    // {"A","B",""}.
    this->names.resize(size_t(this->buttonCount));
}

void VaneSelectorButtonStrip::draw(CDrawContext* context)
{
    setDirty(false);
    if (applyPendingSize()) offBitmap.reset(), onBitmap.reset();
    if (size.isEmpty()) return;
    // Example: a width of 300 with 3 buttons gives w 100; button 1 spans 101 to 199, leaving a
    // 2-pixel gap, which is why the faces are w - 2 wide.
    const CCoord w = size.width() / buttonCount;
    if (!offBitmap)
        offBitmap.reset(createRoundedRectBitmap(context, float(w - 2), float(size.height()), 0, offFill, offFill, 0));
    if (!onBitmap)
        onBitmap.reset(createRoundedRectBitmap(context, float(w - 2), float(size.height()), 0, onFill, onFill, 0));
    for (int i = 0; i < buttonCount; ++i) {
        // A value outside 0 to buttonCount - 1 selects no button.
        const bool selected = int(value) == i;
        const CRect r(size.left + i * w + 1, size.top, size.left + (i + 1) * w - 1, size.bottom);
        if (CDIB* face = selected ? onBitmap.get() : offBitmap.get()) face->draw(context, r);
        if (selected && marker >= 0) drawMarkerBar(context, r, marker == 1);
        CRect textRect = r;
        textRect.offset(0, textYOffset);
        drawTTString(context, textRect, font, names[size_t(i)].c_str(), 1, true, fontSize, 0,
                     selected ? onTextColour : offTextColour, textBitmaps[size_t(i)].get(), 0, kNoOutline);
    }
}

CMouseEventResult VaneSelectorButtonStrip::onMouseDown(CPoint& where, int32_t buttons)
{
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    const float before = value;
    const CCoord width = size.width();
    // Example: width 300, 3 buttons, a press 250 pixels from the left gives floor(250 * 3 / 300) =
    // 2. The clamp keeps presses on the edges in range.
    const int index = width > 0 ? int(std::floor((where.x - size.left) * buttonCount / width)) : 0;
    value = float(std::clamp(index, 0, buttonCount - 1));
    beginEdit();
    if (value != before && listener) listener->valueChanged(this);
    endEdit();
    setDirty(true);
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}
