/*
 * Routes the frame's mouse, wheel, focus and idle events. A press passes in turn through the open
 * text entry, the listener's modifier-click hook and the host callback before the kit handles it.
 * Idle shows queued alerts through a presenter that puts them in this frame.
 */
#include "Libraries/UI/Editor/CGFrame.h"

#include "Platform/kit/CControl.h"
#include "Platform/kit/CControlListener.h"

#include "Libraries/UI/Editor/iVSTFrameCallbackInterface.h"
#include "Platform/kit/AlertOverlay.h"
#include "Platform/os/Alerts.h"

namespace {

class FrameAlertPresenter : public AlertPresenter {
public:
    explicit FrameAlertPresenter(CFrame* frame) : frame(frame) {}
    // Each alert the queue hands over is shown inside this frame with its title and message.
    void show(const Alert& alert) override { showAlertInFrame(frame, alert.title, alert.message); }

private:
    CFrame* frame;
};

}  // namespace

CGFrame::CGFrame(const CRect& size, void* systemWindow, AEffGUIEditor* editor, iVSTFrameCallbackInterface* callback)
    : CFrame(size, systemWindow, editor), callback(callback)
{}

CMouseEventResult CGFrame::onMouseDown(CPoint& where, int32_t buttons)
{
    // A press on the field being typed into is the field's alone.
    if (!modalView && isOnOpenTextEntry(where)) return CFrame::onMouseDown(where, buttons);
    // A right click or Control-click on a control goes to its listener first
    // (the editor's MIDI-learn menu).
    const bool modifierClick = (buttons & kRButton) || ((buttons & kLButton) && (buttons & kApple));
    // Skipped while a modal view is up, so a control beneath the modal view cannot take the click.
    if (modifierClick && !modalView) {
        auto* control = dynamic_cast<CControl*>(getViewAt(where, true));
        if (control && control->getListener() && control->getListener()->controlModifierClicked(control, buttons))
            return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    // tag stays -1 where getTagAt finds no tagged control. A nonzero answer to request 0 means the
    // host took the press and the kit never sees it.
    if (callback) {
        int tag = -1;
        callback->getTagAt(int(where.x), int(where.y), tag);
        if (tag != -1 && callback->frameRequest(0, tag) != 0) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    return CFrame::onMouseDown(where, buttons);
}

bool CGFrame::onWheel(const CPoint& where, CMouseWheelAxis axis, float distance, int32_t buttons)
{
    // A modal view takes all wheel input, wherever the pointer is.
    if (modalView) return modalView->onWheel(where, axis, distance, buttons);
    CView* view = getViewAt(where, false);
    // Reports the wheel event unhandled when no view lies under the pointer.
    return view && view->onWheel(where, axis, distance, buttons);
}

void CGFrame::onFocusLost()
{
    // The callback hears of the lost focus before the kit's own handling runs.
    if (callback) callback->frameRequest(3);
    CFrame::onFocusLost();
}

void CGFrame::idle()
{
    CFrame::idle();
    // Runs after the kit's idle work, and only when enabled and something is queued; the presenter
    // lives only for this call.
    if (!showsQueuedAlerts || Alerts::getInstance().pendingCount() == 0) return;
    FrameAlertPresenter presenter(this);
    showQueuedAlerts(presenter);
}
