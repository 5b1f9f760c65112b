#pragma once
// Bases of a plug-in view: CPluginView keeps the view rectangle, the host
// window and the host's frame; EditorView adds a reference to the edit
// controller it belongs to.

#include "Platform/vst3/Controller.h"
#include "Platform/vst3/RefCount.h"
#include "Platform/vst3/View.h"

namespace vst3 {

class CPluginView : public IPlugView {
public:
    explicit CPluginView(const ViewRect* rect = nullptr);
    virtual ~CPluginView();
    CPluginView(const CPluginView&) = delete;
    CPluginView& operator=(const CPluginView&) = delete;

    tresult queryInterface(const TUID iid, void** obj) override;
    uint32 addRef() override;
    uint32 release() override;

    tresult isPlatformTypeSupported(FIDString type) override;
    tresult attached(void* parent, FIDString type) override;
    tresult removed() override;
    tresult onWheel(float distance) override;
    tresult onKeyDown(char16 key, int16 keyCode, int16 modifiers) override;
    tresult onKeyUp(char16 key, int16 keyCode, int16 modifiers) override;
    tresult getSize(ViewRect* size) override;
    tresult onSize(ViewRect* newSize) override;
    tresult onFocus(TBool state) override;
    tresult setFrame(IPlugFrame* frame) override;
    tresult canResize() override;
    tresult checkSizeConstraint(ViewRect* rect) override;

    // The host's Linux run loop, asked of its frame; null when it offers none.
    // The caller owns one reference.
    IRunLoop* queryRunLoop();

protected:
    ViewRect rect{0, 0, 0, 0};
    void* systemWindow = nullptr;
    IPlugFrame* plugFrame = nullptr;

private:
    RefCount refs;
};

class EditorView : public CPluginView {
public:
    explicit EditorView(IEditController* controller, const ViewRect* rect = nullptr);
    ~EditorView() override;

protected:
    IEditController* controller;
};

}  // namespace vst3
