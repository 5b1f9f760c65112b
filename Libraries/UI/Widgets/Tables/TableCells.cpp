/*
 * Implements three table cell controls. nSelector cycles through stateCount values on a click and
 * shows the text the editor gives for its tag, fetched again whenever its value is set; inside an
 * nTableRow the row applies the new value instead. nBypassButton and nLinkIconButton are
 * text-value buttons that draw their own look: a fill with text or a drawn power symbol, and two
 * drawn chain rings. Each draw calls CControl::draw, before the text in nSelector and after the
 * drawing in the buttons.
 */
#include "Libraries/UI/Widgets/Tables/TableCells.h"

#include "Libraries/UI/Bitmaps/ColourConversions.h"
#include "Libraries/UI/Editor/VGEditor.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Libraries/UI/Widgets/Tables/nTableRow.h"
#include "Platform/kit/CControlListener.h"
#include "Platform/kit/CDrawContext.h"

#include <algorithm>
#include <cmath>

nSelector::nSelector(const CRect& rect, CControlListener* listener, int32_t tag, VGEditor* editor, int stateCount,
                     const stbtt_fontinfo* font, int fontSize, int alignment, uint32_t colour)
    : CControl(rect, listener, tag), stateCount(stateCount), font(font), editor(editor), fontSize(fontSize),
      colour(colour), alignment(alignment)
{
    fetchText();
}

void nSelector::fetchText()
{
    // With no editor the text is left as it was.
    if (!editor) return;
    // The zeroed buffer leaves the text empty if the editor writes nothing into it.
    char buffer[256] = {};
    editor->getDisplayText(tag, buffer, 0, -1);
    text = buffer;
}

void nSelector::setValue(float v)
{
    CControl::setValue(v);
    fetchText();
    setDirty(true);
}

void nSelector::setDisabled(bool on)
{
    nCanDisable::setDisabled(on);
    setDirty(true);
}

void nSelector::setColour(uint32_t c)
{
    // An unchanged colour causes no redraw.
    if (colour == c) return;
    colour = c;
    setDirty(true);
}

void nSelector::draw(CDrawContext* context)
{
    CControl::draw(context);
    // A disabled selector shows the base control's drawing but no text.
    if (disabled) return;
    drawTTString(context, size, font, text.c_str(), alignment, true, float(fontSize), 0, colour, textCache.get(), 0,
                 kNoOutline);
}

CMouseEventResult nSelector::onMouseDown(CPoint&, int32_t buttons)
{
    // A disabled selector takes the press and asks for no move or up events, so it neither changes
    // nor passes the click on.
    if (disabled) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    // kApple counts as a second button here, stepping down like the right button.
    if (!(buttons & (kLButton | kRButton | kApple))) return kMouseEventHandled;
    const int n = int(value);
    int next = (buttons & kLButton) ? n + 1 : n - 1;
    // Wraps both ways: with stateCount 4, 3 plus a left click gives 4, then 0; 0 with a right
    // click gives -1, then 3.
    if (next >= stateCount) next = 0;
    if (next < 0) next = stateCount - 1;
    // The value is stored before beginEdit, so the listener reads the new value inside the
    // gesture.
    value = float(next);
    beginEdit();
    if (listener) listener->valueChanged(this);
    endEdit();
    // A cell's text may name its row's item, which the editor knows only
    // while the row sets its cells: the row sets this one.
    if (auto* row = dynamic_cast<nTableRow*>(getParentView()))
        row->setCellValue(tag, value);
    else
        setValue(value);
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

nBypassButton::nBypassButton(const CRect& rect, CControlListener* listener, int32_t tag, const char* offText,
                             const char* onText, const stbtt_fontinfo* font, int alignment, uint32_t onColour,
                             uint32_t offColour, uint32_t offFillColour, uint32_t onFillColour, int fontSize)
    : CTextValueButton(rect, listener, tag, offText, onText, font, false, 0, alignment, onColour, true, false,
                       offColour),
      offFillColour(offFillColour), onFillColour(onFillColour), fontSize(fontSize)
{}

void nBypassButton::setOnColour(uint32_t colour)
{
    onColour = colour;
    setDirty(true);
}

void nBypassButton::draw(CDrawContext* context)
{
    // Only the text or symbol is shifted by xOffset; the fill below covers the unshifted size.
    CRect r = size;
    r.offset(xOffset, 0);
    const bool on = value != 0;
    // Linked overrides the state's fill; a fill word whose top byte is zero is not drawn.
    const uint32_t fill = linked ? kLinkedFill : on ? onFillColour : offFillColour;
    if (fill >> 24) {
        context->setFillColor(colorFromWord(fill));
        context->fillRect(size);
    }
    // MIDI learn overrides the state's text colour.
    const uint32_t colour = midiLearn ? midiLearnColour : on ? onColour : offColour;
    // The bypass glyph text is replaced by a drawn symbol rather than rendered from the font.
    if (currentText() == kBypassGlyph)
        drawPowerSymbol(context, r, colour, float(fontSize));
    else
        drawTTString(context, r, font, currentText().c_str(), alignment, true, float(fontSize), 0, colour,
                     stateBitmaps[on ? 1 : 0].get(), 0, kNoOutline);
    CControl::draw(context);
}

// A power symbol as tall as the text would be: a ring open at the top and a
// stroke through the opening, in line segments (the context draws no arcs).
void nBypassButton::drawPowerSymbol(CDrawContext* context, const CRect& r, uint32_t colour, float height)
{
    // The ring radius follows the text height: height 16 gives round(5.6) = 6, with 2 as the
    // floor; the stroke is a third of the radius, at least 1.5, so 2 for radius 6.
    const double radius = std::max(2.0, std::round(height * 0.35));
    // The centre is rounded to whole pixels and set one pixel low.
    const double x = std::round((r.left + r.right) / 2), y = std::round((r.top + r.bottom) / 2) + 1;
    // Bits 16 to 23 of the word are taken as red here and the low byte as blue.
    context->setFrameColor(CColor{uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour), 255});
    context->setLineWidth(std::max(1.5, radius / 3));
    constexpr double kPi = 3.14159265358979323846, kGap = kPi / 4;  // opening half-width, from straight up
    constexpr int kSegments = 20;
    // Angles run clockwise from straight up: sine moves right, and cosine moves up because y grows
    // downwards.
    auto at = [&](double angle) { return CPoint(x + radius * std::sin(angle), y - radius * std::cos(angle)); };
    for (int i = 0; i < kSegments; ++i) {
        // The 20 segments cover the 270 degrees from 45 to 315, 13.5 degrees each, leaving the top
        // quarter open.
        const double a0 = kGap + (2 * kPi - 2 * kGap) * i / kSegments;
        const double a1 = kGap + (2 * kPi - 2 * kGap) * (i + 1) / kSegments;
        context->drawLine(at(a0), at(a1));
    }
    // The stroke runs from one pixel above the ring's top down to a fifth of the radius above the
    // centre: with radius 6, from y - 7 to y - 1.2.
    context->drawLine(CPoint(x, y - radius - 1), CPoint(x, y - radius * 0.2));
}

nLinkIconButton::nLinkIconButton(const CRect& rect, CControlListener* listener, int32_t tag, const stbtt_fontinfo* font,
                                 uint32_t onColour, uint32_t offColour)
    : CTextValueButton(rect, listener, tag, "", nullptr, font, false, 0, 1, onColour, true, false,
                       textColour(74, 74, 74)),
      iconOffColour(offColour)
{}

void nLinkIconButton::draw(CDrawContext* context)
{
    // Two chain rings, drawn: the editors' font has no link glyph. They lie
    // along the button's longer side, at most 16 long, each ring 2 thick.
    const uint32_t word = value != 0 ? onColour : iconOffColour;
    // Bits 16 to 23 are red here as well; the value picks onColour or the icon's own off colour,
    // not the button's text off colour.
    context->setFrameColor(CColor{uint8_t(word >> 16), uint8_t(word >> 8), uint8_t(word), 255});
    // A square button counts as across, so its rings lie side by side.
    const bool across = size.width() >= size.height();
    const CCoord length = std::min<CCoord>(across ? size.width() : size.height(), 16);
    // Example: a 20 by 12 button is across, length 16, rings 10 long and 6 wide, shifted 3 either
    // way from the middle so they overlap by 4.
    const CCoord ringLength = std::round(length * 0.62), ringWidth = std::round(length * 0.4);
    const CCoord middleX = std::round((size.left + size.right) / 2), middleY = std::round((size.top + size.bottom) / 2);
    for (const CCoord shift : {-(length - ringLength) / 2, (length - ringLength) / 2}) {
        const CCoord along = std::round(shift);
        CRect ring = across ? CRect(middleX + along - ringLength / 2, middleY - ringWidth / 2,
                                    middleX + along + ringLength / 2, middleY + ringWidth / 2)
                            : CRect(middleX - ringWidth / 2, middleY + along - ringLength / 2, middleX + ringWidth / 2,
                                    middleY + along + ringLength / 2);
        context->drawEllipse(ring);
        // inset changes ring in place, so the second ellipse is one pixel in on every side.
        context->drawEllipse(ring.inset(1, 1));
    }
    CControl::draw(context);
}
