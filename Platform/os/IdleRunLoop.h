#pragma once
// The run loop of the shared idle timer: one repeating 10 ms timer that calls
// one function. It runs on a timer source: the host's run loop while the host
// offers one (the VST3 adapter plugs the host's IRunLoop timer in here), else
// a timer thread of our own. Tests and command-line hosts offer a
// ManualTimerSource and fire it by hand.

#include <functional>

class IdleTimerSource {
public:
    virtual ~IdleTimerSource() = default;
    // Starts calling fire every intervalMs; false when no timer can be made.
    virtual bool startTimer(int intervalMs, std::function<void()> fire) = 0;
    // Stops the timer; no fire starts after this returns (one already running
    // on another thread is finished first).
    virtual void stopTimer() = 0;
};

// A source that fires only when its owner calls fire().
class ManualTimerSource : public IdleTimerSource {
public:
    bool startTimer(int intervalMs, std::function<void()> fire) override;
    void stopTimer() override;
    bool isRunning() const { return static_cast<bool>(callback); }
    int interval() const { return intervalMs; }
    // One firing; false (and nothing happens) while no timer runs.
    bool fire();

private:
    std::function<void()> callback;
    int intervalMs = 0;
};

namespace IdleRunLoop {

constexpr int kIntervalMs = 10;
// While frame clocks run and every one of them rests (an open editor with
// nothing changing), the timer fires 20 times a second instead: a change
// found by a resting editor shows within 50 ms, and its clock then runs at
// the frame rate until the editor settles again.
constexpr int kRestingIntervalMs = 50;

// Starts the repeating timer on the current source (nothing when one runs);
// false when the source could not make a timer.
bool start(std::function<void()> fire);
// Stops it; nothing when none runs.
void stop();
bool isRunning();
// The interval of the running timer now (kIntervalMs or kRestingIntervalMs).
int currentInterval();

// The drawn frames' clocks report here: one starts or stops running, one
// starts or stops resting (a resting clock still counts as running). The
// timer takes the new interval after its next firing.
void frameClockRuns(bool runs);
void frameClockRests(bool rests);

// The host's timer takes over from our own (a running timer moves to it);
// withdrawing it moves a running timer back to the offer made before it
// that still stands, else to our own source.
void offerHostTimer(IdleTimerSource* hostSource);
void withdrawHostTimer(IdleTimerSource* hostSource);

// While one exists the timer does not fire: a running timer stops (a firing
// on another thread finishes first) and starts again, on the source then in
// charge, when the last pause ends. An editor opening on the host's thread
// holds one until the host's timer is offered, so that no idle step runs on
// our own timer thread beside it.
class Pause {
public:
    Pause();
    ~Pause();
    Pause(const Pause&) = delete;
    Pause& operator=(const Pause&) = delete;
};

}  // namespace IdleRunLoop
