#pragma once
// Hands the editor window's X events to its frame whenever the host's run
// loop sees the X connection readable. Registered while the editor is open
// in a host that offers a run loop; elsewhere the frame's idle step polls.

#include "Platform/vst3/RefCount.h"
#include "Platform/vst3/View.h"

class X11FrameBackend;

class X11EventPump final : public vst3::IEventHandler {
public:
    // Registers with loop (taking a reference to it); registered() is false
    // when the host refused.
    X11EventPump(vst3::IRunLoop* loop, X11FrameBackend* backend);
    X11EventPump(const X11EventPump&) = delete;
    X11EventPump& operator=(const X11EventPump&) = delete;

    bool registered() const { return isRegistered; }
    // Unregisters and forgets the window, before the frame goes.
    void withdraw();

    vst3::tresult queryInterface(const vst3::TUID iid, void** obj) override;
    vst3::uint32 addRef() override { return refs.add(); }
    vst3::uint32 release() override;
    void onFDIsSet(vst3::FileDescriptor fd) override;

private:
    ~X11EventPump();
    vst3::RefCount refs;
    vst3::IRunLoop* runLoop;
    X11FrameBackend* backend;
    bool isRegistered = false;
};
