// The master's editor in its own process, driven as a musician drives it: a
// ratio typed into a tuning-table cell, a drag of a cell and an entry of a
// row's menu each move the tuning a client in another process reads, and one
// press of UNDO takes each back.
#include <gtest/gtest.h>

#include "support/SkipOutsideCI.h"

#include <cmath>

// After gtest: Xlib's macros would break gtest.
#include "support/MasterEditorSession.h"

using namespace mastersession;

namespace {

// The just major scale of the examples: C at 264 Hz, D 9/8 above it in the
// tuning table's second row.
constexpr int kD = 62;
constexpr double kTonic = 264.0, kDBefore = 297.0;
constexpr int kRowD = 356, kStepX = 73, kRatioX = 294;
constexpr int kUndoX = 18, kUndoY = 17;
// The row menu opens at the pointer: its "Invert ratio" entry.
constexpr int kMenuX = 125, kInvertY = 420;

double d() { return MasterEditorSession::frequency(kD); }

}  // namespace

TEST(GestureSession, TypedDraggedAndMenuEditsAreOneUndoStepEach)
{
    MasterEditorSession session("gestures");
    if (!session.serverRunning()) SKIP_OUTSIDE_CI("Xvfb cannot start here");
    const std::string examples = ORVIX_EXAMPLES;
    ASSERT_EQ(session.open({"--state-in", examples + "/just-major-state.json"}), "");
    ASSERT_NEAR(d(), kDBefore, 1e-6);
    // What a client in another process plays of the example's melody.
    const std::string melody = examples + "/just-major.mid";
    auto clientBends = [&](const char* name) {
        const fs::path out = session.folder() / name;
        EXPECT_EQ(MasterEditorSession::runClient(melody, out), 0);
        return bendsOf(out);
    };
    const auto bendsBefore = clientBends("before.mid");
    ASSERT_FALSE(bendsBefore.empty());
    // One press of UNDO brings D back exactly (a second press would be
    // needed for an edit of two steps: the wait would never end).
    auto undoOnce = [&](const std::string& edit) {
        ASSERT_EQ(session.click(kUndoX, kUndoY), 0);
        session.waitUntil("UNDO taking back the " + edit, [] { return d() == kDBefore; });
    };

    // A ratio typed into D's ratio cell.
    // Double-clicked again when a loaded machine took the two clicks apart.
    session.doubleClickToOpenField(kRatioX, kRowD, "D's ratio: its field opening");
    session.typeIntoOpenField("D's ratio", "8/7");
    session.waitUntil("the typed 8/7 published", [] { return std::fabs(d() - kTonic * 8 / 7) < 1e-6; });
    EXPECT_NE(clientBends("typed.mid"), bendsBefore) << "the client plays the typed ratio";
    undoOnce("typed ratio");

    // A drag upwards on D's ratio.
    ASSERT_EQ(session.drag(kRatioX, kRowD, kRatioX, kRowD - 100, 5), 0);
    session.waitUntil("the dragged ratio published", [] { return d() > kDBefore + 1.0; });
    undoOnce("drag");

    // "Invert ratio" from D's row menu: 9/8 becomes 16/9.
    ASSERT_EQ(session.click(kStepX, kRowD, 3), 0);
    session.waitForMenu("D's row menu opening");
    ASSERT_EQ(session.click(kMenuX, kInvertY), 0);
    session.waitForMenuClosed("D's row menu closing on Invert ratio");
    session.waitUntil("the inverted ratio published", [] { return std::fabs(d() - kTonic * 16 / 9) < 1e-6; });
    undoOnce("menu's Invert ratio");

    EXPECT_EQ(clientBends("undone.mid"), bendsBefore) << "the client plays the scale as it was";
    EXPECT_FALSE(session.keepPicture("gesture-session").empty());
    EXPECT_EQ(session.close().exitCode, 0);
}
