#include "Platform/os/IdleRunLoop.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "Platform/os/ThreadTimerSource.h"

bool ManualTimerSource::startTimer(int interval, std::function<void()> fire)
{
    intervalMs = interval;
    callback = std::move(fire);
    return static_cast<bool>(callback);
}

void ManualTimerSource::stopTimer() { callback = nullptr; }

bool ManualTimerSource::fire()
{
    if (!callback) return false;
    std::function<void()> current = callback;  // the firing may stop the timer
    current();
    return true;
}

namespace {

struct Loop {
    std::recursive_mutex mutex;  // a firing may stop or restart the loop
    ThreadTimerSource ownSource;
    // The host timers offered (by instances and by views), latest last: the
    // latest offer still standing is used.
    std::vector<IdleTimerSource*> hostSources;
    IdleTimerSource* runningOn = nullptr;
    std::function<void()> fire;
    int pauses = 0;
    int frameClocks = 0, restingClocks = 0;
    // The interval the timer runs at, and the one the frame clocks ask for.
    std::atomic<int> interval{IdleRunLoop::kIntervalMs};
    std::atomic<int> wantedInterval{IdleRunLoop::kIntervalMs};
};

Loop& loop()
{
    static Loop instance;
    return instance;
}

IdleTimerSource* currentSource(Loop& l)
{
    return l.hostSources.empty() ? static_cast<IdleTimerSource*>(&l.ownSource) : l.hostSources.back();
}

bool startOn(Loop& l, IdleTimerSource* source);
void stopRunning(Loop& l);

// After a firing, on the timer's own thread: a timer whose interval the
// frame clocks changed restarts at the new one. Only when the loop is free
// at once: a thread holding it may be waiting for this firing to end.
void adjustInterval(Loop& l)
{
    if (l.wantedInterval.load() == l.interval.load()) return;
    std::unique_lock<std::recursive_mutex> guard(l.mutex, std::try_to_lock);
    if (!guard || !l.runningOn) return;
    IdleTimerSource* source = l.runningOn;
    stopRunning(l);
    startOn(l, source);
}

bool startOn(Loop& l, IdleTimerSource* source)
{
    if (l.pauses > 0) return true;  // starts when the pause ends
    l.interval = l.wantedInterval.load();
    if (!source->startTimer(l.interval, [&l, fire = l.fire] {
            fire();
            adjustInterval(l);
        }))
        return false;
    l.runningOn = source;
    return true;
}

void stopRunning(Loop& l)
{
    if (!l.runningOn) return;
    l.runningOn->stopTimer();
    l.runningOn = nullptr;
}

// Moves a running timer to the source now in charge.
void switchSource(Loop& l)
{
    if (!l.runningOn || l.runningOn == currentSource(l)) return;
    stopRunning(l);
    startOn(l, currentSource(l));
}

// The running timer takes the interval the frame clocks now ask for after
// its next firing.
void countClocks(Loop& l, int clocks, int resting)
{
    l.frameClocks = std::max(0, l.frameClocks + clocks);
    l.restingClocks = std::clamp(l.restingClocks + resting, 0, l.frameClocks);
    const bool allRest = l.frameClocks > 0 && l.restingClocks == l.frameClocks;
    l.wantedInterval.store(allRest ? IdleRunLoop::kRestingIntervalMs : IdleRunLoop::kIntervalMs);
}

}  // namespace

namespace IdleRunLoop {

bool start(std::function<void()> fire)
{
    Loop& l = loop();
    std::lock_guard<std::recursive_mutex> guard(l.mutex);
    if (l.runningOn) return true;
    if (!fire) return false;
    l.fire = std::move(fire);
    return startOn(l, currentSource(l));
}

void stop()
{
    Loop& l = loop();
    std::lock_guard<std::recursive_mutex> guard(l.mutex);
    stopRunning(l);
    l.fire = nullptr;
}

bool isRunning()
{
    Loop& l = loop();
    std::lock_guard<std::recursive_mutex> guard(l.mutex);
    return l.runningOn != nullptr;
}

int currentInterval()
{
    Loop& l = loop();
    std::lock_guard<std::recursive_mutex> guard(l.mutex);
    return l.runningOn ? l.interval.load() : 0;
}

void frameClockRuns(bool runs)
{
    Loop& l = loop();
    std::lock_guard<std::recursive_mutex> guard(l.mutex);
    countClocks(l, runs ? 1 : -1, 0);
}

void frameClockRests(bool rests)
{
    Loop& l = loop();
    std::lock_guard<std::recursive_mutex> guard(l.mutex);
    countClocks(l, 0, rests ? 1 : -1);
}

void offerHostTimer(IdleTimerSource* hostSource)
{
    Loop& l = loop();
    std::lock_guard<std::recursive_mutex> guard(l.mutex);
    if (!hostSource) return;
    std::erase(l.hostSources, hostSource);
    l.hostSources.push_back(hostSource);
    switchSource(l);
}

void withdrawHostTimer(IdleTimerSource* hostSource)
{
    Loop& l = loop();
    std::lock_guard<std::recursive_mutex> guard(l.mutex);
    if (std::find(l.hostSources.begin(), l.hostSources.end(), hostSource) == l.hostSources.end()) return;
    if (l.runningOn == hostSource) stopRunning(l);
    std::erase(l.hostSources, hostSource);
    if (l.fire && !l.runningOn) startOn(l, currentSource(l));
}

Pause::Pause()
{
    Loop& l = loop();
    std::lock_guard<std::recursive_mutex> guard(l.mutex);
    ++l.pauses;
    stopRunning(l);
}

Pause::~Pause()
{
    Loop& l = loop();
    std::lock_guard<std::recursive_mutex> guard(l.mutex);
    if (--l.pauses == 0 && l.fire && !l.runningOn) startOn(l, currentSource(l));
}

}  // namespace IdleRunLoop
