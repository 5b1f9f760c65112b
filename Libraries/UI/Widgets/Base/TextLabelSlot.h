#pragma once
// A widget's hold on one cached text bitmap (see drawTTString): it gives
// the bitmap back to the shared cache when the widget goes. A copied widget
// starts with an empty slot of its own.

#include "Libraries/UI/Widgets/Text/TextLabels.h"

class TextLabelSlot {
public:
    TextLabelSlot() = default;
    TextLabelSlot(const TextLabelSlot&) {}
    TextLabelSlot& operator=(const TextLabelSlot&) = delete;
    ~TextLabelSlot() { releaseStaticTextLabel(&bitmap); }

    CDIB** get() { return &bitmap; }
    CDIB* held() const { return bitmap; }

private:
    CDIB* bitmap = nullptr;
};

// The outline colour widgets pass with outline width 0 (no outline drawn).
constexpr uint32_t kNoOutline = 0x202020;

// A text colour (0xAARRGGBB, opaque) from its components.
constexpr uint32_t textColour(unsigned red, unsigned green, unsigned blue)
{
    return 0xff000000u | red << 16 | green << 8 | blue;
}
