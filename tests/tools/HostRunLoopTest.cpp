// The editing host's run loop hands the host's own connection its input when
// that input was already read into memory: the socket shows nothing then, and
// a close request read during a round trip would otherwise wait forever.
#include "tools/orvix-host/HostRunLoop.h"

#include <gtest/gtest.h>

#include <unistd.h>

TEST(HostRunLoop, InputAlreadyReadIsHandledThoughTheDescriptorIsQuiet)
{
    int quiet[2];
    ASSERT_EQ(pipe(quiet), 0);  // nothing is ever written
    host::HostRunLoop loop;
    int queued = 2, handled = 0;
    loop.watch(
        quiet[0], [&] { handled += queued, queued = 0; }, [&] { return queued > 0; });
    loop.runOnce(host::HostRunLoop::Clock::now() + std::chrono::hours(1));
    EXPECT_EQ(handled, 2);
    // Nothing buffered and nothing readable: the function is not run.
    loop.flush();
    EXPECT_EQ(handled, 2);
    close(quiet[0]);
    close(quiet[1]);
}
