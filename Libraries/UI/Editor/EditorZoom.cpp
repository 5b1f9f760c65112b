#include "Libraries/UI/Editor/EditorZoom.h"

#include <algorithm>
#include <cmath>

void EditorZoom::setScreen(const CRect& s)
{
    if (int(s.right) > 0 && int(s.bottom) > 0) screen = s;
}

float EditorZoom::bound(float s) const
{
    if (!std::isfinite(s)) return 1.0f;
    float limit = kMaxScaleWithoutScreen;
    if (int(screen.right) > 0 && int(screen.bottom) > 0)
        limit = std::min(float(int(screen.right) - 100) / baseWidth, float(int(screen.bottom) - 100) / baseHeight);
    return std::max(std::min(s, limit), 1.0f);
}

void EditorZoom::setUserZoom(float zoom)
{
    if (!std::isfinite(zoom)) zoom = 1.0f;
    userZoom = bound(zoom * contentScale) / contentScale;
}

void EditorZoom::setContentScale(float s)
{
    // A host's scale outside 1..the bound is of no use: 1 is the editor's
    // smallest size.
    contentScale = std::isfinite(s) && s > 0 ? bound(s) : 1.0f;
    setUserZoom(userZoom);
}

// The window takes whole pixels, and its zoom is the one that width gives,
// computed as a stored width is restored: a window dragged to a width and
// one reopened at it draw alike.
void EditorZoom::followPointer(float windowX)
{
    restoreStoredWidth(std::round(double(windowX)) / double(contentScale));
    // The pointer's zoom stays within the screen it is on.
    setUserZoom(userZoom);
}

void EditorZoom::restoreStoredWidth(double width)
{
    // Kept as stored, within what any screen may take: the screen in use
    // bounds it where it is used, so a state read while the editor is
    // closed keeps its size for the screen the editor opens on.
    const double zoom = width / double(baseWidth);
    userZoom = std::isfinite(zoom) ? float(std::clamp(zoom, 1.0, double(kMaxScaleWithoutScreen))) : 1.0f;
}

int EditorZoom::storedWidth() const { return int(std::lround(baseWidth * userZoom)); }
