#pragma once
// Five cells that choose sharp or flat names for the black keys: bit i of
// the value (a 5-bit mask) set shows cell i's flat name. A click flips the
// cell under it.

#include "Libraries/TrueType/StbTrueType.h"
#include "Libraries/UI/Widgets/Base/TextLabelSlot.h"
#include "Platform/kit/CControl.h"

class AccidentalSelector : public CControl {
public:
    AccidentalSelector(const CRect& rect, CControlListener* listener, int32_t tag, const stbtt_fontinfo* font)
        : CControl(rect, listener, tag), font(font)
    {
        setMax(31);
    }

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    bool isTypeOf(std::string_view name) const override
    {
        return name == "AccidentalSelector" || CControl::isTypeOf(name);
    }
    // The name cell i shows now.
    const char* cellName(int cell) const;

private:
    const stbtt_fontinfo* font;
    TextLabelSlot cellCaches[5];
};
