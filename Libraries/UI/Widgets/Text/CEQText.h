#pragma once
// CEQText: the older value field, drawn with the bitmap-strip pixel font
// into its own canvas: the value part centred, the unit part after it in
// amber; a text too wide first loses the blank before its unit, then a unit
// beginning with 'k' shrinks to "k" (12.5 kHz, 12.5kHz, 12.5k). It drags,
// resets and takes typed text as CTTText does (one edit gesture per drag,
// reset or entry), with these differences: no disabled state and no
// auto-size area; the reset modifier or altModifier resets to the default;
// drags move by 1 (fine 0.1) per 400 pixels; the wheel acts only while the
// field takes the mouse and leaves the text as it is; committed text always
// goes to the editor, and reaches the listener only with notifyOnCommit.
// The name style (setNameStyle) shows one line shrunk to fit and offers a
// preset name without its number for typing ("12 - Lead" offers "Lead").

#include "Libraries/UI/Bitmaps/BitmapStripFont.h"
#include "Libraries/UI/Widgets/Text/CTTText.h"
#include "Libraries/UI/Bitmaps/ControlCanvas.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"

#include <functional>
#include <string>

// The value part (leading digits, '-' and '.') and unit part of a text,
// fitted to width: a unit's leading blank goes first, then a unit starting
// with 'k' becomes "k"; fits tells whether both parts fit then.
struct FittedValueAndUnit {
    std::string value;
    std::string unit;
    bool fits = false;
};
FittedValueAndUnit fitValueAndUnit(const std::string& text, int width,
                                   const std::function<int(const std::string&)>& measure);
// "12 - Lead" gives "Lead": leading digits, blanks and '-' removed.
std::string stripNumberPrefix(const std::string& text);

class CEQText : public CTTText {
public:
    static constexpr uint32_t kUnitColour = 0xa68557;

    // pixelFont: the glyph strip (9 x 11 cells when 11 pixels high, else
    // 7 x 9). The format argument is kept for callers and not used.
    CEQText(const CRect& rect, CControlListener* listener, int32_t tag, CBitmap* pixelFont, VGEditor* editor,
            float snapStep, int formatArgument, int numSteps);

    void draw(CDrawContext* context) override;
    bool onWheel(const CPoint& where, float distance, int32_t buttons) override;
    using CTTText::onWheel;
    bool isTypeOf(std::string_view name) const override { return name == "CEQText" || CTextEdit::isTypeOf(name); }

    // Preset-name look: one colour (0xRRGGBB), shrunk to fit, committed text
    // reported to the listener, the number prefix stripped for typing.
    void setNameStyle(uint32_t colour);
    // What the canvas shows: the parts drawn and the colour of each.
    struct Shown {
        std::string value;
        std::string unit;
    };
    Shown shownParts() const;
    CDIB* getCanvas() const { return pixels.canvas; }

protected:
    int32_t resetModifiers() const override { return resetModifier | altModifier; }
    std::string entryText() override;
    void applyTypedText(const std::string& typed) override;

private:
    int textWidth(const std::string& text) const { return pixelFontTextWidth(pixelFont, text.c_str()); }

    BitmapStripFont pixelFont;
    ControlCanvas pixels;
    int width;
    int height;
    int splitDisplay = 1;
    uint32_t textColour = 0xffffff;
    bool notifyOnCommit = false;
    bool stripPrefixOnEdit = false;
    bool shrinkToFit = false;
};
