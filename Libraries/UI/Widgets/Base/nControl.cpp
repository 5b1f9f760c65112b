/*
 * Builds the kit control without a bitmap; the given background goes to the canvas instead.
 */
#include "Libraries/UI/Widgets/Base/nControl.h"

nControl::nControl(const CRect& rect, CControlListener* listener, int32_t tag, CBitmap* background)
    : CControl(rect, listener, tag, nullptr), pixels(rect, background)
{}
