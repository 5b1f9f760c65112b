#pragma once
// The framework's frame. A right click or Control-click on a control is
// first offered to the control's listener; a press on a tagged control is
// then offered to the host view (request 0 with the tag), which may take it; the wheel goes
// to the modal view or to the frame's child under the pointer; losing the
// focus is reported (request 3).

#include "Libraries/UI/Widgets/Base/CGViewContainer.h"
#include "Platform/kit/CFrame.h"

class iVSTFrameCallbackInterface;

class CGFrame : public CFrame, public iCGinterface {
public:
    CGFrame(const CRect& size, void* systemWindow, AEffGUIEditor* editor, iVSTFrameCallbackInterface* callback);

    const std::vector<CView*>& getChildList() const override { return children; }
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    bool onWheel(const CPoint& where, CMouseWheelAxis axis, float distance, int32_t buttons) override;
    using CFrame::onWheel;
    void onFocusLost() override;
    // In a real window the process's queued alerts show in the frame at
    // each idle step; elsewhere (tests) they stay queued.
    void setShowsQueuedAlerts(bool shows) { showsQueuedAlerts = shows; }
    void idle() override;
    // Whether the frame draws through OpenGL; only such a frame can scale
    // its drawing, so only it zooms.
    virtual bool drawsWithOpenGL() const { return false; }
    // Window pixels per layout pixel (the editor's zoom); the kit's frame
    // draws at 1.
    virtual void setZoom(float) {}
    // Called by the editor's idle on the UI thread: a frame whose clock
    // rests while nothing changes runs its tick here instead, and wakes the
    // clock when something is to be drawn. A frame without a clock does
    // nothing.
    virtual void idleWhileClockRests() {}

protected:
    iVSTFrameCallbackInterface* frameCallback() const { return callback; }

private:
    iVSTFrameCallbackInterface* callback;
    bool showsQueuedAlerts = false;
};
