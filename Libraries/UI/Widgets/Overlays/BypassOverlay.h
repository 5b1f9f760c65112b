#pragma once
// The bypass overlay: a mid-grey veil over the editor with a centred word
// ("BYPASSED") while its value is not 0. It takes no clicks, so the controls
// beneath stay usable; the editor places it below the top strip.

#include "Libraries/UI/Widgets/Base/TextLabelSlot.h"
#include "Libraries/UI/Widgets/Pages/LayoutControls.h"

#include <string>

struct stbtt_fontinfo;

class nBypassOverlay : public nDarken {
public:
    // colour as a kit colour word (red in the low byte).
    nBypassOverlay(const CRect& rect, int32_t tag, const stbtt_fontinfo* font, uint32_t colour, const char* text);

    void draw(CDrawContext* context) override;
    bool isTypeOf(std::string_view name) const override
    {
        return name == "nBypassOverlay" || nDarken::isTypeOf(name);
    }
    const std::string& getText() const { return text; }

private:
    const stbtt_fontinfo* font;
    uint32_t textColour;  // 0xAARRGGBB
    std::string text;
    bool showText = true;
    TextLabelSlot label;
};
