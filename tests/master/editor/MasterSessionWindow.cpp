// The master's editor open in its own process publishes the tuning it
// edits: a client in another process plays it exactly as a client beside
// the master in one process does (the README's example).
#include <gtest/gtest.h>

#include "support/SkipOutsideCI.h"

#include <algorithm>
#include <cmath>
#include <csignal>

// After gtest: Xlib's macros would break gtest.
#include "support/MasterEditorSession.h"

using namespace mastersession;

TEST(MasterSession, AClientInAnotherProcessPlaysWhatTheOpenEditorPublishes)
{
    MasterEditorSession session("published");
    if (!session.serverRunning()) SKIP_OUTSIDE_CI("Xvfb cannot start here");
    const std::string examples = ORVIX_EXAMPLES;
    const std::string state = examples + "/just-major-state.json", midi = examples + "/just-major.mid";

    const fs::path together = session.folder() / "together.mid";
    ASSERT_EQ(windowdriving::run({kHost, "run", "--midi", midi, "--midi-out", together.string(), "--beside", kMaster,
                                  "--state-in", state, "--plugin", kClient}),
              0);

    ASSERT_EQ(session.open({"--state-in", state}), "");
    EXPECT_NEAR(MasterEditorSession::frequency(64), 330.0, 1e-6);  // E, 5/4 above C at 264 Hz
    const fs::path apart = session.folder() / "apart.mid";
    ASSERT_EQ(MasterEditorSession::runClient(midi, apart), 0);
    EXPECT_FALSE(bendsOf(apart).empty());
    EXPECT_EQ(bendsOf(apart), bendsOf(together));
    EXPECT_FALSE(session.keepPicture("master-session").empty());
    EXPECT_EQ(session.close().exitCode, 0);
}

// A master opened while another holds the tuning shows TAKE OVER at the left
// of its status line; a click on it makes it the master the clients hear,
// and the button goes.
TEST(MasterSession, ADisplacedMasterTakesOverWithItsButton)
{
    MasterEditorSession session("take-over");
    if (!session.serverRunning()) SKIP_OUTSIDE_CI("Xvfb cannot start here");
    // The first master: in a process of its own, until stopped.
    const pid_t first = windowdriving::start({kHost, "run", "--until-stopped", "--plugin", kMaster},
                                             nullptr, (session.folder() / "first.log").string());
    ASSERT_GT(first, 0);
    struct Stop {
        pid_t pid;
        ~Stop()
        {
            kill(pid, SIGTERM);
            windowdriving::finish(pid, "the first master stopping");
        }
    } stop{first};
    session.waitUntil("the first master registered", [&] { return Orvix_GetMasterProcessId() == first; });
    ASSERT_EQ(session.open(), "");
    // The button: the status line's left end, at (16, 656) of the editor,
    // light text on the editor's black.
    const windowdriving::Area button{16, 656, 112, 677};
    const auto buttonText = [&] {
        const std::vector<uint8_t> pixels = windowdriving::pixelsIn(session.picture(), button);
        return std::any_of(pixels.begin(), pixels.end(), [](uint8_t v) { return v > 100; });
    };
    session.waitUntil("TAKE OVER shown", buttonText);
    EXPECT_FALSE(session.keepPicture("take-over-before").empty());
    ASSERT_EQ(session.click(16 + 44, 656 + 10), 0);
    session.waitUntil("the editor's master registered",
                      [&] { return Orvix_GetMasterProcessId() != first && Orvix_GetMasterProcessId() > 0; });
    session.waitUntil("TAKE OVER gone", [&] { return !buttonText(); });
    EXPECT_FALSE(session.keepPicture("take-over-after").empty());
    EXPECT_EQ(session.close().exitCode, 0);
}
