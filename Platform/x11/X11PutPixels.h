#pragma once
// Puts pixels drawn elsewhere (offscreen) on an X11 window: the frame's
// window where no OpenGL surface could be made in it.

#include <cstdint>

struct _XDisplay;

// width x height pixels, rows top first, 4 bytes each (red, green, blue;
// the fourth is ignored: the frame is opaque), at (x, y) of the window.
// False where the window's visual is not a true-colour one or the image
// cannot be made.
bool putPixels(_XDisplay* display, unsigned long window, int x, int y, int width, int height, const uint8_t* rgba);
