// The help line of the master's editor open in its own process: the pointer
// resting on controls of every box of the SCALES page, the header (UNDO
// among them), a key of the keyboard and the MIDI drop strip shows each
// one's own text there.
#include <gtest/gtest.h>

#include "support/SkipOutsideCI.h"

#include <algorithm>
#include <set>

// After gtest: Xlib's macros would break gtest.
#include "support/MasterEditorSession.h"

using namespace mastersession;

namespace {

// The help line's text area (right of its icon), as pixels.
std::vector<uint8_t> helpLine(const windowdriving::Picture& p)
{
    std::vector<uint8_t> line;
    for (int y = 710; y < 742 && y < p.height; ++y)
        for (int x = 48; x < 976 && x < p.width; ++x)
            for (int c = 0; c < 3; ++c) line.push_back(p.rgba[size_t((y * p.width + x) * 4 + c)]);
    return line;
}

bool written(const std::vector<uint8_t>& line)
{
    return std::any_of(line.begin(), line.end(), [](uint8_t v) { return v > 0x60; });  // grey text
}

struct Rest {
    const char* control;
    int x, y;
};
constexpr Rest kRests[] = {
    {"the page menu", 675, 17},
    {"STEPS", 136, 148},
    {"the scale list's MIDI menu", 812, 64},
    {"the keyboard map PATTERN", 186, 240},
    {"EXPORT MIDI FILES", 892, 41},
    {"a key of the keyboard", 496, 600},
    {"UNDO", 18, 17},
};

}  // namespace

TEST(TooltipsSession, EachControlRestedOnShowsItsOwnHelpText)
{
    MasterEditorSession session("tooltips");
    if (!session.serverRunning()) SKIP_OUTSIDE_CI("Xvfb cannot start here");
    ASSERT_EQ(session.open({"--state-in", std::string(ORVIX_EXAMPLES) + "/just-major-state.json"}), "");
    std::set<std::vector<uint8_t>> shown;
    std::vector<uint8_t> last = helpLine(session.picture());
    for (const Rest& rest : kRests) {
        ASSERT_EQ(session.hover(rest.x, rest.y), 0) << "is xdotool installed?";
        session.waitUntil(std::string("the help line for ") + rest.control, [&] {
            const std::vector<uint8_t> now = helpLine(session.picture());
            return now != last && written(now);
        });
        last = helpLine(session.picture());
        EXPECT_TRUE(shown.insert(last).second) << rest.control << " shows another control's text";
    }
    EXPECT_FALSE(session.keepPicture("tooltips").empty());
    EXPECT_EQ(session.close().exitCode, 0);
}
