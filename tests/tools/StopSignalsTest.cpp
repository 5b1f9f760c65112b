// A first SIGINT or SIGTERM asks for a clean end; a second one ends the
// process even when the clean end never comes (a UI thread that is stuck).
#include "tools/orvix-host/StopSignals.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

int askedPipe = -1;

void askedToStop(int signal)
{
    const char byte = char(signal);
    [[maybe_unused]] const ssize_t written = write(askedPipe, &byte, 1);
}

// A child that catches the stop signals and then never looks at a stop
// request again; the signal numbers it was asked to stop by come back on a pipe.
pid_t stuckChild(int& asked)
{
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        askedPipe = fds[1];
        host::catchStopSignals(askedToStop);
        const char ready = 0;
        [[maybe_unused]] const ssize_t written = write(askedPipe, &ready, 1);
        for (;;) pause();
    }
    close(fds[1]);
    asked = fds[0];
    char ready = 1;
    if (read(asked, &ready, 1) != 1 || ready != 0) return -1;
    return child;
}

}  // namespace

TEST(StopSignals, TheFirstSignalAsksAndTheSecondEndsAStuckProcess)
{
    for (const auto& [first, second] : {std::pair{SIGINT, SIGINT}, {SIGTERM, SIGTERM}, {SIGINT, SIGTERM}}) {
        int asked = -1;
        const pid_t child = stuckChild(asked);
        ASSERT_GT(child, 0);
        ASSERT_EQ(kill(child, first), 0);
        char signal = 0;
        ASSERT_EQ(read(asked, &signal, 1), 1);
        EXPECT_EQ(signal, char(first)) << "the first signal only asks";
        ASSERT_EQ(kill(child, second), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), second);
        EXPECT_EQ(read(asked, &signal, 1), 0) << "the second signal asked again instead of ending the process";
        close(asked);
    }
}
