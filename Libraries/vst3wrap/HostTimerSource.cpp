/*
 * Runs a callback on the host's run loop by registering itself as the loop's timer handler; the
 * held callback also marks whether a timer is registered.
 */
#include "Libraries/vst3wrap/HostTimerSource.h"

using namespace vst3;

HostTimerSource::HostTimerSource(IRunLoop* loop) : runLoop(loop) { runLoop->addRef(); }

HostTimerSource::~HostTimerSource()
{
    stopTimer();
    runLoop->release();
}

bool HostTimerSource::startTimer(int intervalMs, std::function<void()> fire)
{
    stopTimer();
    callback = std::move(fire);
    // On failure the callback is cleared, so stopTimer will not unregister a timer that never was.
    if (runLoop->registerTimer(this, TimerInterval(intervalMs)) != kResultOk) {
        callback = nullptr;
        return false;
    }
    return true;
}

void HostTimerSource::stopTimer()
{
    if (!callback) return;
    runLoop->unregisterTimer(this);
    callback = nullptr;
}

tresult HostTimerSource::queryInterface(const TUID iid, void** obj)
{
    if (!obj) return kInvalidArgument;
    if (answerInterface<ITimerHandler>(iid, FUnknown_iid, this, obj) ||
        answerInterface<ITimerHandler>(iid, ITimerHandler_iid, this, obj))
        return kResultOk;
    *obj = nullptr;
    return kNoInterface;
}

uint32 HostTimerSource::addRef() { return refs.add(); }

uint32 HostTimerSource::release()
{
    uint32 left = refs.drop();
    // The object owns itself through its count: the last release deletes it.
    if (left == 0) delete this;
    return left;
}

void HostTimerSource::onTimer()
{
    if (callback) callback();
}
