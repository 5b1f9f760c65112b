#pragma once
// The shared idle timer running on the host's Linux run loop: an
// IdleTimerSource whose timer is an ITimerHandler registered with IRunLoop.

#include <functional>

#include "Platform/os/IdleRunLoop.h"
#include "Platform/vst3/RefCount.h"
#include "Platform/vst3/View.h"

class HostTimerSource : public IdleTimerSource, public vst3::ITimerHandler {
public:
    // Takes a reference to the run loop.
    explicit HostTimerSource(vst3::IRunLoop* runLoop);
    ~HostTimerSource() override;
    HostTimerSource(const HostTimerSource&) = delete;
    HostTimerSource& operator=(const HostTimerSource&) = delete;

    bool startTimer(int intervalMs, std::function<void()> fire) override;
    void stopTimer() override;

    vst3::tresult queryInterface(const vst3::TUID iid, void** obj) override;
    vst3::uint32 addRef() override;
    vst3::uint32 release() override;
    void onTimer() override;

private:
    vst3::RefCount refs;
    vst3::IRunLoop* runLoop;
    std::function<void()> callback;
};
