/*
 * Implements the pointer side of nControlMouse through the shared pointer service. The saved place
 * lives in savedX and savedY, which offsetSavedPosition can shift before it is restored.
 */
#include "Libraries/UI/Widgets/Base/WidgetMixins.h"

#include "Libraries/UI/Editor/PointerService.h"

void nControlMouse::setPointerVisible(bool show, bool restorePosition)
{
    if (!enabled) return;
    // pointerHidden == show: the pointer is in the opposite state of the request.
    if (pointerHidden != show) return;
    if (restorePosition) {
        if (show)
            restorePointerPosition();
        else
            savePointerPosition();
    }
    showPointer(show);
    pointerHidden = !show;
}

void nControlMouse::savePointerPosition() { pointerService().getPosition(savedX, savedY); }

// The round trip through long drops the fractional part before warping.
void nControlMouse::restorePointerPosition() { pointerService().warpTo(double(long(savedX)), double(long(savedY))); }

void nControlMouse::offsetSavedPosition(float dx, float dy)
{
    savedX += dx;
    savedY += dy;
}

void nControlMouse::showPointer(bool show) { pointerService().showCursor(show); }
