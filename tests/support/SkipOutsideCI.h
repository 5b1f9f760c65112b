#pragma once
// The one rule for tests that need a tool the machine may lack (Xvfb,
// xdotool, offscreen OpenGL): on a developer's machine they are skipped; in
// CI (environment variable CI set), which installs every such tool, the
// same test fails, so a broken install cannot pass as a skip.

#include <cstdlib>

#include <gtest/gtest.h>

inline bool runningInCI()
{
    const char* ci = std::getenv("CI");
    return ci && *ci;
}

// Ends the test: a skip outside CI, a failure in it.
#define SKIP_OUTSIDE_CI(reason)                                                                                        \
    do {                                                                                                               \
        if (runningInCI()) FAIL() << (reason) << " (CI is set: it must run here)";                                     \
        GTEST_SKIP() << (reason);                                                                                      \
    } while (0)
