/*
 * Switches editors between OpenGL and default drawing by setting or clearing two global hooks
 * together: the frame factory that builds OpenGL frames with the Montserrat-Bold font, and the
 * bitmap hook that draws pixel bitmaps through GL.
 */
#include "Platform/gl/EditorDrawing.h"

#include "Libraries/UI/EditorCaches.h"
#include "Libraries/UI/EditorOpenGL.h"
#include "Libraries/UI/VGEditor.h"
#include "Platform/gl/CGLContext.h"
#include "Platform/gl/OpenGLFrame.h"

namespace {

CFrame* makeOpenGLFrame(VGEditor* editor, const CRect& rect, void* window, bool)
{
    return createOpenGLFrame(editor, editor, rect, window, getTTFont("Montserrat-Bold"));
}

}  // namespace

bool drawBitmapThroughGL(CDIB* bitmap, CDrawContext* context, const CRect& dest, const CPoint& offset)
{
    auto* gl = dynamic_cast<CGLContext*>(context);
    if (gl) drawBitmapWithGL(gl, bitmap, dest, offset, 255, 1, 1);
    // Returns false for any context that is not a CGLContext, meaning the bitmap was not drawn.
    return gl != nullptr;
}

void useOpenGLForEditors(bool on)
{
    openGLFrameFactory = on ? makeOpenGLFrame : nullptr;
    bitmapDrawHook = on ? drawBitmapThroughGL : nullptr;
    setOpenGLEnabled(on);
}
