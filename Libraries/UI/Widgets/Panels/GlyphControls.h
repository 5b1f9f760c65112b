#pragma once
// Small glyph controls and the logos.
// - nSCListenSelector: one of three glyphs by its value 0..2; a left click
//   steps up, a right or Control click down, wrapping, in one edit gesture.
// - SCListenButton: a text-value button showing one glyph, coloured by its
//   state.
// - nLogo: the product logo (a page selector); the high-density picture on
//   a display that scales, or when the normal one is missing.
// - nTTLogo: the logo drawn from two font glyphs on a two-colour ground.

#include "Libraries/UI/Widgets/Base/TextLabelSlot.h"
#include "Libraries/UI/Widgets/Buttons/TextValueButtons.h"
#include "Libraries/UI/Widgets/Pages/LayoutControls.h"

#include <memory>

class CDIB;

class nSCListenSelector : public CControl {
public:
    nSCListenSelector(const CRect& rect, CControlListener* listener, int32_t tag, const stbtt_fontinfo* font);
    // The glyph shown for the value.
    static const char* glyphFor(float value);

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    bool isTypeOf(std::string_view name) const override
    {
        return name == "nSCListenSelector" || CControl::isTypeOf(name);
    }

private:
    const stbtt_fontinfo* font;
    TextLabelSlot label;
};

class SCListenButton : public CTextValueButton {
public:
    SCListenButton(const CRect& rect, CControlListener* listener, int32_t tag, const stbtt_fontinfo* font);
    // 0xAARRGGBB: disabled, MIDI learn, linked, then off or on.
    uint32_t stateColour() const;
    void draw(CDrawContext* context) override;
};

class nLogo : public nPageSelect {
public:
    nLogo(const CRect& rect, CControlListener* listener, int32_t tag, int pageNumber, std::unique_ptr<CDIB> normal,
          std::unique_ptr<CDIB> highDensity);
    ~nLogo() override;
    // The picture drawn on a context of that backing scale.
    const CDIB* pictureFor(float backingScale) const;
    void draw(CDrawContext* context) override;
    bool isTypeOf(std::string_view name) const override { return name == "nLogo" || nPageSelect::isTypeOf(name); }

private:
    std::unique_ptr<CDIB> normal;
    std::unique_ptr<CDIB> highDensity;
};

class nTTLogo : public nPageSelect {
public:
    nTTLogo(const CRect& rect, CControlListener* listener, int32_t tag, int pageNumber, const stbtt_fontinfo* font)
        : nPageSelect(rect, listener, tag, pageNumber), font(font)
    {}
    void draw(CDrawContext* context) override;

private:
    const stbtt_fontinfo* font;
    TextLabelSlot marks[2];
};
