#pragma once
// The frame over a box's edge (the scale information, the macro list and
// settings, the keyboard, the scale creator, the tuning table's frame and the
// MIDI drop frame): dark while the box rests, light while something it takes
// is dragged over it; drawn over the box's contents and never in the way of
// the pointer. The MIDI drop frame has a stroke of its own and shows only the
// light frame.

#include "Platform/kit/CView.h"

namespace rareri {

// The box a highlight tag lights; -1 for any other tag.
int boxOfHighlightTag(int tag);

class BoxHighlight : public CView {
public:
    // A rounded frame's colours, kit words (red in the low byte): red 139,
    // green 175, blue 198 lit; red 22, green 46, blue 64 at rest.
    static constexpr uint32_t kLitColour = 0xffc6af8b;
    static constexpr uint32_t kRestingColour = 0xff402e16;

    // resting: the frame shows while not lit too.
    explicit BoxHighlight(bool resting);
    // Lit or not; the frame follows its box's size.
    void setLit(bool on);
    bool isLit() const { return lit; }
    // Takes its box's size (the page layout resizes the boxes).
    void fitBox();

    void draw(CDrawContext* context) override;
    bool hitTest(const CPoint&, int32_t) override { return false; }
    bool isTypeOf(std::string_view name) const override { return name == "BoxHighlight" || CView::isTypeOf(name); }

private:
    bool resting;
    bool lit = false;
};

// The highlight of the box with the tag below root, added the first time.
BoxHighlight* boxHighlight(CView* root, int boxTag);
// Gives every box below root that has a resting frame its frame, at the
// box's size; after each layout of the boxes.
void showRestingFrames(CView* root);

}  // namespace rareri
