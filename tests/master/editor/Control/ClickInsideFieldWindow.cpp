// A click inside an open text field, under a window manager as on every
// desktop: the manager focuses the window clicked into before the press
// reaches the editor, which is no loss of the keyboard. The click places
// the caret, the keys typed after it go on into the field, and Escape then
// leaves the value as it was: a step's cents, a scale's name and a Rank 3
// generator.
#include <gtest/gtest.h>

#include "support/SkipOutsideCI.h"
#include "tests/master/editor/Creators/CreatorState.h"

// After gtest: Xlib's macros would break gtest.
#include "support/MasterEditorSession.h"

using namespace mastersession;

namespace {

// Window pixels at zoom 1: step 2's and step 3's CENTS cells in the tuning
// table, the first scale's NAME cell in the scale list, and its name
// shown in the scale information.
constexpr int kCentsX = 507, kStep2Y = 380, kStep3Y = 404;
constexpr int kNameX = 668, kNameY = 116;
constexpr windowdriving::Area kNameShown{130, 54, 330, 74};
// The Rank 3 creator's first generator: its CENTS cell, and both
// generators' rows.
constexpr int kGeneratorX = 231, kGeneratorY = 339;
constexpr windowdriving::Area kGenerators{16, 326, 976, 376};

// A field opened by a double click at (x, y), `typed` added at its end, a
// click inside it and `more` typed where the click put the caret, each
// waited for; then Escape, and the field closes.
void clickInsideThenEscape(MasterEditorSession& session, int x, int y, const std::string& typed,
                           const std::string& more, const std::string& what)
{
    const windowdriving::Area field = session.doubleClickToOpenField(x, y, what + ": its field opening");
    ASSERT_EQ(session.keys({"End"}), 0);
    ASSERT_EQ(session.type(typed), 0);
    session.waitForChangeIn(what + ": " + typed + " typed at its end", field);
    ASSERT_EQ(session.click(field.left + field.width() / 4, (field.top + field.bottom) / 2), 0);
    session.waitForChangeIn(what + ": the click inside it shown", field);
    ASSERT_EQ(session.type(more), 0);
    session.waitForChangeIn(what + ": " + more + " typed after the click", field);
    EXPECT_EQ(windowdriving::textFields(session.picture()).size(), 1u) << what << ": the click closed the field";
    ASSERT_EQ(session.keys({"Escape"}), 0);
    session.waitForFields(what + ": its field closing on Escape", 0);
}

}  // namespace

TEST(ClickInsideField, PlacesTheCaretAndEscapeStillKeepsTheValue)
{
    MasterEditorSession session("click-inside-field", Desktop::managed);
    if (!session.serverRunning()) SKIP_OUTSIDE_CI("Xvfb or openbox cannot start here");
    ASSERT_EQ(session.open(), "");
    const double step2 = MasterEditorSession::frequency(62), step3 = MasterEditorSession::frequency(63);

    clickInsideThenEscape(session, kCentsX, kStep2Y, "5", "9", "step 2's cents");
    const std::vector<uint8_t> name = windowdriving::pixelsIn(session.picture(), kNameShown);
    clickInsideThenEscape(session, kNameX, kNameY, "X", "Y", "the scale's name");
    EXPECT_FALSE(session.keepPicture("click-inside-field").empty());
    session.waitUntil("the scale's name shown as it was",
                      [&] { return windowdriving::pixelsIn(session.picture(), kNameShown) == name; });

    // A value committed with Return after them is published after anything
    // they would have committed.
    const int retuning = Orvix_GetNotifyKeyForRetuning();
    session.doubleClickToOpenField(kCentsX, kStep3Y, "step 3's cents: its field opening");
    session.typeIntoOpenField("step 3's cents", "350");
    session.waitForRetuning("step 3 at 350 cents published", retuning);
    session.waitUntil("step 3 retuned", [&] { return MasterEditorSession::frequency(63) != step3; });
    EXPECT_EQ(MasterEditorSession::frequency(62), step2) << "Escape kept step 2's cents";
    EXPECT_EQ(session.close().exitCode, 0);
}

TEST(ClickInsideField, OfARank3GeneratorKeepsItOnEscape)
{
    MasterEditorSession session("click-inside-generator", Desktop::managed);
    if (!session.serverRunning()) SKIP_OUTSIDE_CI("Xvfb or openbox cannot start here");
    ASSERT_EQ(session.open({"--state-in", creatorState(session.folder(), 3).string()}), "");
    // The generators as the settled editor shows them: once a field of
    // theirs has opened and closed again.
    session.doubleClickToOpenField(kGeneratorX, kGeneratorY, "the first generator's cents: its field opening");
    ASSERT_EQ(session.keys({"Escape"}), 0);
    session.waitForFields("the first generator's field closing on Escape", 0);
    const std::vector<uint8_t> generators = windowdriving::pixelsIn(session.picture(), kGenerators);
    clickInsideThenEscape(session, kGeneratorX, kGeneratorY, "5", "9", "the first generator's cents");
    session.waitUntil("the generators shown as they were",
                      [&] { return windowdriving::pixelsIn(session.picture(), kGenerators) == generators; });
    EXPECT_EQ(session.close().exitCode, 0);
}
