#pragma once
// The scale list's header fields that choose the active and the morph scale
// ("3 : Just major"): a text field like any other (drag, wheel, typed
// number, MIDI learn), whose text is shortened with an ellipsis to its own
// width, so that a long name never runs into the field beside it. A
// shortened name shows whole in the hover help.

#include "Libraries/UI/Widgets/Text/CTTText.h"
#include "Libraries/UI/Widgets/Base/WidgetMixins.h"

#include <atomic>

class WidgetRegistry;

namespace rareri {

class ScaleSelectorText : public CTTText, public nCanMouseoverTooltip {
public:
    using CTTText::CTTText;

    void draw(CDrawContext* context) override;
    // The text as drawn: the number, then as much of the name as fits.
    std::string fittedText(bool* shortened = nullptr) const;
    bool wantsMouseoverTooltip() override { return truncated.load(); }
    long getMouseoverTooltipTag() override { return getTag(); }
    bool isTypeOf(std::string_view name) const override
    {
        return name == "ScaleSelectorText" || CTTText::isTypeOf(name);
    }

private:
    std::atomic<bool> truncated{false};
};

// The layout name "ScaleSelectorText" (the CTTText attributes).
void registerScaleSelectorText(WidgetRegistry& registry);

}  // namespace rareri
