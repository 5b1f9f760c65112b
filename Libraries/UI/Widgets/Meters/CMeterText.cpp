/*
 * Shows a short text in the pixel font, white and centred in the control, and only on contexts
 * that offer DrawingHooks. A left press sets buttonHeld, which makes setValue drop values until
 * onMouseUp or forgetPress clears it.
 */
#include "Libraries/UI/Widgets/Meters/CMeterText.h"

#include "Libraries/UI/Widgets/Text/DrawingHooks.h"
#include "Libraries/UI/Bitmaps/CDIB.h"

CMeterText::CMeterText(const CRect& rect, int32_t tag, CDIB* strip) : CControl(rect, nullptr, tag), fontStrip(strip)
{
    font.init(fontStrip.get(), 7, 9, 1);
}

CMeterText::~CMeterText() = default;

void CMeterText::setText(const char* newText)
{
    // A null text counts as empty, and a longer text keeps only its first kMaxText characters.
    text = std::string(newText ? newText : "").substr(0, kMaxText);
    setDirty();
}

CPoint CMeterText::textOrigin() const
{
    const int width = pixelFontTextWidth(font, text.c_str());
    // A control 40 wide at left 100 with a text 28 wide puts x at 106; vertically the text is
    // taken as 7 pixels high.
    return {CCoord(int((size.width() - width) * 0.5 + size.left)), CCoord(size.top + int((size.height() - 7) * 0.5))};
}

void CMeterText::draw(CDrawContext* context)
{
    if (auto* gl = dynamic_cast<DrawingHooks*>(context); gl && !text.empty()) {
        if (fontStrip && fontStrip->pixels) gl->setPixelFontStrip(fontStrip);
        const CPoint at = textOrigin();
        gl->drawPixelFontString(text.c_str(), int(at.x), int(at.y), 0xffffff);
    }
    setDirty(false);
}

void CMeterText::setValue(float v)
{
    if (!buttonHeld) CControl::setValue(v);
}

CMouseEventResult CMeterText::onMouseDown(CPoint&, int32_t buttons)
{
    buttonHeld = (buttons & kLButton) != 0;
    return kMouseEventHandled;
}

CMouseEventResult CMeterText::onMouseUp(CPoint&, int32_t)
{
    buttonHeld = false;
    return kMouseEventHandled;
}
