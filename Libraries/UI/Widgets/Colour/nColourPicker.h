#pragma once
// Three controls that edit one colour together:
// - nColourPicker: a hue/saturation field, a brightness strip and a swatch,
//   painted in software. Dragging in the field or the strip changes the
//   colour and reports value 0; a click on the swatch reports value -1.
// - nColourPickerText: the colour as "#RRGGBB"; a click opens typing, and
//   Return applies the typed colour (see parseColourText).
// - nPickerCloser: an invisible click catcher that tells its listener.
// Colours are packed with red in the low byte.

#include "Libraries/UI/Widgets/Text/CTTText.h"
#include "Platform/kit/CControl.h"

#include <memory>
#include <string>

class CDIB;

class nColourPicker : public CControl {
public:
    nColourPicker(const CRect& rect, CControlListener* listener, int32_t tag, const stbtt_fontinfo* font);
    ~nColourPicker() override;

    uint32_t getColour() const { return colour; }
    // A new colour is painted at the next draw.
    void setColour(uint32_t packed);
    // The picture as last painted (none before the first draw).
    const CDIB* picture() const { return bitmap.get(); }

    void draw(CDrawContext* context) override;
    // A sunken edge painted into the picture: black along rect's top, white
    // along its bottom, and down each side points whose grey rises from
    // black to white. The picker's own painting does not use it.
    void drawBevel(const CRect& rect);
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, int32_t buttons) override;
    bool isTypeOf(std::string_view name) const override { return name == "nColourPicker" || CControl::isTypeOf(name); }

private:
    void paint();

    std::unique_ptr<CDIB> bitmap;
    uint32_t colour = 0xffffff;
    int64_t drawnColour = -1;
    const stbtt_fontinfo* font;
};

// "#RRGGBB" of a packed colour (red in the low byte).
std::string colourText(uint32_t packed);
// The packed colour of a typed "#RRGGBB": after any leading '#', the text
// is read as a hex number the way "%x" reads it ("12zz" is 0x12, text with
// no digit is 0, so black), then red and blue change places.
uint32_t parseColourText(const std::string& text);

class nColourPickerText : public CTTText {
public:
    nColourPickerText(const CRect& rect, CControlListener* listener, int32_t tag, const stbtt_fontinfo* font);

    // v is the packed colour as a float.
    void setValue(float v) override;
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    bool onWheel(const CPoint&, float, int32_t) override { return true; }
    using CTTText::onWheel;
    bool isTypeOf(std::string_view name) const override
    {
        return name == "nColourPickerText" || CTTText::isTypeOf(name);
    }

protected:
    std::string entryText() override { return getText(); }
    // The typed colour becomes the value and is reported, within the
    // entry's gesture.
    void applyTypedText(const std::string& typed) override;
    // A confirmed entry is reported even when the colour text was left as
    // offered.
    bool commitsUnchangedText() const override { return true; }
};

class nPickerCloser : public CControl {
public:
    nPickerCloser(CControlListener* listener, int32_t tag) : CControl(CRect(), listener, tag) {}
    void draw(CDrawContext*) override { setDirty(false); }
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    bool isTypeOf(std::string_view name) const override { return name == "nPickerCloser" || CControl::isTypeOf(name); }
};
