#pragma once
// A control that shows its value as text (through a conversion function),
// over its background bitmap or colour, with an optional frame; and
// CTextLabel, which shows a fixed text instead.

#include "Platform/kit/CControl.h"

#include <string>

class CParamDisplay : public CControl {
public:
    using StringConvert = void (*)(float value, char* text, void* userData);

    CParamDisplay(const CRect& size, CBitmap* background = nullptr, int32_t style = 0);

    void setStyle(int32_t s) { style = s; }
    int32_t getStyle() const { return style; }
    void setHoriAlign(CHoriTxtAlign align) { horiAlign = align; }
    void setFontColor(CColor c) { fontColor = c; }
    CColor getFontColor() const { return fontColor; }
    void setBackColor(CColor c) { backColor = c; }
    CColor getBackColor() const { return backColor; }
    void setFrameColor(CColor c) { frameColor = c; }
    // Text of a value; the default prints two decimals. The text buffer
    // holds 256 bytes.
    void setStringConvert(StringConvert convert, void* userData = nullptr);
    std::string valueText(float value) const;

    void draw(CDrawContext* context) override;
    bool isTypeOf(std::string_view name) const override { return name == "CParamDisplay" || CControl::isTypeOf(name); }

protected:
    // Background and frame, then text in the rectangle.
    void drawText(CDrawContext* context, const std::string& text);

    int32_t style;
    CHoriTxtAlign horiAlign = kCenterText;
    CColor fontColor = kWhiteCColor;
    CColor backColor = kBlackCColor;
    CColor frameColor = kBlackCColor;
    StringConvert convert = nullptr;
    void* convertData = nullptr;
};

class CTextLabel : public CParamDisplay {
public:
    CTextLabel(const CRect& size, const char* text = nullptr, CBitmap* background = nullptr, int32_t style = 0);

    virtual void setText(const char* text);
    const std::string& getText() const { return text; }
    void draw(CDrawContext* context) override;
    bool isTypeOf(std::string_view name) const override
    {
        return name == "CTextLabel" || CParamDisplay::isTypeOf(name);
    }

protected:
    std::string text;
};
