#pragma once
// The editing host's frame for a plug-in view: IPlugFrame (the plug-in asks
// for a new size) and IRunLoop (file descriptors and timers the plug-in
// registers), served by one poll loop on the main thread. Handlers may
// register and unregister from inside their own calls.

#include <poll.h>

#include <chrono>
#include <functional>
#include <vector>

#include "Platform/vst3/View.h"

namespace host {

class HostRunLoop : public vst3::IPlugFrame, public vst3::IRunLoop {
public:
    using Clock = std::chrono::steady_clock;

    HostRunLoop() = default;
    ~HostRunLoop();
    HostRunLoop(const HostRunLoop&) = delete;
    HostRunLoop& operator=(const HostRunLoop&) = delete;

    vst3::tresult queryInterface(const vst3::TUID iid, void** obj) override;
    // Owned by the host: the count only guards against extra releases.
    vst3::uint32 addRef() override { return 2; }
    vst3::uint32 release() override { return 1; }

    vst3::tresult resizeView(vst3::IPlugView* view, vst3::ViewRect* newSize) override;
    vst3::tresult registerEventHandler(vst3::IEventHandler* handler, vst3::FileDescriptor fd) override;
    vst3::tresult unregisterEventHandler(vst3::IEventHandler* handler) override;
    vst3::tresult registerTimer(vst3::ITimerHandler* handler, vst3::TimerInterval milliseconds) override;
    vst3::tresult unregisterTimer(vst3::ITimerHandler* handler) override;

    // A host without a run loop (as some hosts are): the plug-in's view must
    // find its own way to receive events and ticks.
    bool offersRunLoop = true;
    // Called for the plug-in's resize requests; answers whether the window took the size.
    std::function<bool(vst3::IPlugView*, const vst3::ViewRect&)> onResize;

    // The host's own descriptors (its X connection, the signal pipe) are
    // watched beside the plug-in's; their function runs when one is readable,
    // or when `buffered` says its input was already read into memory (Xlib
    // reads events into its queue during any round trip, after which the
    // socket stays quiet however long they wait).
    void watch(int fd, std::function<void()> readable, std::function<bool()> buffered = {});
    // Waits at most until `until` and runs whatever became due: readable
    // descriptors first (the host's, then the plug-in's), then due timers.
    void runOnce(Clock::time_point until);
    // Runs every handler whose descriptor is readable now and every timer at
    // once, whether due or not: brings the view up to date before a screenshot.
    void flush();

    // A run's own clock: from here on timers fall due by a simulated time
    // that only advanceTo moves, starting at `start`. Set before any timer
    // is registered.
    void useSimulatedClock(Clock::time_point start);
    // Moves the simulated time to `until`, firing each timer whenever its
    // due time is reached on the way; true when any timer fired.
    bool advanceTo(Clock::time_point until);

    size_t eventHandlerCount() const;
    size_t timerCount() const;

private:
    struct Handler {
        vst3::IEventHandler* handler;
        int fd;
    };
    struct Timer {
        vst3::ITimerHandler* handler;
        Clock::duration interval;
        Clock::time_point due;
    };
    struct Watch {
        int fd;
        std::function<void()> readable;
        std::function<bool()> buffered;
    };
    Clock::time_point now() const { return simulated ? simulatedNow : Clock::now(); }
    void dispatchReadable(int timeoutMs);
    void fireTimers(bool all);
    bool hasHandler(vst3::IEventHandler* handler, int fd) const;
    bool hasTimer(vst3::ITimerHandler* handler) const;

    bool simulated = false;
    Clock::time_point simulatedNow{};
    std::vector<Handler> handlers;
    std::vector<Timer> timers;
    std::vector<Watch> watches;
    std::vector<pollfd> pollScratch;
    std::vector<Handler> handlerScratch;
    std::vector<char> bufferedScratch;
    std::vector<vst3::ITimerHandler*> timerScratch;
};

}  // namespace host
