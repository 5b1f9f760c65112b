#pragma once
// The kit's modifier bits of an X11 key-and-button state.

#include "Platform/kit/KitTypes.h"

#include <X11/X.h>

#include <cstdint>

inline int32_t modifierButtons(unsigned state)
{
    int32_t buttons = 0;
    if (state & ShiftMask) buttons |= kShift;
    if (state & ControlMask) buttons |= kControl;
    if (state & Mod1Mask) buttons |= kAlt;
    if (state & Mod4Mask) buttons |= kApple;
    return buttons;
}
