// A double click on the row the scale list shows only in part, in
// orvix-host edit of the master under a private X server: the first click
// makes that scale active and scrolls its row into view, and the double
// click still opens that row's name for typing, as a musician renaming the
// scale expects; no other scale becomes active or changes its name.
#include <gtest/gtest.h>

#include "support/SkipOutsideCI.h"

#include "support/SavedState.h"

#include <cJSON.h>

#include <cmath>
#include <fstream>

// After gtest: Xlib's macros would break gtest.
#include "support/MasterEditorSession.h"

using namespace mastersession;

namespace {

constexpr int kScales = 24;

// Equal-step scales named by their row, the reference key 60 sounding at
// 200 Hz plus the row: rows 1 and 9 of 7 steps, rows 2 and 11 of 5, the
// others of 12. Their STEPS cells tell where the list is scrolled to.
int stepsOf(int n) { return n == 1 || n == 9 ? 7 : n == 2 || n == 11 ? 5 : 12; }

std::string scaleJSON(int n)
{
    const int size = stepsOf(n);
    std::string steps, mapping;
    for (int k = 1; k <= size; ++k) {
        steps += (k > 1 ? ", " : "") + std::string("{\"num\": ") + std::to_string(std::pow(2.0, double(k) / size)) +
                 ", \"den\": 1}";
        mapping += (k > 1 ? ", " : "") + std::to_string(k - 1);
    }
    return R"({"scaleDef": {"name": "Scale )" + std::to_string(n) +
           R"(", "tonickey": 60, "refkey": 60, "reffreq": )" + std::to_string(200 + n) + R"(, "octsize": )" +
           std::to_string(size) +
           R"(, "octscale": 2, "octscalediv": 1, "mapsize": )" + std::to_string(size) + R"(, "mapping": [)" + mapping +
           R"(], "steps": [)" + steps + "]}}";
}

std::string stateJSON()
{
    std::string scales;
    for (int n = 0; n < kScales; ++n) scales += (n ? ", " : "") + scaleJSON(n);
    return R"({"ab": [], "activeScale": 0, "morphScale": 0, "refScaleIndex": -1, "scales": [)" + scales + "]}";
}

// The list's rows in the editor's pixels: the middle of the first shown
// row, the STEPS and NAME columns; the list ends at y 256, where the
// seventh shown row (from y 248) is cut.
constexpr int kFirstRowY = 116, kRowHeight = 24, kStepsX = 905, kNameX = 700, kSliverY = 251;
int rowY(int shown) { return kFirstRowY + kRowHeight * shown; }

// The pixels of the STEPS cell of the row shown at that place.
std::vector<uint8_t> stepsCell(const windowdriving::Picture& p, int shown)
{
    std::vector<uint8_t> cell;
    for (int y = rowY(shown) - 7; y <= rowY(shown) + 7; ++y)
        for (int x = 880; x < 950; ++x)
            if (p.contains(x, y))
                for (int c = 0; c < 3; ++c) cell.push_back(p.at(x, y)[c]);
    return cell;
}

}  // namespace

TEST(ScaleListDoubleClick, ADoubleClickOnAPartlyShownRowOpensThatRowsName)
{
    MasterEditorSession session("scale-list-double-click");
    if (!session.serverRunning()) SKIP_OUTSIDE_CI("Xvfb cannot start here");
    const fs::path in = session.folder() / "scales.json", out = session.folder() / "saved.json";
    std::ofstream(in) << stateJSON();
    ASSERT_EQ(session.open({"--state-in", in.string(), "--state-out", out.string()}), "");

    // Nine notches down scroll nine rows: rows 9 to 14 shown, 15 cut at the
    // list's bottom edge.
    std::vector<uint8_t> seven, five;
    session.waitUntil("the list showing its first rows", [&] {
        const windowdriving::Picture now = session.picture();
        seven = stepsCell(now, 1);
        five = stepsCell(now, 2);
        return seven != five && seven != stepsCell(now, 3) && five != stepsCell(now, 3);
    });
    ASSERT_EQ(session.hover(kStepsX, rowY(3)), 0);
    ASSERT_EQ(windowdriving::xdotool({"click", "--repeat", "9", "--delay", "20", "5"}), 0);
    session.waitUntil("the list scrolled by nine rows", [&] {
        const windowdriving::Picture now = session.picture();
        return stepsCell(now, 0) == seven && stepsCell(now, 2) == five;
    });

    // The two clicks 300 ms apart, as a hand's are: still a double click
    // (400 ms), and time enough for the first to bring its row into view.
    ASSERT_EQ(session.hover(kNameX, kSliverY), 0);
    ASSERT_EQ(windowdriving::xdotool({"click", "--repeat", "2", "--delay", "300", "1"}), 0);
    session.typeIntoOpenField("the name of the row double-clicked", "Renamed", false);
    EXPECT_NEAR(MasterEditorSession::frequency(60), 215.0, 1e-6) << "the scale of row 15 active";
    EXPECT_FALSE(session.keepPicture("scale-list-double-click").empty());
    ASSERT_EQ(session.close().exitCode, 0);

    cJSON* saved = cJSON_Parse(savedStateText(out).c_str());
    ASSERT_NE(saved, nullptr);
    const cJSON* scales = cJSON_GetObjectItem(saved, "scaleList");
    ASSERT_EQ(cJSON_GetArraySize(scales), kScales);
    for (int n = 0; n < kScales; ++n) {
        const cJSON* name = cJSON_GetObjectItem(cJSON_GetObjectItem(cJSON_GetArrayItem(scales, n), "scaleDef"), "name");
        ASSERT_TRUE(cJSON_IsString(name)) << n;
        EXPECT_EQ(std::string(name->valuestring), n == 15 ? "Renamed" : "Scale " + std::to_string(n)) << n;
    }
    cJSON_Delete(saved);
}
