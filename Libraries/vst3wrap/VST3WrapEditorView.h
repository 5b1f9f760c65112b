#pragma once
// The plug-in view the adapter's createView returns: it shows the effect's
// editor inside the host's X11 window, forwards keys, wheel, content scale
// and parameter look-ups, and asks the host to resize when the editor's size
// changes. The editor's frame gets an X11 child window of the host's window
// whose events arrive through the host's run loop. The editor belongs to the effect and outlives every view.

#include "Libraries/UI/Editor/VGEditor.h"
#include "Platform/vst3/EditorView.h"

class HostTimerSource;
class X11EventPump;
class X11FrameBackend;

class VST3WrapEditorView : public vst3::EditorView,
                           public vst3::IParameterFinder,
                           public vst3::IPlugViewContentScaleSupport,
                           public iVSTFrameCallbackInterface {
public:
    VST3WrapEditorView(vst3::IEditController* controller, VGEditor* editor);
    ~VST3WrapEditorView() override;

    vst3::tresult queryInterface(const vst3::TUID iid, void** obj) override;
    vst3::uint32 addRef() override { return EditorView::addRef(); }
    vst3::uint32 release() override { return EditorView::release(); }

    vst3::tresult isPlatformTypeSupported(vst3::FIDString type) override;
    vst3::tresult attached(void* parent, vst3::FIDString type) override;
    vst3::tresult removed() override;
    vst3::tresult onWheel(float distance) override;
    vst3::tresult onKeyDown(vst3::char16 key, vst3::int16 keyCode, vst3::int16 modifiers) override;
    vst3::tresult onSize(vst3::ViewRect* newSize) override;
    vst3::tresult canResize() override;
    vst3::tresult checkSizeConstraint(vst3::ViewRect* rect) override;

    // The tag of the control under the point; false (resultTag untouched)
    // when there is none.
    vst3::tresult findParameter(vst3::int32 xPos, vst3::int32 yPos, vst3::ParamID& resultTag) override;
    vst3::tresult setContentScaleFactor(ScaleFactor factor) override;

    void getTagAt(int x, int y, int& tag) override;
    int frameRequest(int kind, int arg = 0) override;

private:
    void detachEditor();
    void startEventPump();
    VGEditor* editor;
    HostTimerSource* hostTimer = nullptr;
    X11EventPump* eventPump = nullptr;
    // The real window that holds the X11 pointer service, while one is open.
    X11FrameBackend* pointerWindow = nullptr;
};
