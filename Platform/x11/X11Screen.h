#pragma once
// Screen queries on X11: the monitors that the RandR extension reports (the
// whole screen when it reports none or is missing), and the monitor that
// shows a point. Rectangles and points are in root-window pixels.

#include "Platform/kit/KitTypes.h"

#include <vector>

struct _XDisplay;

std::vector<CRect> x11Monitors(_XDisplay* display);
// The smallest monitor that contains (x, y); the primary (else the first)
// when none does.
CRect x11MonitorAt(_XDisplay* display, int x, int y);
