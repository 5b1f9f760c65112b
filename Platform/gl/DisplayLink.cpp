/*
 * Implements the frame clock. Each link picks its timer source once, when it is built: the latest
 * host offer still standing, or else a thread timer. start, stop, rest and wake switch that
 * source's timer on and off and report each change of running or resting to IdleRunLoop. Offers
 * live in a process-wide list keyed by owner pointer and guarded by a mutex.
 */
#include "Platform/gl/DisplayLink.h"

#include "Platform/os/ThreadTimerSource.h"

#include <utility>
#include <vector>

namespace {

std::mutex offerMutex;
// The host views' offers, latest last: the latest still offered holds, so
// one view withdrawing its offer leaves the others'.
std::vector<std::pair<const void*, DisplayLink::SourceMaker>> offers;

std::shared_ptr<IdleTimerSource> offeredSource()
{
    DisplayLink::SourceMaker maker;
    {
        std::lock_guard<std::mutex> guard(offerMutex);
        // The maker is copied under the lock and called outside it, so the maker may itself offer
        // or withdraw without deadlocking; a maker that returns null falls back to a thread timer.
        if (!offers.empty()) maker = offers.back().second;
    }
    if (maker)
        if (auto host = maker()) return host;
    return std::make_shared<ThreadTimerSource>();
}

}  // namespace

DisplayLink::DisplayLink() : source(offeredSource()) {}

DisplayLink::DisplayLink(std::shared_ptr<IdleTimerSource> s) : source(std::move(s)) {}

DisplayLink::~DisplayLink() { stop(); }

bool DisplayLink::start(std::function<void()> ticks)
{
    // Stopping first keeps the frameClockRuns reports balanced when start is called on a link that
    // is already running.
    stop();
    tick = std::move(ticks);
    // The link runs only when a source exists, tick is non-empty and the timer actually started.
    running = source && tick && source->startTimer(kIntervalMs, tick);
    if (running) IdleRunLoop::frameClockRuns(true);
    return running;
}

void DisplayLink::stop()
{
    if (!running) return;
    // A resting link's timer is already stopped, so only the rest report is undone.
    if (resting) {
        resting = false;
        IdleRunLoop::frameClockRests(false);
    } else {
        source->stopTimer();
    }
    running = false;
    IdleRunLoop::frameClockRuns(false);
}

void DisplayLink::rest()
{
    if (!running || resting) return;
    source->stopTimer();
    resting = true;
    IdleRunLoop::frameClockRests(true);
}

void DisplayLink::wake()
{
    if (!resting) return;
    resting = false;
    IdleRunLoop::frameClockRests(false);
    // If the timer cannot restart, the link ends up stopped, not resting.
    if (!source->startTimer(kIntervalMs, tick)) {
        running = false;
        IdleRunLoop::frameClockRuns(false);
    }
}

void DisplayLink::offerHostTimers(const void* owner, SourceMaker maker)
{
    std::lock_guard<std::mutex> guard(offerMutex);
    // A repeated offer from the same owner replaces the old one and moves to the end, so it
    // becomes the one that holds.
    std::erase_if(offers, [owner](const auto& offer) { return offer.first == owner; });
    offers.emplace_back(owner, std::move(maker));
}

void DisplayLink::withdrawHostTimers(const void* owner)
{
    std::lock_guard<std::mutex> guard(offerMutex);
    std::erase_if(offers, [owner](const auto& offer) { return offer.first == owner; });
}
