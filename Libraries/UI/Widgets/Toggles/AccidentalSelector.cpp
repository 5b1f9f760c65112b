/*
 * Draws five note-name cells side by side and flips one bit of the 5-bit value mask per click.
 * cellName reads the same mask, so drawing and clicking agree through the value alone.
 */
#include "Libraries/UI/Widgets/Toggles/AccidentalSelector.h"

#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Platform/kit/CControlListener.h"

#include <algorithm>

namespace {
constexpr const char* kFlats[5] = {"Db", "Eb", "Gb", "Ab", "Bb"};
constexpr const char* kSharps[5] = {"C#", "D#", "F#", "G#", "A#"};
}  // namespace

const char* AccidentalSelector::cellName(int cell) const
{
    // Bit cell of the value picks the flat name; for example, value 5 (binary 00101) shows flats
    // in cells 0 and 2 and sharps elsewhere.
    return (int(value) >> cell & 1) ? kFlats[cell] : kSharps[cell];
}

void AccidentalSelector::draw(CDrawContext* context)
{
    const CCoord cellWidth = size.width() / 5;
    for (int i = 0; i < 5; ++i) {
        CRect cell(size.left + cellWidth * i, size.top, size.left + cellWidth * (i + 1), size.bottom);
        drawTTString(context, cell, font, cellName(i), 1, true, float(mediumFontSize), 0, 0xff8bafc6,
                     cellCaches[i].get(), 0, kNoOutline);
    }
    setDirty(false);
}

CMouseEventResult AccidentalSelector::onMouseDown(CPoint& where, int32_t)
{
    // Guards the division by the width below.
    if (size.width() <= 0) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    // Maps x across the width to a cell; for example, width 100 and x 63 past the left gives 315 /
    // 100 = 3. A click on the right edge gives 5, clamped to 4.
    const int cell = std::clamp(int((where.x - size.left) * 5 / size.width()), 0, 4);
    value = float(int(value) ^ (1 << cell));
    if (listener) listener->valueChanged(this);
    setDirty();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}
