#pragma once
// Where the OpenGL drawing layer plugs into the editor framework: while
// OpenGL is enabled, editors make their frame through the installed frame
// factory, and bitmap draws go first to the installed bitmap hook (the kit's
// drawing runs only when the hook answers false). The drawing layer installs
// and removes both; main thread only.

#include "Platform/kit/KitTypes.h"

class CDIB;
class CDrawContext;
class CFrame;
class VGEditor;

using OpenGLFrameFactory = CFrame* (*)(VGEditor* editor, const CRect& rect, void* window, bool cocoaFrame);
using BitmapDrawHook = bool (*)(CDIB* bitmap, CDrawContext* context, const CRect& dest, const CPoint& offset);

extern OpenGLFrameFactory openGLFrameFactory;
extern BitmapDrawHook bitmapDrawHook;

void setOpenGLEnabled(bool on);
bool isOpenGLEnabled();
