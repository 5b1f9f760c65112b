#pragma once
// One tab of a tab strip: a rounded tab that is open at the top when
// selected (value not 0), its caption at the left and a glyph at the right
// ("X" on the selected tab, an arrow on the others). side 0 or 1 tells
// which of its upper corners joins the strip's line. A click toggles it.
// The two tab bitmaps are made at the first drawing, at the context's
// resolution.

#include "Libraries/TrueType/StbTrueType.h"
#include "Libraries/UI/Widgets/Base/TextLabelSlot.h"
#include "Platform/kit/CControl.h"

#include <memory>
#include <string>

class selectorTab : public CControl {
public:
    selectorTab(const CRect& rect, CControlListener* listener, int32_t tag, int side, const char* text,
                const stbtt_fontinfo* font);
    ~selectorTab() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    void setValue(float v) override { value = v; }
    bool isTypeOf(std::string_view name) const override { return name == "selectorTab" || CControl::isTypeOf(name); }
    // The glyph at the right: "X" when selected, an arrow otherwise.
    const char* glyph() const;
    CDIB* getOnBitmap() const { return onBitmap.get(); }
    CDIB* getOffBitmap() const { return offBitmap.get(); }

private:
    void makeBitmaps(CDrawContext* context);

    std::unique_ptr<CDIB> onBitmap, offBitmap;
    TextLabelSlot textCache, glyphCache;
    int side;
    std::string text;
    const stbtt_fontinfo* font;
};
