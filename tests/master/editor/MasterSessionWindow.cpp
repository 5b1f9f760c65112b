// The master's editor open in its own process publishes the tuning it
// edits: a client in another process plays it exactly as a client beside
// the master in one process does (the README's example).
#include <gtest/gtest.h>

#include "support/SkipOutsideCI.h"

#include <cmath>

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
