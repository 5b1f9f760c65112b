/*
 * CParamDisplay turns its value into text, through the conversion callback when one is set and a
 * two-decimal format otherwise, and paints that text over its bitmap or over a filled, optionally
 * framed rectangle. CTextLabel reuses the same painting with a stored string in place of the
 * value; both clear the dirty flag once drawn.
 */
#include "Platform/kit/CParamDisplay.h"

#include "Platform/kit/CBitmap.h"
#include "Platform/kit/CDrawContext.h"
#include "Platform/kit/ControlStyles.h"

#include <cstdio>

CParamDisplay::CParamDisplay(const CRect& size, CBitmap* background, int32_t style)
    : CControl(size, nullptr, -1, background), style(style)
{}

void CParamDisplay::setStringConvert(StringConvert c, void* userData)
{
    convert = c;
    convertData = userData;
}

std::string CParamDisplay::valueText(float v) const
{
    // Zero-filled so that a converter which writes nothing gives an empty text.
    char text[256] = {};
    // Without a converter, 0.5 prints as "0.50"; the 2 in the format is only a minimum width.
    if (convert)
        convert(v, text, convertData);
    else
        std::snprintf(text, sizeof text, "%2.2f", double(v));
    // Forces an end to the string in case the converter filled all 256 bytes without one.
    text[sizeof text - 1] = 0;
    return text;
}

void CParamDisplay::draw(CDrawContext* context)
{
    drawText(context, valueText(value));
    setDirty(false);
}

void CParamDisplay::drawText(CDrawContext* context, const std::string& text)
{
    // kNoDrawStyle skips everything, background included, whereas kNoTextStyle below keeps the
    // background and skips only the text.
    if (style & kNoDrawStyle) return;
    if (background) {
        background->draw(context, size);
    } else if (!transparent) {
        context->setFillColor(backColor);
        context->fillRect(size);
        // The frame is drawn only when none of k3DIn, k3DOut or kNoFrame is set.
        if (!(style & (k3DIn | k3DOut | kNoFrame))) {
            context->setFrameColor(frameColor);
            context->drawRect(size);
        }
    }
    if (style & kNoTextStyle) return;
    context->setFontColor(fontColor);
    context->drawString(text, size, horiAlign);
}

CTextLabel::CTextLabel(const CRect& size, const char* text, CBitmap* background, int32_t style)
    : CParamDisplay(size, background, style)
{
    setText(text);
}

void CTextLabel::setText(const char* t)
{
    // A null text is stored as an empty string, so getText always has a string to return.
    text = t ? t : "";
    setDirty(true);
}

void CTextLabel::draw(CDrawContext* context)
{
    drawText(context, text);
    setDirty(false);
}
