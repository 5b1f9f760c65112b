/*
 * Installs OpenGL hooks in the editor framework: a factory that makes OpenGL frames, and a bitmap
 * hook that draws through an OpenGL context when there is one.
 */
#include "client/editor/OpenGLEditors.h"

#include "Libraries/UI/EditorCaches.h"
#include "Libraries/UI/EditorOpenGL.h"
#include "Libraries/UI/VGEditor.h"
#include "Platform/gl/CGLContext.h"
#include "Platform/gl/OpenGLFrame.h"

namespace midiclient {

namespace {

// The trailing bool is ignored.
CFrame* makeOpenGLFrame(VGEditor* editor, const CRect& rect, void* window, bool)
{
    // Without a usable surface this is a plain frame.
    return createOpenGLFrame(editor, editor, rect, window, getTTFont("Montserrat-Bold"));
}

bool drawBitmapAsTexture(CDIB* bitmap, CDrawContext* context, const CRect& dest, const CPoint& offset)
{
    // Returns whether the bitmap was drawn, which is false for any context that is not an OpenGL
    // one.
    auto* gl = dynamic_cast<CGLContext*>(context);
    if (gl) drawBitmapWithGL(gl, bitmap, dest, offset, 255, 1, 1);
    return gl != nullptr;
}

}  // namespace

void useOpenGLEditors()
{
    openGLFrameFactory = makeOpenGLFrame;
    bitmapDrawHook = drawBitmapAsTexture;
    setOpenGLEnabled(true);
}

}  // namespace midiclient
