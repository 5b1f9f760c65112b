#include "Platform/gl/DisplayLink.h"

#include "Platform/os/ThreadTimerSource.h"

namespace {

std::mutex offerMutex;
const void* offerOwner = nullptr;
DisplayLink::SourceMaker hostTimers;

std::shared_ptr<IdleTimerSource> offeredSource()
{
    DisplayLink::SourceMaker maker;
    {
        std::lock_guard<std::mutex> guard(offerMutex);
        maker = hostTimers;
    }
    if (maker)
        if (auto host = maker()) return host;
    return std::make_shared<ThreadTimerSource>();
}

}  // namespace

DisplayLink::DisplayLink() : source(offeredSource()) {}

DisplayLink::DisplayLink(std::shared_ptr<IdleTimerSource> s) : source(std::move(s)) {}

DisplayLink::~DisplayLink() { stop(); }

bool DisplayLink::start(std::function<void()> tick)
{
    stop();
    running = source && tick && source->startTimer(kIntervalMs, std::move(tick));
    return running;
}

void DisplayLink::stop()
{
    if (!running) return;
    source->stopTimer();
    running = false;
}

void DisplayLink::offerHostTimers(const void* owner, SourceMaker maker)
{
    std::lock_guard<std::mutex> guard(offerMutex);
    offerOwner = owner;
    hostTimers = std::move(maker);
}

void DisplayLink::withdrawHostTimers(const void* owner)
{
    std::lock_guard<std::mutex> guard(offerMutex);
    if (owner != offerOwner) return;
    offerOwner = nullptr;
    hostTimers = nullptr;
}
