#pragma once
// Static texts drawn with the TrueType drawer, each kept as a cached text
// bitmap.
// - CStaticTextLabel: one line in the view, moved down by yOffset.
// - CTitleLabel: a text in which one word is drawn in a second colour.
// - nSectionLabel: a section heading on a filled background; a click with
//   the left button selects its section (tags above 0 only).
// - VaneTextLabel: a label whose text any thread may replace; the drawing
//   takes the new text over.
// - nTextDisplay: fixed lines 25 pixels apart, cut at each backslash; it
//   takes no mouse input.
// Text colours are 0xAARRGGBB; alignment 0 left, 1 centre, 2 right.

#include <string>

#include "Libraries/TrueType/StbTrueType.h"
#include "Libraries/UI/Widgets/Base/HandedText.h"
#include "Libraries/UI/Widgets/Base/TextLabelSlot.h"
#include "Platform/kit/CControl.h"

class CStaticTextLabel : public CControl {
public:
    CStaticTextLabel(const CRect& rect, const char* text, const stbtt_fontinfo* font, int alignment, int fontSize,
                     float letterSpacing, float yOffset, uint32_t colour);

    void draw(CDrawContext* context) override;
    const std::string& getText() const { return text; }
    int getFontSize() const { return fontSize; }
    uint32_t getColour() const { return colour; }
    void setColour(uint32_t textColour) { colour = textColour; }
    CDIB* getTextBitmap() const { return textBitmap.held(); }
    bool isTypeOf(std::string_view name) const override
    {
        return name == "CStaticTextLabel" || CControl::isTypeOf(name);
    }

protected:
    const stbtt_fontinfo* font;
    TextLabelSlot textBitmap;
    int alignment;
    int fontSize;
    uint32_t colour;
    float letterSpacing;
    float yOffset;
    std::string text;
};

class CTitleLabel : public CStaticTextLabel {
public:
    CTitleLabel(const CRect& rect, const char* text, const char* highlight, const stbtt_fontinfo* font, int fontSize,
                uint32_t colour, uint32_t highlightColour);

    void draw(CDrawContext* context) override;
    CDIB* getPieceBitmap(int piece) const { return pieces[piece].held(); }

private:
    TextLabelSlot pieces[3];  // before, the word, after
    std::string highlight;
    uint32_t highlightColour;
};

class nSectionLabel : public CStaticTextLabel {
public:
    // backgroundColour as 0xRRGGBB; selected and normal text colours.
    nSectionLabel(const CRect& rect, CControlListener* listener, int32_t tag, int sectionIndex, const char* text,
                  const stbtt_fontinfo* font, uint32_t backgroundColour, uint32_t selectedColour,
                  uint32_t normalColour);

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    bool isSelected() const { return tag > 0 && value == float(sectionIndex); }

private:
    CColor backgroundColour;
    int sectionIndex;
    uint32_t selectedColour;
    uint32_t normalColour;
};

class VaneTextLabel : public CStaticTextLabel {
public:
    using CStaticTextLabel::CStaticTextLabel;

    // Any thread: the label is dirty until the next drawing shows text, so
    // the frame's next idle repaints it.
    void setText(const char* text);
    bool isDirty() const override { return CStaticTextLabel::isDirty() || pendingText.waiting(); }
    void draw(CDrawContext* context) override;

private:
    HandedText pendingText;
};

class nTextDisplay : public CControl {
public:
    static constexpr CCoord kLineHeight = 25;

    nTextDisplay(const CRect& rect, int32_t tag, const char* text, const stbtt_fontinfo* font, int alignment,
                 float fontSize, bool centreVertically, uint32_t colour);

    void setText(const char* text);
    void setFontSize(float size);
    void setAlignment(int alignment, bool centreVertically);
    void setColour(uint32_t colour);
    const std::string& getText() const { return text; }
    void draw(CDrawContext* context) override;
    bool isTypeOf(std::string_view name) const override { return name == "nTextDisplay" || CControl::isTypeOf(name); }

private:
    void repaint();

    const stbtt_fontinfo* font;
    float fontSize;
    int alignment;
    bool centreVertically;
    uint32_t colour;
    std::string text;
};
