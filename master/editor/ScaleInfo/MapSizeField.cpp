#include "master/editor/ScaleInfo/MapSizeField.h"

#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "master/editor/ScaleInfo/InfoEdits.h"

#include <cmath>

namespace rareri {

int neighbourSnappedMapSize(int size, bool up, int largest)
{
    // The snap turns every size up to the next dozen into one listed size:
    // walking the sizes finds each listed one.
    int next = size;
    for (int a = 1; a <= largest + 12; ++a) {
        const int snapped = snappedMapSize(a);
        if (snapped < 1 || snapped > largest) continue;
        if (up && snapped > size && (next == size || snapped < next)) next = snapped;
        if (!up && snapped < size && (next == size || snapped > next)) next = snapped;
    }
    return next;
}

bool MapSizeField::onWheel(const CPoint& where, float distance, int32_t buttons)
{
    if ((buttons & fineModifier) || (buttons & kRButton) || disabled || !size.pointInside(where))
        return nSnappedTTText::onWheel(where, distance, buttons);
    // A turn back drops what was left of the other way.
    if ((notches > 0) != (distance > 0)) notches = 0;
    notches += distance;
    const int whole = int(notches);
    notches -= float(whole);
    int target = int(std::lround(value));
    for (int n = 0; n < std::abs(whole); ++n) target = neighbourSnappedMapSize(target, whole > 0, int(vmax));
    if (float(target) == value) return true;
    value = float(target);
    syncUnsnappedValue();
    beginWheelEdit();
    notifyListener();
    endWheelEdit();
    return true;
}

}  // namespace rareri
