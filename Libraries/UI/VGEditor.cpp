/*
 * Keeps two rectangles: rect, the editor's own size, and reportedRect, the one getRect hands out,
 * which close resets to rect. Frame-size calls go on to the linked host view when there is one.
 */
#include "Libraries/UI/VGEditor.h"

VGEditor::VGEditor(AudioEffect* effect, int width, int height) : AEffEditor(effect)
{
    rect = {0, 0, int16_t(height), int16_t(width)};
    reportedRect = rect;
}

VGEditor::~VGEditor()
{
    if (frameCallbackDelegate) frameCallbackDelegate->frameSizeChanged(2);
}

bool VGEditor::getRect(ERect** out)
{
    *out = &reportedRect;
    return true;
}

bool VGEditor::open(void* parentWindow) { return AEffEditor::open(parentWindow); }

void VGEditor::close()
{
    AEffEditor::close();
    reportedRect = rect;
}

bool VGEditor::openWithFrameFlag(void* window, bool cocoa)
{
    cocoaFrame = cocoa;
    return open(window);
}

void VGEditor::setZoom(float) {}
float VGEditor::getZoom() { return 1.0f; }

void VGEditor::findParameterAt(int, int, int&) {}

int VGEditor::frameSizeChanged(int kind, int arg)
{
    return frameCallbackDelegate ? frameCallbackDelegate->frameSizeChanged(kind, arg) : 0;
}
