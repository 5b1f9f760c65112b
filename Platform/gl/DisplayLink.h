#pragma once
// The frame clock of an OpenGL view: a timer of about 60 Hz. In a host it
// runs on the host's run loop (the UI thread, where events are handled too);
// where no host offers one it runs on a thread of our own; tests hand it a
// manual source and tick by hand.

#include <functional>
#include <memory>
#include <mutex>

#include "Platform/os/IdleRunLoop.h"

class DisplayLink {
public:
    static constexpr int kIntervalMs = 16;
    using SourceMaker = std::function<std::shared_ptr<IdleTimerSource>()>;

    // Ticks on the source offered now: the host's run-loop timer when a host
    // view offered one, else a thread of our own.
    DisplayLink();
    explicit DisplayLink(std::shared_ptr<IdleTimerSource> source);
    ~DisplayLink();
    DisplayLink(const DisplayLink&) = delete;
    DisplayLink& operator=(const DisplayLink&) = delete;

    // Starts calling tick once per interval; false when no timer can be made.
    bool start(std::function<void()> tick);
    // No tick starts after this returns; a tick running on another thread
    // is finished first.
    void stop();
    bool isRunning() const { return running; }
    // A running link may rest: its timer stops (no wake-ups) until wake(),
    // and while every link rests the shared idle timer slows down. stop()
    // ends a rest too. Either may be called from inside a tick.
    void rest();
    void wake();
    bool isResting() const { return resting; }

    // A host view offers timers on its run loop while it is attached (each
    // display link takes a timer of its own); the latest offer still
    // standing holds, and only its owner withdraws it.
    static void offerHostTimers(const void* owner, SourceMaker maker);
    static void withdrawHostTimers(const void* owner);

private:
    std::shared_ptr<IdleTimerSource> source;
    std::function<void()> tick;
    bool running = false;
    bool resting = false;
};
