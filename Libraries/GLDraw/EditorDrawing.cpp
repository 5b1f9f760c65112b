#include "Libraries/GLDraw/EditorDrawing.h"

#include "Libraries/UI/Editor/EditorCaches.h"
#include "Libraries/UI/Editor/EditorOpenGL.h"
#include "Libraries/UI/Editor/VGEditor.h"
#include "Libraries/GLDraw/CGLContext.h"
#include "Libraries/GLDraw/OpenGLFrame.h"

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
    return gl != nullptr;
}

void useOpenGLForEditors(bool on)
{
    openGLFrameFactory = on ? makeOpenGLFrame : nullptr;
    bitmapDrawHook = on ? drawBitmapThroughGL : nullptr;
    setOpenGLEnabled(on);
}
