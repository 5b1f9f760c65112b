#include "Libraries/GLDraw/EditorDrawing.h"

#include "Libraries/GLDraw/OpenGLFrame.h"
#include "Libraries/UI/Editor/EditorCaches.h"
#include "Libraries/UI/Editor/VGEditor.h"

namespace {

// The frame's own text (text entry, the kit's plain strings) is Open Sans.

CFrame* makeOpenGLFrame(VGEditor* editor, const CRect& rect, void* window)
{
    return createOpenGLFrame(editor, editor, rect, window, getTTFont("OpenSans-Regular"));
}

}  // namespace

void setOpenGLFrameFactory(VGEditor& editor, bool on) { editor.setFrameFactory(on ? makeOpenGLFrame : nullptr); }

