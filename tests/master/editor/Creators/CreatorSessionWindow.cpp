// Each scale creator in the master's editor as a musician meets it: the
// editor opens on a scale the creator built, a wheel step on one of the
// creator's controls rebuilds the scale, and the tuning a client reads from
// another process follows, as does a client playing in another process.
#include <gtest/gtest.h>

#include "support/SkipOutsideCI.h"
#include "tests/master/editor/Creators/CreatorState.h"

#include <array>
#include <cmath>

// After gtest: Xlib's macros would break gtest.
#include "support/MasterEditorSession.h"

using namespace mastersession;

namespace {

// Every key from C2 to C6 in turn, 1/48 of a beat each: what a client plays to
// follow the whole published table.
fs::path chromaticRun(const fs::path& folder)
{
    MidiFile file;
    file.division = 480;
    file.tracks.emplace_back();
    for (uint8_t key = 36; key <= 84; ++key) {
        const uint32_t tick = uint32_t(key - 36) * 10;
        file.tracks[0].events.push_back({tick, {0x90, key, 100}});
        file.tracks[0].events.push_back({tick + 8, {0x80, key, 0}});
    }
    const fs::path path = folder / "chromatic.mid";
    std::string error;
    writeMidiFile(path.string(), file, error);
    return path;
}

// The bends a client in another process plays for the run under the
// published tuning.
std::vector<std::pair<int, int>> clientBends(const fs::path& folder, const fs::path& run, const std::string& label)
{
    const fs::path played = folder / (label + ".mid");
    EXPECT_EQ(MasterEditorSession::runClient(run, played, {"--set", "1=MIDI PB", "--set", "2=Poly"}), 0);
    return bendsOf(played);
}

std::array<double, 128> published()
{
    std::array<double, 128> table{};
    for (int k = 0; k < 128; ++k) table[size_t(k)] = MasterEditorSession::frequency(k);
    return table;
}

// The creator box's section starts at (16, 300) of the editor; a point on
// one control of each creator's page (a labelled row, or a grid
// cell below the grid's heading).
// A row takes a wheel step; a grid cell (the table keeps the wheel for
// scrolling) an upward drag.
struct CreatorEdit {
    const char* creator;
    int x, y;
    bool drag;
};
constexpr CreatorEdit kEdits[] = {
    {"Rank 1 ET: DIVISIONS", 16 + 148, 300 + 21, false},  {"Rank 2: UP", 16 + 148, 300 + 43, false},
    {"Rank 2 MOS: UP", 16 + 148, 300 + 65, false},        {"Rank 3: UP 1 (grid)", 16 + 348, 300 + 39, true},
    {"Rank 3 PB: POSITION 1 (grid)", 16 + 348, 300 + 39, true}, {"Harmonic series: UPPER", 16 + 148, 300 + 21, false},
};

}  // namespace

// Each creator in a session of its own, so that the sessions share out
// among the test's runs.
class EachCreator : public testing::TestWithParam<int> {};

TEST_P(EachCreator, RebuildsTheScaleFromTheEditorAndTheClientFollows)
{
    const int c = GetParam();
    const CreatorEdit& edit = kEdits[c];
    MasterEditorSession session("creator-" + std::to_string(c));
    if (!session.serverRunning()) SKIP_OUTSIDE_CI("Xvfb cannot start here");
    const fs::path state = creatorState(session.folder(), c);
    ASSERT_EQ(session.open({"--state-in", state.string()}), "") << edit.creator;
    session.keepPicture("creator-" + std::to_string(c) + "-before");
    const std::array<double, 128> before = published();
    const fs::path run = chromaticRun(session.folder());
    const auto bendsBefore = clientBends(session.folder(), run, "before");
    const int notice = Orvix_GetNotifyKeyForRetuning();
    if (edit.drag)
        ASSERT_EQ(session.drag(edit.x, edit.y, edit.x, edit.y - 40), 0);
    else
        ASSERT_EQ(session.click(edit.x, edit.y, 4), 0);  // a wheel step up
    session.waitForRetuning(std::string("the rebuilt scale published: ") + edit.creator, notice);
    // The table a client reads comes to differ.
    session.waitUntil(std::string("the published table changed: ") + edit.creator,
                      [&] { return published() != before; });
    session.waitForChange(std::string("the creator's view redrawn: ") + edit.creator);
    // The client follows: the run comes out with other bends.
    const auto bendsAfter = clientBends(session.folder(), run, "after");
    EXPECT_FALSE(bendsAfter.empty()) << edit.creator;
    EXPECT_NE(bendsAfter, bendsBefore) << edit.creator;
    EXPECT_FALSE(session.keepPicture("creator-" + std::to_string(c)).empty());
    EXPECT_EQ(session.close().exitCode, 0) << edit.creator;
}
INSTANTIATE_TEST_SUITE_P(CreatorSession, EachCreator, testing::Range(0, int(std::size(kEdits))));

// The DIVISIONS field's box, and its white pixels (an open field is a
// black box: only its typed text and caret are white).
constexpr windowdriving::Area kDivisionsField{140, 314, 296, 330};
int whiteInField(const windowdriving::Picture& p)
{
    int white = 0;
    for (int y = kDivisionsField.top; y < kDivisionsField.bottom; ++y)
        for (int x = kDivisionsField.left; x < kDivisionsField.right; ++x) {
            const uint8_t* pixel = &p.rgba[size_t((y * p.width + x) * 4)];
            white += pixel[0] > 0xC0 && pixel[1] > 0xC0 && pixel[2] > 0xC0;
        }
    return white;
}

// A number typed into a creator's field (a double click opens it, Return
// commits) shows as it is typed and rebuilds the scale: 19 divisions of the
// octave on consecutive keys.
TEST(CreatorSession, ATypedDivisionCountShowsAndRebuildsTheScale)
{
    MasterEditorSession session("creator-typed", Desktop::managed);
    if (!session.serverRunning()) SKIP_OUTSIDE_CI("Xvfb or openbox cannot start here");
    ASSERT_EQ(session.open({"--state-in", creatorState(session.folder(), 0).string()}), "");
    const int notice = Orvix_GetNotifyKeyForRetuning();
    session.doubleClickToOpenField(kEdits[0].x, kEdits[0].y, "the DIVISIONS field opening");
    // The offered "12", selected, is replaced by what is typed.
    ASSERT_EQ(session.type("19"), 0);
    session.waitUntil("19 shown as it is typed", [&] { return whiteInField(session.picture()) > 20; });
    EXPECT_FALSE(session.keepPicture("creator-typed").empty());
    ASSERT_EQ(session.keys({"Return"}), 0);
    session.waitForFields("the DIVISIONS field closing on 19", 0);
    session.waitForRetuning("the 19 divisions published", notice);
    const double step = std::pow(2.0, 1.0 / 19);
    session.waitUntil("a nineteenth of the octave on consecutive keys", [&] {
        return std::abs(MasterEditorSession::frequency(61) / MasterEditorSession::frequency(60) - step) < 1e-9;
    });
    EXPECT_NEAR(MasterEditorSession::frequency(79) / MasterEditorSession::frequency(60), 2.0, 1e-9);
    EXPECT_EQ(session.close().exitCode, 0);
}

// A double click on a creator's menu field opens its choices beside it; a
// size typed there, then Return, picks it: seven steps of the 3/2 chain
// (six up) make the Pythagorean scale, whose E is 81/64.
TEST(CreatorSession, ASizeTypedIntoTheMosStepsChoicesPicksIt)
{
    MasterEditorSession session("creator-mos-steps", Desktop::managed);
    if (!session.serverRunning()) SKIP_OUTSIDE_CI("Xvfb or openbox cannot start here");
    ASSERT_EQ(session.open({"--state-in", creatorState(session.folder(), 2).string()}), "");
    const int notice = Orvix_GetNotifyKeyForRetuning();
    ASSERT_EQ(session.doubleClick(16 + 124, 300 + 44), 0);  // STEPS
    const windowdriving::Area choices = session.waitForMenu("the STEPS choices opening").front();
    EXPECT_FALSE(session.keepPicture("creator-mos-steps-menu").empty());
    ASSERT_EQ(session.type("7"), 0);
    session.waitForChangeIn("7 typed into the choices (its entry lit)", choices);
    ASSERT_EQ(session.keys({"Return"}), 0);
    session.waitForMenuClosed("the STEPS choices closing on 7");
    session.waitForRetuning("the seven-step scale published", notice);
    session.waitUntil("E at 81/64 above C", [&] {
        return std::abs(MasterEditorSession::frequency(64) / MasterEditorSession::frequency(60) - 81.0 / 64) < 1e-9;
    });
    EXPECT_NEAR(MasterEditorSession::frequency(65) / MasterEditorSession::frequency(60), 729.0 / 512, 1e-9);  // on F
    EXPECT_EQ(session.close().exitCode, 0);
}

// The MODE PATTERN field below the creator's tuning line: a pattern typed
// there (a double click opens it, Return commits) rebuilds the scale from
// the creator's steps, and the field then shows the pattern.
TEST(CreatorSession, AModePatternTypedBelowTheCreatorsLineRebuildsTheScale)
{
    MasterEditorSession session("creator-mode", Desktop::managed);
    if (!session.serverRunning()) SKIP_OUTSIDE_CI("Xvfb or openbox cannot start here");
    ASSERT_EQ(session.open({"--state-in", creatorState(session.folder(), 0).string()}), "");
    const std::array<double, 128> before = published();
    const int notice = Orvix_GetNotifyKeyForRetuning();
    // The field: the creator box at (16, 272), the field at (166, 184) in it.
    // Double-clicked again when a loaded machine took the two clicks apart.
    session.doubleClickToOpenField(16 + 250, 272 + 192, "the MODE PATTERN field: its field opening");
    session.typeIntoOpenField("the MODE PATTERN field", "2 2 1 2 2 2 2");
    session.waitForRetuning("the scale of the mode pattern published", notice);
    session.waitUntil("the published table changed", [&] { return published() != before; });
    EXPECT_FALSE(session.keepPicture("creator-mode-pattern").empty());
    EXPECT_EQ(session.close().exitCode, 0);
}
