// The selected Snap to ratio macro's prime table on the MACROS page, edited
// in the master's editor open in its own process: a maximum exponent typed
// into one row and a prime switched off on another are what the saved state
// keeps for that macro.
#include <gtest/gtest.h>

#include "support/SkipOutsideCI.h"

#include "support/SavedState.h"

#include <cJSON.h>

#include <fstream>

// After gtest: Xlib's macros would break gtest.
#include "support/MasterEditorSession.h"

using namespace mastersession;

namespace {

// One scale and one global Snap to ratio macro up to the prime 7 (the
// table's rows 2, 3, 5 and 7), selected; the editor opens on its MACROS page.
constexpr const char* kState = R"({"presets": [{"name": "Snap", "parameters": {}}], "ab": [],
    "activeScale": 0, "morphScale": 0, "refScaleIndex": -1, "settings": {"uiPage": 1, "selectedMacro": 0},
    "scales": [{"scaleDef": {"name": "Twelve", "tonickey": 60, "refkey": 69, "reffreq": 440, "octsize": 12,
        "octscale": 2, "octscalediv": 1, "mapsize": 12, "mapping": [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11],
        "steps": [{"num": 1.059463, "den": 1}, {"num": 1.122462, "den": 1}, {"num": 1.189207, "den": 1},
            {"num": 1.259921, "den": 1}, {"num": 1.334840, "den": 1}, {"num": 1.414214, "den": 1},
            {"num": 1.498307, "den": 1}, {"num": 1.587401, "den": 1}, {"num": 1.681793, "den": 1},
            {"num": 1.781797, "den": 1}, {"num": 1.887749, "den": 1}, {"num": 2, "den": 1}]}}],
    "globalMacros": {"macros": [{"type": 6, "primeLimit": 5}], "versionNumber": 109}})";

// Editor pixels of the prime table's cells (the macro settings box).
constexpr int kEnableX = 756, kMaxX = 920;
int rowY(int row) { return 112 + 24 * row; }
windowdriving::Area cell(int x, int row) { return {x - 30, rowY(row) - 10, x + 30, rowY(row) + 10}; }

}  // namespace

TEST(MacroPrimeTableSession, EditsInTheSnapMacrosPrimeTableAreKeptByTheMacro)
{
    MasterEditorSession session("macro-primes");
    if (!session.serverRunning()) SKIP_OUTSIDE_CI("Xvfb cannot start here");
    const fs::path in = session.folder() / "snap.json", out = session.folder() / "saved.json";
    std::ofstream(in) << kState;
    ASSERT_EQ(session.open({"--state-in", in.string(), "--state-out", out.string()}), "");
    session.keepPicture("macro-primes-before");

    // The prime 3's largest exponent: 2. A press that lands while the editor
    // still takes the loaded state's records in (the table made again drops
    // it) is lost: the double-click is sent again every 3 s until its field
    // opens.
    ASSERT_EQ(session.doubleClick(kMaxX, rowY(1)), 0);
    windowdriving::Clock::time_point sent = windowdriving::Clock::now();
    session.waitUntil("the prime 3's largest exponent: its field opening", [&] {
        if (windowdriving::textFields(session.picture()).size() == 1) return true;
        if (windowdriving::Clock::now() - sent >= std::chrono::seconds(3)) {
            session.doubleClick(kMaxX, rowY(1));
            sent = windowdriving::Clock::now();
        }
        return false;
    });
    session.typeIntoOpenField("the prime 3's largest exponent", "2");
    // The prime 7 is switched off.
    ASSERT_EQ(session.click(kEnableX, rowY(3)), 0);
    session.waitForChangeIn("the prime 7 switched off", cell(kEnableX, 3));
    EXPECT_FALSE(session.keepPicture("macro-primes").empty());
    ASSERT_EQ(session.close().exitCode, 0);

    cJSON* saved = cJSON_Parse(savedStateText(out).c_str());
    ASSERT_NE(saved, nullptr);
    cJSON* macro = cJSON_GetArrayItem(cJSON_GetObjectItem(cJSON_GetObjectItem(saved, "macros"), "macros"), 0);
    char* shown = cJSON_PrintUnformatted(cJSON_GetObjectItem(macro, "snapPrimes"));
    char* whole = cJSON_PrintUnformatted(macro);
    EXPECT_STREQ(shown, R"({"1":{"maxExponent":2},"3":{"enabled":false}})") << whole;
    cJSON_free(whole);
    cJSON_free(shown);
    cJSON_Delete(saved);
}
