#include "Libraries/vst3wrap/VST3WrapEditorView.h"

#include <cmath>
#include <cstring>

using namespace vst3;

#include "Libraries/PlugBase/PlugBase.h"
#include "Libraries/vst3wrap/HostTimerSource.h"
#include "Libraries/vst3wrap/X11EventPump.h"
#include "Libraries/vst3wrap/X11PointerService.h"
#include "Platform/gl/DisplayLink.h"
#include "Libraries/UI/Editor/CGFrame.h"
#include "Platform/kit/CFrame.h"
#include "Platform/kit/MenuOverlay.h"
#include "Platform/os/DesktopFileDialogs.h"
#include "Platform/x11/X11FrameBackend.h"

namespace {
ViewRect editorRect(VGEditor* editor)
{
    ERect* r = nullptr;
    if (!editor || !editor->getRect(&r) || !r) return {0, 0, 0, 0};
    return {r->left, r->top, r->right, r->bottom};
}
}  // namespace

VST3WrapEditorView::VST3WrapEditorView(IEditController* controller, VGEditor* e) : EditorView(controller), editor(e)
{
    rect = editorRect(editor);
}

VST3WrapEditorView::~VST3WrapEditorView() { detachEditor(); }

// Unlinks and closes the editor and gives the host's timer back, whether or
// not the host called removed first: the editor must never call a view that
// is gone. The editor is closed only while this view shows it: one that
// another view has taken over stays open there.
void VST3WrapEditorView::detachEditor()
{
    // The pump stops before the frame and its window go.
    if (eventPump) {
        eventPump->withdraw();
        eventPump->release();
        eventPump = nullptr;
    }
    if (pointerWindow) X11PointerService::release(pointerWindow);
    pointerWindow = nullptr;
    if (editor && editor->frameCallbackDelegate == this) {
        editor->frameCallbackDelegate = nullptr;
        if (editor->isOpen()) editor->close();
    }
    if (hostTimer) {
        // Still on the host's thread: what the effect has for the host (edits
        // noted until now) goes before the idle steps may move to our own
        // timer thread, which keeps it back.
        if (auto* effect = editor ? dynamic_cast<PlugBase*>(editor->getEffect()) : nullptr) effect->takeHostRequests();
        DisplayLink::withdrawHostTimers(this);
        IdleRunLoop::withdrawHostTimer(hostTimer);
        hostTimer->release();
        hostTimer = nullptr;
    }
}

tresult VST3WrapEditorView::queryInterface(const TUID iid, void** obj)
{
    if (!obj) return kInvalidArgument;
    if (answerInterface<IParameterFinder>(iid, IParameterFinder_iid, this, obj) ||
        answerInterface<IPlugViewContentScaleSupport>(iid, IPlugViewContentScaleSupport_iid, this, obj))
        return kResultOk;
    return EditorView::queryInterface(iid, obj);
}

tresult VST3WrapEditorView::isPlatformTypeSupported(FIDString type)
{
    return type && std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0 ? kResultOk : kNotImplemented;
}

tresult VST3WrapEditorView::attached(void* parent, FIDString type)
{
    if (isPlatformTypeSupported(type) != kResultOk) return kResultFalse;
    // Events, timers and drawing run on the host's UI thread through its run
    // loop. A host that offers none would leave the editor's timers on
    // threads of their own beside the host's calls: the view declines.
    IRunLoop* loop = queryRunLoop();
    if (!loop) return kResultFalse;
    // A host may attach a new view before it releases the one showing the
    // editor: that view lets the editor go first (its event pump would keep
    // the window the editor closes as it opens here).
    if (auto* shown = dynamic_cast<VST3WrapEditorView*>(editor->frameCallbackDelegate)) shown->detachEditor();
    editor->frameCallbackDelegate = this;
    // The shared idle timer and the frame clocks of the editor's OpenGL views
    // run on the host's loop. The clocks are offered before the editor opens,
    // since its views start them as they attach; the idle timer once the
    // window's events are pumped (before, its idle step would take the
    // window's events). hostTimer holds the loop for as long as the offer
    // stands.
    if (!hostTimer) {
        hostTimer = new HostTimerSource(loop);
        DisplayLink::offerHostTimers(this, [loop] {
            return std::shared_ptr<IdleTimerSource>(new HostTimerSource(loop),
                                                    [](HostTimerSource* source) { source->release(); });
        });
    }
    loop->release();
    // Frames from now on make an X11 child of the host's window (the
    // headless back end when the id names no window).
    setFrameBackendFactory(makeX11FrameBackend);
    {
        // No idle step on our own timer thread while the editor opens here.
        IdleRunLoop::Pause opening;
        editor->openWithFrameFlag(parent, false);
        startEventPump();
        IdleRunLoop::offerHostTimer(hostTimer);
    }
    frameRequest(1);
    return CPluginView::attached(parent, type);
}

void VST3WrapEditorView::startEventPump()
{
    CFrame* frame = editor->getFrame();
    auto* window = frame ? dynamic_cast<X11FrameBackend*>(frame->getBackend()) : nullptr;
    if (!window || eventPump) return;
    // A real window session: dialogs come from the desktop's program and
    // menus show as overlays in the frame, unless a service is installed
    // already; alerts show in the frame; widgets hide and put back the
    // pointer through the window.
    static DesktopFileDialogs desktopDialogs;
    if (!hasFileDialogs()) setFileDialogs(&desktopDialogs);
    if (!getOptionMenuPresenter()) setOptionMenuPresenter(&MenuOverlayPresenter::shared());
    if (auto* cgFrame = dynamic_cast<CGFrame*>(frame)) cgFrame->setShowsQueuedAlerts(true);
    if (!pointerWindow) {
        pointerWindow = window;
        X11PointerService::hold(window);
    }
    IRunLoop* loop = queryRunLoop();
    if (!loop) return;
    eventPump = new X11EventPump(loop, window);
    loop->release();
    if (!eventPump->registered()) {
        eventPump->release();
        eventPump = nullptr;
    }
}

tresult VST3WrapEditorView::removed()
{
    detachEditor();
    return CPluginView::removed();
}

tresult VST3WrapEditorView::onWheel(float distance) { return editor->onWheel(distance) ? kResultTrue : kResultFalse; }

tresult VST3WrapEditorView::onKeyDown(char16 key, int16 keyCode, int16 modifiers)
{
    VstKeyCode code{};
    code.character = int32_t(key);
    code.virt = (unsigned char)keyCode;
    code.modifier = (unsigned char)modifiers;
    return editor->onKeyDown(code) ? kResultTrue : kResultFalse;
}

tresult VST3WrapEditorView::onSize(ViewRect* newSize)
{
    if (newSize) rect = *newSize;
    return kResultOk;
}

tresult VST3WrapEditorView::canResize() { return kResultFalse; }
tresult VST3WrapEditorView::checkSizeConstraint(ViewRect*) { return kResultFalse; }

tresult VST3WrapEditorView::findParameter(int32 x, int32 y, ParamID& resultTag)
{
    int tag = -1;
    if (editor) editor->getTagAt(x, y, tag);
    // No control, one without a tag, or an editor-only control (its tag is
    // past the host parameters) under the point: no parameter.
    AudioEffect* effect = editor ? editor->getEffect() : nullptr;
    if (tag < 0 || !effect || tag >= effect->getNumParams()) return kResultFalse;
    resultTag = ParamID(tag);
    return kResultOk;
}

tresult VST3WrapEditorView::setContentScaleFactor(ScaleFactor factor)
{
    // The editor's zoom owner folds the host's scale into the window's; the
    // window follows at the next idle.
    if (editor) editor->setContentScale(factor);
    return kResultOk;
}

void VST3WrapEditorView::getTagAt(int, int, int& tag) { tag = -1; }

int VST3WrapEditorView::frameRequest(int kind, int)
{
    if (kind != 1 || !editor || !editor->isOpen() || !plugFrame) return 0;
    ERect* r = nullptr;
    if (!editor->getRect(&r) || !r) return 0;
    // The editor's rectangle is its window, zoom included.
    rect = {0, 0, r->right - r->left, r->bottom - r->top};
    ViewRect wanted = rect;
    plugFrame->resizeView(this, &wanted);
    return 0;
}
