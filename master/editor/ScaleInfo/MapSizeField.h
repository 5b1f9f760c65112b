#pragma once
// The scale information's MAP SIZE: a snapped field whose plain drag moves
// through the snapped map sizes (reported under its snap tag). A plain wheel
// notch moves to the next snapped size in its direction, reported under the
// field's own tag; with the fine modifier or the right button a notch moves
// by one size, as the snapped field's wheel does.

#include "Libraries/UI/Widgets/Text/TextFieldVariants.h"

namespace rareri {

class MapSizeField : public nSnappedTTText {
public:
    using nSnappedTTText::nSnappedTTText;

    bool onWheel(const CPoint& where, float distance, int32_t buttons) override;
    using nSnappedTTText::onWheel;

private:
    // Parts of a notch (a smooth-scrolling device) not yet moved by.
    float notches = 0;
};

// The snapped map size next to `size` upwards (up) or downwards, at most
// `largest`; `size` itself when there is none that way.
int neighbourSnappedMapSize(int size, bool up, int largest);

}  // namespace rareri
