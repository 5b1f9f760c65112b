#pragma once
// A numeric read-out in the pixel font, white and centred, drawn on the
// OpenGL context only. Its owner writes the text; while the left button is
// held on it, the value is not replaced.

#include "Libraries/UI/Bitmaps/BitmapStripFont.h"
#include "Platform/kit/CControl.h"

#include <memory>
#include <string>

class CDIB;

class CMeterText : public CControl {
public:
    static constexpr size_t kMaxText = 19;

    // fontStrip: owned (shared with the contexts it is drawn on, which may
    // bake the font from it again later); may be null or without pixels.
    CMeterText(const CRect& rect, int32_t tag, CDIB* fontStrip);
    ~CMeterText() override;

    void draw(CDrawContext* context) override;
    void setValue(float v) override;
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, int32_t buttons) override;
    // A press whose release will not come: values are taken again.
    void forgetPress() override { buttonHeld = false; }
    bool isTypeOf(std::string_view name) const override { return name == "CMeterText" || CControl::isTypeOf(name); }

    // Keeps at most kMaxText characters.
    void setText(const char* text);
    const std::string& getText() const { return text; }
    // Where the text starts (view coordinates of the parent).
    CPoint textOrigin() const;

private:
    std::shared_ptr<CDIB> fontStrip;
    BitmapStripFont font;
    std::string text;
    bool buttonHeld = false;
};
