/*
 * Maps each of the kit's cursor types to a font cursor from the standard X cursor font; any type
 * without its own case gets the ordinary left pointer.
 */
#pragma once
// The X11 font cursor that shows each of the kit's cursors.

#include "Platform/kit/KitTypes.h"

#include <X11/cursorfont.h>

inline unsigned cursorShape(CCursorType type)
{
    switch (type) {
        case kCursorWait: return XC_watch;
        case kCursorHSize: return XC_sb_h_double_arrow;
        case kCursorVSize: return XC_sb_v_double_arrow;
        case kCursorSizeAll: return XC_fleur;
        // The diagonal resize cursors use corner shapes: bottom-left for NE-SW and bottom-right
        // for NW-SE.
        case kCursorNESWSize: return XC_bottom_left_corner;
        case kCursorNWSESize: return XC_bottom_right_corner;
        case kCursorCopy: return XC_plus;
        case kCursorNotAllowed: return XC_X_cursor;
        case kCursorHand: return XC_hand2;
        default: return XC_left_ptr;
    }
}
