#include "Libraries/GLDraw/EditorDrawing.h"

#include "Libraries/GLDraw/OpenGLFrame.h"
#include "Libraries/UI/Editor/EditorCaches.h"
#include "Libraries/UI/Editor/VGEditor.h"

namespace {

CFrame* makeOpenGLFrame(VGEditor* editor, const CRect& rect, void* window)
{
    return createOpenGLFrame(editor, editor, rect, window, getTTFont("Montserrat-Bold"));
}

CFrame* makeMultisampleOpenGLFrame(VGEditor* editor, const CRect& rect, void* window)
{
    return createOpenGLFrame(editor, editor, rect, window, getTTFont("Montserrat-Bold"), 4);
}

}  // namespace

void setOpenGLFrameFactory(VGEditor& editor, bool on) { editor.setFrameFactory(on ? makeOpenGLFrame : nullptr); }

void setMultisampleOpenGLFrameFactory(VGEditor& editor, bool on)
{
    editor.setFrameFactory(on ? makeMultisampleOpenGLFrame : nullptr);
}
