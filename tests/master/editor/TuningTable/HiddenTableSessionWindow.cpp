// The tuning table's columns changing while a creator's settings stand in
// its place, in the master's editor open in its own process: a scale of
// steps active (its table built), a Rank 1 ET scale chosen in the list, a
// Transpose macro added on the MACROS page (the hidden table takes the
// macro adjustment column), back to SCALES and to the scale of steps. The
// editor keeps running and shows the table whole; the pictures of each step
// stay in the build folder (hidden-table-*.png).
#include <gtest/gtest.h>

#include "support/SkipOutsideCI.h"

#include <fstream>

// After gtest: Xlib's macros would break gtest.
#include "support/MasterEditorSession.h"

using namespace mastersession;

namespace {

// A just major scale on the white keys from middle C (active), and a scale
// a Rank 1 ET creator makes.
std::string stepsAndCreatorState()
{
    const std::string definition =
        R"({"name": "%s", "tonickey": 60, "refkey": 69, "reffreq": 440, "octsize": 7, "octscale": 2,
            "octscalediv": 1, "mapsize": 12, "mapping": [0, -1, 1, -1, 2, 3, -1, 4, -1, 5, -1, 6],
            "steps": [{"num": 9, "den": 8}, {"num": 5, "den": 4}, {"num": 4, "den": 3}, {"num": 3, "den": 2},
                      {"num": 5, "den": 3}, {"num": 15, "den": 8}, {"num": 2, "den": 1}]})";
    const auto named = [&](const std::string& name) {
        std::string d = definition;
        d.replace(d.find("%s"), 2, name);
        return d;
    };
    return R"({"ab": [], "activeScale": 0, "morphScale": 0, "refScaleIndex": -1, "scales": [{"scaleDef": )" +
           named("Just major") + R"(}, {"scaleDef": )" + named("Equal") + R"(, "scaleCache": )" + named("Equal") +
           R"(, "scaleCreator": 0}]})";
}

// Editor pixels: the page selector, the scale list's rows (SCALES page),
// the macro list's add row (MACROS page).
constexpr int kPageSelectorX = 676, kPageSelectorY = 16;
constexpr int kScaleRowX = 905, kFirstScaleRowY = 116, kRowHeight = 24;
constexpr int kInsertX = 251, kListRowY = 112;
// Transpose is the add menu's ninth item.
constexpr int kTransposeItem = 9;

}  // namespace

TEST(HiddenTableSession, ColumnsThatComeWhileTheTableIsHiddenKeepTheEditorRunning)
{
    MasterEditorSession session("hidden-table");
    if (!session.serverRunning()) SKIP_OUTSIDE_CI("Xvfb cannot start here");
    const fs::path state = session.folder() / "steps-and-creator.json";
    std::ofstream(state) << stepsAndCreatorState();
    ASSERT_EQ(session.open({"--state-in", state.string()}), "");
    EXPECT_FALSE(session.keepPicture("hidden-table-1-steps").empty());

    session.click(kScaleRowX, kFirstScaleRowY + kRowHeight);
    session.waitForChange("the creator's scale chosen in the list");
    EXPECT_FALSE(session.keepPicture("hidden-table-2-creator").empty());

    // A menu opened by a click, an entry chosen by keys, its effect shown.
    const auto choose = [&](int x, int y, std::vector<std::string> keys, const std::string& entry) {
        session.click(x, y);
        session.waitForMenu("a menu opening for " + entry);
        keys.push_back("Return");
        session.keys(keys);
        session.waitForMenuClosed("the menu closing on " + entry);
        session.waitForChange(entry + " shown");
    };
    choose(kPageSelectorX, kPageSelectorY, {"Down"}, "the MACROS page");
    choose(kInsertX, kListRowY, std::vector<std::string>(kTransposeItem, "Down"), "a Transpose macro");
    EXPECT_FALSE(session.keepPicture("hidden-table-3-transpose").empty());

    choose(kPageSelectorX, kPageSelectorY, {"Up"}, "the SCALES page");
    EXPECT_FALSE(session.keepPicture("hidden-table-4-scales").empty());

    session.click(kScaleRowX, kFirstScaleRowY);
    session.waitForChange("the scale of steps chosen, its table shown");
    EXPECT_FALSE(session.keepPicture("hidden-table-5-table").empty());

    const windowdriving::ClosedHost closed = session.close();
    EXPECT_EQ(closed.exitCode, 0) << closed.report;
}
