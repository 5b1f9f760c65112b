#pragma once
// The framework's editor base as far as a host view needs it: its rectangle,
// opening on a host window, the link to the host view
// (frameCallbackDelegate) and the zoom. The drawing side (frame, layouts,
// controls) builds on this.

#include "Libraries/UI/iVSTFrameCallbackInterface.h"
#include "Platform/vst2/AEffEditor.h"

class VGEditor : public AEffEditor, public iVSTFrameCallbackInterface {
public:
    explicit VGEditor(AudioEffect* effect, int width = 0, int height = 0);
    // Tells an installed host view (kind 2) before the editor goes.
    ~VGEditor() override;

    // The rectangle reported to hosts.
    bool getRect(ERect** rect) override;
    bool open(void* parentWindow) override;
    void close() override;

    // Stores whether the host window is a Cocoa view, then opens on it.
    virtual bool openWithFrameFlag(void* window, bool cocoaFrame);
    // Zoom of the editor's frame; the base draws at 1.0 and ignores changes.
    virtual void setZoom(float factor);
    virtual float getZoom();

    // Without a frame there is no control to find: the tag stays.
    void findParameterAt(int x, int y, int& tag) override;
    // Passed to the host view when one is linked; 0 otherwise.
    int frameSizeChanged(int kind, int arg = 0) override;

    iVSTFrameCallbackInterface* frameCallbackDelegate = nullptr;
    bool cocoaFrame = false;

protected:
    ERect rect{};
    ERect reportedRect{};
};
