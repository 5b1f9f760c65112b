// The circle graph as a musician meets it in orvix-host edit under a private
// X server (the example's just major scale, values as ratios on the ring):
// Alt and Control on a step open a field over its label, and a ratio typed
// there retunes the step the clients hear.
#include <gtest/gtest.h>

#include "support/SkipOutsideCI.h"

#include <cJSON.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>

// After gtest: Xlib's macros would break gtest.
#include "support/MasterEditorSession.h"

using namespace mastersession;

namespace {

// The graphs' page with the circle graph, ratios as the steps' labels.
fs::path circlePageState(const fs::path& folder)
{
    std::ifstream in(std::string(ORVIX_EXAMPLES) + "/just-major-state.json");
    std::stringstream text;
    text << in.rdbuf();
    cJSON* state = cJSON_Parse(text.str().c_str());
    cJSON* settings = cJSON_AddObjectToObject(state, "settings");
    cJSON_AddNumberToObject(settings, "uiPage", 2);
    cJSON_AddNumberToObject(settings, "uiGraphDisplay", 1);
    cJSON_AddNumberToObject(settings, "labelDisplay", 1);
    cJSON_AddNumberToObject(settings, "valueDisplay", 0);
    char* written = cJSON_Print(state);
    const fs::path path = folder / "circle-page.json";
    std::ofstream(path) << written;
    cJSON_free(written);
    cJSON_Delete(state);
    return path;
}

}  // namespace

TEST(CircleGraphWindow, AStepsRatioTypedOverItsLabelRetunesIt)
{
    MasterEditorSession session("circle-graph");
    if (!session.serverRunning()) SKIP_OUTSIDE_CI("Xvfb cannot start here");
    ASSERT_EQ(session.open({"--state-in", circlePageState(session.folder()).string()}), "");
    EXPECT_NEAR(MasterEditorSession::frequency(64), 330.0, 1e-6);  // E4, 5/4 above C4

    // The ring's centre: the box at (16, 49), the graph 8 and 26 points in,
    // 456 x 374, centred.
    const double cx = 16 + 8 + 456 / 2.0, cy = 49 + 26 + 374 / 2.0;
    const double angle = 2 * std::numbers::pi * std::log2(5.0 / 4);
    const int x = int(std::lround(cx + 150 * std::sin(angle))), y = int(std::lround(cy - 150 * std::cos(angle)));
    const int before = Orvix_GetNotifyKeyForRetuning();
    // The keys stay down in the X server between the calls.
    ASSERT_EQ(windowdriving::xdotool({"keydown", "ctrl", "keydown", "alt"}), 0);
    ASSERT_EQ(session.click(x, y), 0);
    ASSERT_EQ(windowdriving::xdotool({"keyup", "alt", "keyup", "ctrl"}), 0);
    session.waitForFields("the field opening over E's label", 1);
    EXPECT_FALSE(session.keepPicture("circle-graph-entry").empty());
    session.typeIntoOpenField("E's ratio over its label", "6/5", false);
    session.waitForRetuning("the typed 6/5 published", before);
    session.waitUntil("E at 6/5 above C",
                      [] { return std::fabs(MasterEditorSession::frequency(64) - 264.0 * 6 / 5) < 1e-6; });
    EXPECT_EQ(session.close().exitCode, 0);
}
