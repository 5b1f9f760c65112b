#pragma once
// A text that mutes a partner value field: a click toggles the value and
// disables the partner while the value is not 0. Hovering an unmuted
// button shows "MUTE". A click sets the partner's state at once; every
// drawing sets it again from the value, so a value set from outside reaches
// the partner at the next drawing.

#include "Libraries/UI/Widgets/Labels/StaticTextLabels.h"

class CTTText;

class MuteButton : public CStaticTextLabel {
public:
    MuteButton(const CRect& rect, CControlListener* listener, int32_t tag, const char* text,
               const stbtt_fontinfo* font, CTTText* partner, int alignment, int fontSize);

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseEntered(CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseExited(CPoint& where, int32_t buttons) override;
    bool isTypeOf(std::string_view name) const override { return name == "MuteButton" || CStaticTextLabel::isTypeOf(name); }

    // What the button shows now, and in which colour (0xAARRGGBB).
    const char* shownText() const;
    uint32_t shownColour() const;

private:
    void applyPartnerState();

    CTTText* partner;
    bool hovered = false;
};
