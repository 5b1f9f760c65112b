/*
 * Serves a plug-in view's frame and run loop from one poll-based loop. Handlers and timers
 * registered by the plug-in are held with a reference each, the host's own watches sit beside
 * them, and runOnce, flush and advanceTo drive them all. Each dispatch works on a snapshot and
 * checks registration again before each call, so callbacks may register or unregister anything,
 * themselves included. Time comes from the steady clock, or from a simulated clock that only
 * advanceTo moves. The destructor releases the references still held.
 */
#include "tools/orvix-host/HostRunLoop.h"

#include <poll.h>

#include <algorithm>

namespace host {

using namespace vst3;

HostRunLoop::~HostRunLoop()
{
    // This releases the reference taken when each handler and timer was registered.
    for (Handler& h : handlers) h.handler->release();
    for (Timer& t : timers) t.handler->release();
}

tresult HostRunLoop::queryInterface(const TUID iid, void** obj)
{
    if (!obj) return kInvalidArgument;
    // No reference is added here, since this object's addRef and release are fixed. IRunLoop is
    // answered only while offersRunLoop is set.
    if (iidEqual(iid, FUnknown_iid.bytes) || iidEqual(iid, IPlugFrame_iid.bytes))
        *obj = static_cast<IPlugFrame*>(this);
    else if (offersRunLoop && iidEqual(iid, IRunLoop_iid.bytes))
        *obj = static_cast<IRunLoop*>(this);
    else
        return *obj = nullptr, kNoInterface;
    return kResultOk;
}

tresult HostRunLoop::resizeView(IPlugView* view, ViewRect* newSize)
{
    if (!view || !newSize || newSize->getWidth() <= 0 || newSize->getHeight() <= 0) return kInvalidArgument;
    // When onResize refuses, the view is not told; with no onResize set, every valid size is
    // accepted.
    if (onResize && !onResize(view, *newSize)) return kResultFalse;
    // The view learns the size it now has, as hosts tell it after resizing.
    view->onSize(newSize);
    return kResultOk;
}

tresult HostRunLoop::registerEventHandler(IEventHandler* handler, FileDescriptor fd)
{
    if (!handler || fd < 0) return kInvalidArgument;
    // The same handler on the same descriptor is refused; on another descriptor it gets a separate
    // entry.
    if (hasHandler(handler, fd)) return kResultFalse;
    handler->addRef();
    handlers.push_back({handler, fd});
    return kResultOk;
}

tresult HostRunLoop::unregisterEventHandler(IEventHandler* handler)
{
    // Every entry of the handler, on any descriptor, is moved to the end, and the others keep
    // their order.
    auto gone = std::stable_partition(handlers.begin(), handlers.end(),
                                      [handler](const Handler& h) { return h.handler != handler; });
    if (gone == handlers.end()) return kResultFalse;
    // The entries are copied out and erased before they are released, so the list is already
    // consistent if a release runs code that calls back into the loop.
    std::vector<Handler> removed(gone, handlers.end());
    handlers.erase(gone, handlers.end());
    for (Handler& h : removed) h.handler->release();
    return kResultOk;
}

tresult HostRunLoop::registerTimer(ITimerHandler* handler, TimerInterval milliseconds)
{
    // A zero interval is refused; the first firing comes one interval after registration.
    if (!handler || milliseconds == 0) return kInvalidArgument;
    if (hasTimer(handler)) return kResultFalse;
    handler->addRef();
    auto interval = std::chrono::milliseconds(milliseconds);
    timers.push_back({handler, interval, now() + interval});
    return kResultOk;
}

tresult HostRunLoop::unregisterTimer(ITimerHandler* handler)
{
    auto found = std::find_if(timers.begin(), timers.end(), [handler](const Timer& t) { return t.handler == handler; });
    if (found == timers.end()) return kResultFalse;
    timers.erase(found);
    handler->release();
    return kResultOk;
}

void HostRunLoop::watch(int fd, std::function<void()> readable, std::function<bool()> buffered)
{
    // Watches are never removed, and their order sets both their poll slots and the order of their
    // calls.
    watches.push_back({fd, std::move(readable), std::move(buffered)});
}

bool HostRunLoop::hasHandler(IEventHandler* handler, int fd) const
{
    return std::any_of(handlers.begin(), handlers.end(),
                       [&](const Handler& h) { return h.handler == handler && h.fd == fd; });
}

bool HostRunLoop::hasTimer(ITimerHandler* handler) const
{
    return std::any_of(timers.begin(), timers.end(), [&](const Timer& t) { return t.handler == handler; });
}

size_t HostRunLoop::eventHandlerCount() const { return handlers.size(); }
size_t HostRunLoop::timerCount() const { return timers.size(); }

void HostRunLoop::dispatchReadable(int timeoutMs)
{
    // Scratch lists kept between calls: an idle loop allocates nothing.
    std::vector<pollfd>& fds = pollScratch;
    std::vector<Handler>& polled = handlerScratch;
    std::vector<char>& buffered = bufferedScratch;
    fds.clear();
    buffered.clear();
    for (const Watch& w : watches) {
        fds.push_back({w.fd, POLLIN, 0});
        // Each watch's buffered check runs before poll.
        buffered.push_back(w.buffered && w.buffered());
    }
    // The handler snapshot keeps handlers registered during dispatch out of this round and keeps
    // poll slots matched to entries.
    polled.assign(handlers.begin(), handlers.end());
    for (const Handler& h : polled) fds.push_back({h.fd, POLLIN, 0});
    // Input already read waits for nobody: poll only looks, without waiting.
    const bool anyBuffered = std::find(buffered.begin(), buffered.end(), 1) != buffered.end();
    // With buffered input, poll does not wait and dispatch goes ahead even when nothing is
    // readable; otherwise a timeout or a poll error ends the call.
    if (poll(fds.data(), nfds_t(fds.size()), anyBuffered ? 0 : timeoutMs) <= 0 && !anyBuffered) return;
    // Hangup and error count as readable, so the callback finds the end or the error on its own
    // read.
    const short ready = POLLIN | POLLHUP | POLLERR;
    for (size_t i = 0; i < watches.size() && i < fds.size(); ++i)
        if ((fds[i].revents & ready) || buffered[i]) watches[i].readable();
    for (size_t i = 0; i < polled.size(); ++i) {
        // A handler unregistered by an earlier call is not called.
        if (!(fds[watches.size() + i].revents & ready) || !hasHandler(polled[i].handler, polled[i].fd)) continue;
        IEventHandler* handler = polled[i].handler;
        // The extra reference keeps a handler that unregisters itself inside onFDIsSet alive until
        // the call returns.
        handler->addRef();
        handler->onFDIsSet(polled[i].fd);
        handler->release();
    }
}

void HostRunLoop::fireTimers(bool all)
{
    // The time is read once, so every timer is compared against the same instant.
    const Clock::time_point time = now();
    std::vector<ITimerHandler*>& due = timerScratch;
    due.clear();
    // The due timers are collected before any is called, so a callback that registers a timer does
    // not get it fired in this pass.
    for (Timer& t : timers)
        if (all || t.due <= time) {
            due.push_back(t.handler);
            // The next firing counts from now: a late loop does not burst.
            t.due = time + t.interval;
        }
    for (ITimerHandler* handler : due) {
        // This skips a timer that an earlier callback in this pass unregistered.
        if (!hasTimer(handler)) continue;
        handler->addRef();
        handler->onTimer();
        handler->release();
    }
}

void HostRunLoop::runOnce(Clock::time_point until)
{
    // The wait never runs past the earliest timer's due time.
    for (const Timer& t : timers) until = std::min(until, t.due);
    auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(until - now()).count();
    // Round up so that a timer is due when poll returns.
    dispatchReadable(int(std::clamp<long long>(wait + 1, 0, 1000)));
    fireTimers(false);
}

void HostRunLoop::flush()
{
    dispatchReadable(0);
    // Every timer fires and is rescheduled one interval from now.
    fireTimers(true);
}

void HostRunLoop::useSimulatedClock(Clock::time_point start)
{
    // Timers already registered keep due times taken from the real clock.
    simulated = true;
    simulatedNow = start;
}

bool HostRunLoop::advanceTo(Clock::time_point until)
{
    bool fired = false;
    for (;;) {
        // Every interval is positive, so each firing moves the next due time on.
        auto next = std::min_element(timers.begin(), timers.end(),
                                     [](const Timer& a, const Timer& b) { return a.due < b.due; });
        // The loop stops when no timer is due by until.
        if (next == timers.end() || next->due > until) break;
        // The max keeps simulated time from going backwards while a timer is overdue.
        simulatedNow = std::max(simulatedNow, next->due);
        // This fires every timer due at this instant, each rescheduled from it.
        fireTimers(false);
        fired = true;
    }
    simulatedNow = std::max(simulatedNow, until);
    return fired;
}

}  // namespace host
