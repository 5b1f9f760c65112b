#pragma once
// The frame a box shows while something it takes is dragged over it (the
// scale information, the macro list and settings, the keyboard, the scale
// creator, the tuning table's frame and the MIDI drop frame): a light frame
// over the box's edge, drawn over its contents and never in the way of the
// pointer.

#include "Platform/kit/CView.h"

namespace rareri {

// The box a highlight tag lights; -1 for any other tag.
int boxOfHighlightTag(int tag);

class BoxHighlight : public CView {
public:
    static constexpr uint32_t kLitColour = 0xffc6af8b;

    BoxHighlight();
    // Lit or not; the frame follows its box's size.
    void setLit(bool on);
    bool isLit() const { return lit; }

    void draw(CDrawContext* context) override;
    bool hitTest(const CPoint&, int32_t) override { return false; }
    bool isTypeOf(std::string_view name) const override { return name == "BoxHighlight" || CView::isTypeOf(name); }

private:
    bool lit = false;
};

// The highlight of the box with the tag below root, added the first time.
BoxHighlight* boxHighlight(CView* root, int boxTag);

}  // namespace rareri
