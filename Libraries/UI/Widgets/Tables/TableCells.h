#pragma once
// The small controls that exist for table cells, and the table's add-row
// marker.
// - nSelector: a value stepping through a few states (a press with the left
//   button forwards, a right or Control press without it backwards, wrapping
//   both ways) that shows the editor's display text of its tag; the row's
//   selection leaves its colour alone (a table that lights it sets it).
// - nBypassButton: an on/off text button with optional state fills; linked,
//   it shows a dark olive fill.
// - nLinkIconButton: a link toggle drawn as two chain links, in its on colour or
//   its own off colour.
// - nTableInsert: the "+" label below a table's last row; its class tells
//   the scroll box not to move it sideways and the table to open its
//   add-row menu when it is pressed.
// Text colours are 0xAARRGGBB.

#include "Libraries/UI/Widgets/Buttons/TextValueButtons.h"
#include "Libraries/UI/Widgets/Labels/StaticTextLabels.h"

class VGEditor;

class nSelector : public CControl, public nCanDisable {
public:
    nSelector(const CRect& rect, CControlListener* listener, int32_t tag, VGEditor* editor, int stateCount,
              const stbtt_fontinfo* font, int fontSize, int alignment, uint32_t colour);

    void setValue(float value) override;
    void setDisabled(bool on) override;
    // A new text colour, drawn at the next redraw.
    void setColour(uint32_t c);
    uint32_t getColour() const { return colour; }
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    bool isTypeOf(std::string_view name) const override { return name == "nSelector" || CControl::isTypeOf(name); }
    const std::string& getText() const { return text; }

private:
    void fetchText();

    int stateCount;
    const stbtt_fontinfo* font;
    std::string text;
    TextLabelSlot textCache;
    VGEditor* editor;
    int fontSize;
    uint32_t colour;
    int alignment;
};

class nBypassButton : public CTextValueButton {
public:
    // The text that stands for the bypass icon (U+0104); the bundled font has
    // no such glyph, so the button draws the icon itself.
    static constexpr const char* kBypassGlyph = "\xc4\x84";

    // Fill colours whose alpha byte is 0 are not drawn.
    nBypassButton(const CRect& rect, CControlListener* listener, int32_t tag, const char* offText, const char* onText,
                  const stbtt_fontinfo* font, int alignment, uint32_t onColour, uint32_t offColour,
                  uint32_t offFillColour, uint32_t onFillColour, int fontSize);

    void setOnColour(uint32_t colour);
    void draw(CDrawContext* context) override;
    bool isTypeOf(std::string_view name) const override
    {
        return name == "nBypassButton" || CTextValueButton::isTypeOf(name);
    }
    // The fill a linked button shows (kit word: red 76, green 74, blue 29).
    static constexpr uint32_t kLinkedFill = 0xff1d4a4c;

private:
    static void drawPowerSymbol(CDrawContext* context, const CRect& r, uint32_t colour, float height);

    uint32_t offFillColour, onFillColour;
    int fontSize;
};

class nLinkIconButton : public CTextValueButton {
public:
    nLinkIconButton(const CRect& rect, CControlListener* listener, int32_t tag, const stbtt_fontinfo* font,
                    uint32_t onColour, uint32_t offColour);

    void draw(CDrawContext* context) override;
    bool isTypeOf(std::string_view name) const override
    {
        return name == "nLinkIconButton" || CTextValueButton::isTypeOf(name);
    }

private:
    uint32_t iconOffColour;
};

class nTableInsert : public CStaticTextLabel {
public:
    using CStaticTextLabel::CStaticTextLabel;
    bool isTypeOf(std::string_view name) const override
    {
        return name == "nTableInsert" || CStaticTextLabel::isTypeOf(name);
    }
};

// A text cell: a label whose text any thread may replace and whose colour
// follows the row's selection.
class nCellLabel : public VaneTextLabel {
public:
    using VaneTextLabel::VaneTextLabel;
    void setColour(uint32_t c)
    {
        colour = c;
        setDirty(true);
    }
};
