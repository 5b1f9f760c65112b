/*
 * Routes CDIB drawing through a process-wide hook while this file's OpenGL flag is set, and falls
 * back to the kit's bitmap drawing otherwise.
 */
#include "Libraries/UI/Bitmaps/CDIB.h"
#include "Libraries/UI/Editor/EditorOpenGL.h"

BitmapDrawHook bitmapDrawHook = nullptr;

namespace {
bool openGLEnabled = false;
}

void setOpenGLEnabled(bool on) { openGLEnabled = on; }
bool isOpenGLEnabled() { return openGLEnabled; }

void CDIB::draw(CDrawContext* context, const CRect& dest, const CPoint& offset)
{
    if (openGLEnabled && bitmapDrawHook && bitmapDrawHook(this, context, dest, offset)) return;
    CBitmap::draw(context, dest, offset);
}
