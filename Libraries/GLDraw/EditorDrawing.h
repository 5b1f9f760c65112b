#pragma once
// Makes the editors draw with OpenGL, as they do in a real window: frames come
// from createOpenGLFrame (the kit's own frame where no OpenGL context can be
// made) with the editors' Montserrat Bold for kit text, and pixel bitmaps
// draw as textures on an OpenGL context. Main thread only.

#include "Platform/kit/KitTypes.h"

class CDIB;
class CDrawContext;

void useOpenGLForEditors(bool on);

// The bitmap hook: a pixel bitmap on an OpenGL context becomes one textured
// quad; false (the kit draws it) on any other context.
bool drawBitmapThroughGL(CDIB* bitmap, CDrawContext* context, const CRect& dest, const CPoint& offset);
