#pragma once
// Style bits of the stock controls, as layouts give them in "style".

#include <cstdint>

enum CControlStyle : int32_t {
    kHorizontal = 1 << 0,
    kVertical = 1 << 1,
    kShadowText = 1 << 2,
    k3DIn = 1 << 3,
    k3DOut = 1 << 4,
    kPopupStyle = 1 << 5,
    kCheckStyle = 1 << 6,
    kNoTextStyle = 1 << 11,
    kNoDrawStyle = 1 << 12,
    kNoFrame = 1 << 14,
    // Where a slider's minimum lies.
    kLeft = 1 << 15,
    kRight = 1 << 16,
    kTop = 1 << 17,
    kBottom = 1 << 18,
};
