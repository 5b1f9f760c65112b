// A 12-step scale edited in the master's editor as a musician does it, in
// orvix-host edit under a private X server: a ratio typed into the tuning
// table, a drag of another ratio, a row-menu action, a map size typed into
// the scale information, and the keyboard map exported and imported again
// through a stand-in file dialog; then the mapping's reset button, the table
// menu's "Invert scale" and the scale's reset button. After each change the
// tuning the master publishes, read as a client in another process reads it,
// follows; a real client then plays the tuning.
#include <gtest/gtest.h>

#include "support/SkipOutsideCI.h"
#include "tests/master/editor/Creators/CreatorState.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

// After gtest: Xlib's macros would break gtest.
#include "support/MasterEditorSession.h"

using namespace mastersession;

namespace {

// Window pixels at zoom 1: the tuning table's rows and columns, the scale
// information's map-size field and its keyboard-file menu button.
constexpr int kFirstRowMiddle = 332, kRowHeight = 24, kLabelX = 50, kRatioX = 328;
constexpr int kMapSizeX = 142, kMapSizeY = 171;
constexpr int kFileMenuX = 356, kButtonY = 239;
// The reset buttons of the scale information and the tuning table's menu
// button, at the right edges of their boxes.
constexpr int kResetX = 436, kResetScaleY = 146, kResetMapY = 170;
constexpr int kTableMenuX = 932, kTableMenuY = 285;
// The scale information's reference frequency field, and the frequency
// column of the table.
constexpr int kRefFreqX = 200, kRefFreqY = 211;
constexpr int kFreqX = 688;
// The scale creator's display menu button, where the table's heading is.
constexpr int kCreatorViewX = 885, kCreatorViewY = 286;

int rowMiddle(int step) { return kFirstRowMiddle + step * kRowHeight; }

// The pixels of the map-size field's value.
std::vector<uint8_t> mapSizeShown(const windowdriving::Picture& p)
{
    std::vector<uint8_t> band;
    for (int y = kMapSizeY - 8; y < kMapSizeY + 8 && y < p.height; ++y)
        for (int x = kMapSizeX - 12; x < kMapSizeX + 30 && x < p.width; ++x)
            for (int c = 0; c < 4; ++c) band.push_back(p.rgba[(size_t(y) * size_t(p.width) + size_t(x)) * 4 + c]);
    return band;
}

// A menu opened by a click (button 3 for a row's menu): its entry, 18
// pixels apart below the panel's border, chosen by a click.
void chooseEntry(MasterEditorSession& session, int x, int y, int button, int entry, const std::string& what)
{
    EXPECT_EQ(session.click(x, y, button), 0);
    const windowdriving::Area panel = session.waitForMenu(what + " opening").front();
    EXPECT_EQ(session.click(panel.left + 60, panel.top + 1 + 18 * entry + 9), 0);
    session.waitForMenuClosed(what + " closing on its choice");
}

// A value typed into a field opened by a double click, and Return: the
// picture once the field has closed. The double click is sent again while no
// field opens: under the window manager, the second press of a pair can be
// taken by its click-to-focus grab when the first press's focus change
// reaches it first, and never comes to the editor.
windowdriving::Picture typeInto(MasterEditorSession& session, int x, int y, const std::string& text,
                                const std::string& what)
{
    session.doubleClickToOpenField(x, y, what + ": its field opening");
    return session.typeIntoOpenField(what, text);
}

bool near(double a, double b) { return std::fabs(a - b) < 1e-6 * b; }

// The key whose published frequency is the tonic's (261.63 Hz, C3).
int tonicKey()
{
    for (int k = 0; k < 128; ++k)
        if (std::fabs(MasterEditorSession::frequency(k) - 261.6255653) < 0.01) return k;
    return -1;
}

// The first line of a keyboard map that is no comment: its size.
std::string mapSizeLine(const fs::path& kbm)
{
    std::ifstream in(kbm);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '!') return line;
    return {};
}

}  // namespace

TEST(TuningTableSession, ATwelveStepScaleEditedInTheTableIsWhatAClientPlays)
{
    MasterEditorSession session("tuning-table", Desktop::managed);
    if (!session.serverRunning()) SKIP_OUTSIDE_CI("Xvfb or openbox cannot start here");
    ASSERT_EQ(session.open(), "");
    const int tonic = tonicKey();
    ASSERT_GE(tonic, 0);
    ASSERT_LE(tonic + 12, 127);
    const double f0 = MasterEditorSession::frequency(tonic);
    auto published = [&](int step) { return MasterEditorSession::frequency(tonic + step); };
    ASSERT_TRUE(near(published(2), f0 * std::pow(2.0, 2 / 12.0)));

    // A ratio typed into step 2's ratio cell.
    typeInto(session, kRatioX, rowMiddle(2), "9/8", "step 2's ratio");
    session.waitUntil("step 2 at 9/8", [&] { return near(published(2), f0 * 9 / 8); });

    // Step 3's ratio dragged upwards.
    const double step3 = published(3);
    ASSERT_EQ(session.drag(kRatioX, rowMiddle(3), kRatioX, rowMiddle(3) - 120), 0);
    session.waitUntil("step 3 dragged up", [&] { return published(3) > step3 * 1.001; });
    EXPECT_TRUE(near(published(2), f0 * 9 / 8)) << "the drag moved only its own row";

    // The row menu of step 2: "Invert ratio" (its fourth entry) makes 9/8
    // into 16/9, the period over it.
    chooseEntry(session, kLabelX, rowMiddle(2), 3, 3, "step 2's row menu (Invert ratio)");
    session.waitUntil("step 2 at 16/9", [&] { return near(published(2), f0 * 16 / 9); });

    // A map of 7 keys: the eighth key plays the period above the tonic.
    const std::vector<uint8_t> sevenShown = mapSizeShown(typeInto(session, kMapSizeX, kMapSizeY, "7", "the map size"));
    session.waitUntil("the eighth key an octave above the tonic", [&] { return near(published(7), f0 * 2); });

    // The map exported through the dialog, then put back to 12 keys...
    const fs::path kbm = session.folder() / "seven.kbm";
    session.throughDialog("exporting the 7-key map", kbm, [&] {
        chooseEntry(session, kFileMenuX, kButtonY, 1, 1, "the keyboard FILE menu (Export...)");
    });
    session.waitUntil("seven.kbm written", [&] { return !mapSizeLine(kbm).empty(); });
    EXPECT_EQ(mapSizeLine(kbm), "7");
    typeInto(session, kMapSizeX, kMapSizeY, "12", "the map size");
    session.waitUntil("the 12-key map published", [&] { return near(published(7), f0 * std::pow(2.0, 7 / 12.0)); });
    session.waitUntil("the map size shown as 12", [&] { return mapSizeShown(session.picture()) != sevenShown; });
    // ... and imported again: the 7-key map is back, in the tuning and in
    // the scale information.
    session.throughDialog("importing seven.kbm", kbm, [&] {
        chooseEntry(session, kFileMenuX, kButtonY, 1, 0, "the keyboard FILE menu (Import...)");
    });
    session.waitUntil("the imported 7-key map published", [&] { return near(published(7), f0 * 2); });
    session.waitUntil("the map size shown as 7 again", [&] { return mapSizeShown(session.picture()) == sevenShown; });
    EXPECT_TRUE(near(published(2), f0 * 16 / 9));
    EXPECT_FALSE(session.keepPicture("tuning-table-session").empty());

    // The mapping's reset button puts the saved 12-key map back; the steps
    // stay as edited.
    ASSERT_EQ(session.click(kResetX, kResetMapY), 0);
    session.waitUntil("the reset 12-key map published",
                      [&] { return near(published(7), f0 * std::pow(2.0, 7 / 12.0)); });
    EXPECT_TRUE(near(published(2), f0 * 16 / 9));

    // The table menu's "Invert scale" (its seventh entry; the menu opens to
    // the left of the pointer at the window's right edge): step 2's 16/9
    // becomes step 10's 9/8.
    chooseEntry(session, kTableMenuX, kTableMenuY, 1, 6, "the table menu (Invert scale)");
    session.waitUntil("the inverted scale published", [&] { return near(published(10), f0 * 9 / 8); });

    // The scale's reset button puts every step back.
    ASSERT_EQ(session.click(kResetX, kResetScaleY), 0);
    // (The published table is written key by key: both keys are waited for.)
    session.waitUntil("the reset scale published", [&] {
        return near(published(2), f0 * std::pow(2.0, 2 / 12.0)) && near(published(10), f0 * std::pow(2.0, 10 / 12.0));
    });
    EXPECT_FALSE(session.keepPicture("tuning-table-reset").empty());

    // A client in its own process plays the edited tuning.
    const fs::path examples = ORVIX_EXAMPLES;
    const fs::path played = session.folder() / "played.mid";
    ASSERT_EQ(MasterEditorSession::runClient(examples / "just-major.mid", played), 0);
    EXPECT_FALSE(bendsOf(played).empty());
    EXPECT_EQ(session.close().exitCode, 0);
}

// The expanded table turned by the wheel until its last row is cut off at the
// bottom: that row's frequency cell, double-clicked, opens its text field
// (whose frame is clipped at an edge no float holds) and takes a value; the
// editor then closes by itself.
TEST(TuningTableSession, AHalfVisibleRowTakesATypedFrequency)
{
    MasterEditorSession session("half-row", Desktop::managed);
    if (!session.serverRunning()) SKIP_OUTSIDE_CI("Xvfb or openbox cannot start here");
    ASSERT_EQ(session.open(), "");
    const int tonic = tonicKey();
    ASSERT_GE(tonic, 0);
    ASSERT_LE(tonic + 11, 127);
    // DISPLAY, then its "Expand table".
    const windowdriving::Picture unexpanded = session.picture();
    ASSERT_EQ(session.click(767, 18), 0) << "is xdotool installed?";
    session.waitForMenu("the DISPLAY menu opening");
    ASSERT_EQ(session.click(823, 135), 0);
    session.waitForMenuClosed("the DISPLAY menu closing on Expand table");
    constexpr windowdriving::Area kTable{16, 280, 976, 700};
    session.waitUntil("the table expanded", [&] {
        return windowdriving::pixelsIn(session.picture(), kTable) != windowdriving::pixelsIn(unexpanded, kTable);
    });
    // Two notches down and one up over the table: step 11 is cut off at
    // the table's bottom edge. Each notch turns the table.
    for (int button : {5, 5, 4}) {
        ASSERT_EQ(session.click(600, 450, button), 0);
        session.waitForChangeIn(button == 5 ? "the table turned down a notch" : "the table turned up a notch", kTable);
    }
    constexpr int kFreqX = 688, kCutRowY = 591;
    const int retuning = Orvix_GetNotifyKeyForRetuning();
    session.doubleClickToOpenField(kFreqX, kCutRowY, "the cut row's frequency field opening");
    EXPECT_FALSE(session.keepPicture("tuning-table-half-row").empty());
    session.typeIntoOpenField("the cut row's frequency", "500");
    session.waitForRetuning("the typed frequency published", retuning);
    session.waitUntil("step 11 at 500 Hz", [&] { return near(MasterEditorSession::frequency(tonic + 11), 500); });
    EXPECT_EQ(session.close().exitCode, 0);
}

// A reference frequency typed into the scale information is where the tonic
// row's frequency then moves from: a short drag down there lowers the new
// frequency a little, and never brings the old one back.
TEST(TuningTableSession, TheTonicsFrequencyMovesOnFromATypedReference)
{
    MasterEditorSession session("typed-reference", Desktop::managed);
    if (!session.serverRunning()) SKIP_OUTSIDE_CI("Xvfb or openbox cannot start here");
    ASSERT_EQ(session.open(), "");
    const int tonic = tonicKey();
    ASSERT_GE(tonic, 0);
    const double f0 = MasterEditorSession::frequency(tonic);
    typeInto(session, kRefFreqX, kRefFreqY, "3000", "the reference frequency");
    session.waitUntil("the typed reference published", [&] { return MasterEditorSession::frequency(tonic) > 2 * f0; });
    const double typed = MasterEditorSession::frequency(tonic);
    const int retuning = Orvix_GetNotifyKeyForRetuning();
    ASSERT_EQ(session.drag(kFreqX, rowMiddle(0), kFreqX, rowMiddle(0) + 20), 0);
    session.waitForRetuning("the tonic's drag published", retuning);
    session.waitUntil("the tonic lowered", [&] { return MasterEditorSession::frequency(tonic) < typed; });
    EXPECT_GT(MasterEditorSession::frequency(tonic), 0.9 * typed) << "moved from the typed reference";
    EXPECT_EQ(session.close().exitCode, 0);
}

// While a scale creator builds the active scale, the tuning table shown in
// the creator's place takes no drag: the steps stay the creator's. A
// reference frequency typed afterwards, which the creator leaves to the
// user, shows that the editor took the input before it.
TEST(TuningTableSession, AScaleACreatorBuildsTakesNoEditsInTheTable)
{
    MasterEditorSession session("creator-table", Desktop::managed);
    if (!session.serverRunning()) SKIP_OUTSIDE_CI("Xvfb or openbox cannot start here");
    // The example's scale under Rank 1 ET; the creator's box switched to
    // the tuning table (its display menu's second entry).
    ASSERT_EQ(session.open({"--state-in", creatorState(session.folder(), 0).string()}), "");
    chooseEntry(session, kCreatorViewX, kCreatorViewY, 1, 1, "the creator's display menu (the tuning table)");
    session.waitForChange("the tuning table shown");
    // The white keys above C play steps 1 to 6 (the black keys none).
    constexpr int kStepKeys[] = {62, 64, 65, 67, 69, 71};
    auto steps = [&] {
        std::vector<double> ratios;
        for (int key : kStepKeys)
            ratios.push_back(MasterEditorSession::frequency(key) / MasterEditorSession::frequency(60));
        return ratios;
    };
    const std::vector<double> before = steps();
    const double c = MasterEditorSession::frequency(60);
    // The example's macros give the table its macro adjustment column: the
    // ratio's text stands further left.
    constexpr int kNarrowRatioX = 295;
    ASSERT_EQ(session.drag(kNarrowRatioX, rowMiddle(1), kNarrowRatioX, rowMiddle(1) - 120), 0);
    EXPECT_FALSE(session.keepPicture("creator-table").empty());
    typeInto(session, kRefFreqX, kRefFreqY, "220", "the reference frequency");
    session.waitUntil("the typed reference published",
                      [&] { return !near(MasterEditorSession::frequency(60), c); });
    const std::vector<double> after = steps();
    for (size_t k = 0; k < before.size(); ++k)
        EXPECT_TRUE(near(after[k], before[k])) << "the table moved the creator's step on key " << kStepKeys[k];
    EXPECT_EQ(session.close().exitCode, 0);
}
