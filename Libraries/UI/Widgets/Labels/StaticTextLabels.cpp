/*
 * Implements the static text controls, drawn through drawTTString with one cached text bitmap per
 * drawn piece. CStaticTextLabel holds the font, size, colour and text. The title, section and vane
 * labels reuse those fields and override draw, while nTextDisplay draws its own lines without a
 * cache. Its setters mark it dirty and invalid so the next draw repaints it.
 */
#include "Libraries/UI/Widgets/Labels/StaticTextLabels.h"

#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Platform/kit/CControlListener.h"
#include "Platform/kit/CDrawContext.h"

// No listener and tag -1, so a plain label reports nothing; a null text becomes empty.
CStaticTextLabel::CStaticTextLabel(const CRect& rect, const char* text, const stbtt_fontinfo* font, int alignment,
                                   int fontSize, float letterSpacing, float yOffset, uint32_t colour)
    : CControl(rect, nullptr, -1), font(font), alignment(alignment), fontSize(fontSize), colour(colour),
      letterSpacing(letterSpacing), yOffset(yOffset), text(text ? text : "")
{}

void CStaticTextLabel::draw(CDrawContext* context)
{
    // An empty view skips drawing but is still marked clean.
    if (!size.isEmpty()) {
        CRect r = size;
        r.offset(0, yOffset);
        drawTTString(context, r, font, text.c_str(), alignment, true, float(fontSize), letterSpacing, colour,
                     textBitmap.get(), 0, kNoOutline);
    }
    setDirty(false);
}

CTitleLabel::CTitleLabel(const CRect& rect, const char* text, const char* highlight, const stbtt_fontinfo* font,
                         int fontSize, uint32_t colour, uint32_t highlightColour)
    : CStaticTextLabel(rect, text, font, 0, fontSize, 0, 0, colour), highlight(highlight ? highlight : ""),
      highlightColour(highlightColour)
{}

void CTitleLabel::draw(CDrawContext* context)
{
    // Only the first occurrence of the word is coloured. Without it, or with no word, the label
    // draws as a plain left-aligned one.
    const size_t at = highlight.empty() ? std::string::npos : text.find(highlight);
    if (at == std::string::npos) {
        CStaticTextLabel::draw(context);
        return;
    }
    // For "Big Synth" with the word "Synth", the parts are "Big ", "Synth" and "". Each non-empty
    // part is drawn left-aligned, and r.left advances by the width drawTTString returns.
    const std::string parts[3] = {text.substr(0, at), highlight, text.substr(at + highlight.size())};
    CRect r = size;
    for (int i = 0; i < 3; ++i) {
        if (parts[i].empty()) continue;
        r.left += drawTTString(context, r, font, parts[i].c_str(), 0, true, float(fontSize), 0,
                               i == 1 ? highlightColour : colour, pieces[i].get(), 0, kNoOutline);
    }
    setDirty(false);
}

// The base gets centre alignment, size 12 and grey text, but draw uses largeFontSize, left
// alignment and its own colours. The background 0xRRGGBB is unpacked into an opaque colour.
nSectionLabel::nSectionLabel(const CRect& rect, CControlListener* listener, int32_t tag, int sectionIndex,
                             const char* text, const stbtt_fontinfo* font, uint32_t backgroundColour,
                             uint32_t selectedColour, uint32_t normalColour)
    : CStaticTextLabel(rect, text, font, 1, 12, 0, 0, textColour(132, 132, 132)),
      backgroundColour{uint8_t(backgroundColour >> 16), uint8_t(backgroundColour >> 8), uint8_t(backgroundColour), 255},
      sectionIndex(sectionIndex), selectedColour(selectedColour), normalColour(normalColour)
{
    // Set here because the base always passes no listener and tag -1.
    this->listener = listener;
    this->tag = tag;
}

void nSectionLabel::draw(CDrawContext* context)
{
    context->setFillColor(backgroundColour);
    context->fillRect(size);
    CRect r = size;
    // A label at x = 0 gets an 8-pixel inset, and every label sits one pixel higher.
    r.offset(size.left == 0 ? 8 : 0, -1);
    drawTTString(context, r, font, text.c_str(), 0, true, float(largeFontSize), 0,
                 isSelected() ? selectedColour : normalColour, textBitmap.get(), 0, kNoOutline);
    setDirty(false);
}

CMouseEventResult nSectionLabel::onMouseDown(CPoint&, int32_t buttons)
{
    // Tags below 1 leave the label inert. A left click sets value to the section index between
    // beginEdit and endEdit, so isSelected turns true, and no move or release events follow.
    if (tag < 1 || !(buttons & kLButton)) return kMouseEventNotHandled;
    beginEdit();
    value = float(sectionIndex);
    if (listener) listener->valueChanged(this);
    endEdit();
    setDirty(true);
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

// A null text is handed over as empty.
void VaneTextLabel::setText(const char* newText) { pendingText.hand(newText ? newText : ""); }

void VaneTextLabel::draw(CDrawContext* context)
{
    // The handed text replaces the shown one only here, when the label is drawn.
    if (auto pending = pendingText.take()) text = std::move(*pending);
    CStaticTextLabel::draw(context);
}

nTextDisplay::nTextDisplay(const CRect& rect, int32_t tag, const char* text, const stbtt_fontinfo* font, int alignment,
                           float fontSize, bool centreVertically, uint32_t colour)
    : CControl(rect, nullptr, tag), font(font), fontSize(fontSize), alignment(alignment),
      centreVertically(centreVertically), colour(colour), text(text ? text : "")
{
    setTransparency(true);
    setMouseEnabled(false);
    setMouseableArea(CRect());
}

void nTextDisplay::repaint()
{
    setDirty(true);
    invalid();
}

void nTextDisplay::setText(const char* newText)
{
    text = newText ? newText : "";
    repaint();
}

void nTextDisplay::setFontSize(float newSize)
{
    fontSize = newSize;
    repaint();
}

void nTextDisplay::setAlignment(int newAlignment, bool newCentreVertically)
{
    alignment = newAlignment;
    centreVertically = newCentreVertically;
    repaint();
}

void nTextDisplay::setColour(uint32_t newColour)
{
    colour = newColour;
    repaint();
}

void nTextDisplay::draw(CDrawContext* context)
{
    size_t start = 0;
    // start <= size lets a trailing backslash, or an empty text, give one more empty line. "A\B"
    // draws "A" in the first 25-pixel band and "B" in the next.
    for (int line = 0; start <= text.size(); ++line) {
        size_t end = text.find('\\', start);
        if (end == std::string::npos) end = text.size();
        const std::string piece = text.substr(start, end - start);
        const CRect band(size.left, size.top + kLineHeight * line, size.right, size.top + kLineHeight * (line + 1));
        // No cache bitmap is passed, so each line is drawn anew on every draw.
        drawTTString(context, band, font, piece.c_str(), alignment, centreVertically, fontSize, 0, colour, nullptr, 0,
                     kNoOutline);
        start = end + 1;
    }
    setDirty(false);
}
