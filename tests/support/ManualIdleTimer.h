#pragma once
// The editors' idle timer fires only when a test says so, on the test's own
// thread.

#include "Platform/os/IdleRunLoop.h"

struct ManualIdleTimer {
    ManualIdleTimer() { IdleRunLoop::offerHostTimer(&source); }
    ~ManualIdleTimer() { IdleRunLoop::withdrawHostTimer(&source); }
    ManualIdleTimer(const ManualIdleTimer&) = delete;
    ManualIdleTimer& operator=(const ManualIdleTimer&) = delete;
    ManualTimerSource source;
};
