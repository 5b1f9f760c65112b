// The GRAPH page's statistics and generator list as a musician meets them, in
// orvix-host edit under a private X server: a just major scale opened on the
// graphs' page shows its prime limit, varieties and propriety and lists its
// generators, once the analyser has run, and follows the scale when one of its
// steps is dragged.
#include <gtest/gtest.h>

#include "support/SkipOutsideCI.h"

#include "tests/master/editor/GraphsPageState.h"

#include <cmath>
#include <cstdlib>

// After gtest: Xlib's macros would break gtest.
#include "support/MasterEditorSession.h"

using namespace mastersession;

namespace {

// Pixels of grey text (the statistics' display-only colour, antialiased)
// in a rectangle of the window.
int greyTextPixels(const windowdriving::Picture& p, int left, int top, int right, int bottom)
{
    int count = 0;
    for (int y = top; y < bottom && y < p.height; ++y)
        for (int x = left; x < right && x < p.width; ++x) {
            const uint8_t* c = p.rgba.data() + (size_t(y) * size_t(p.width) + size_t(x)) * 4;
            if (c[0] > 70 && std::abs(c[0] - c[1]) < 12 && std::abs(c[1] - c[2]) < 12) ++count;
        }
    return count;
}

// The statistics box sits at (16, 272), its values from x 166; the generator
// list box at (504, 272), its rows from y 28 + 25 + 2 and x 8.
constexpr int kProprietyField[] = {182, 384, 382, 401};
constexpr int kPrimeLimitField[] = {182, 312, 302, 329};
constexpr int kGeneratorRows[] = {520, 327, 960, 479};

int textIn(const windowdriving::Picture& p, const int (&r)[4]) { return greyTextPixels(p, r[0], r[1], r[2], r[3]); }

}  // namespace

TEST(StatisticsWindow, TheGraphsPageShowsTheScalesStatisticsAndGenerators)
{
    MasterEditorSession session("statistics");
    if (!session.serverRunning()) SKIP_OUTSIDE_CI("Xvfb cannot start here");
    ASSERT_EQ(session.open({"--state-in", graphsPageState(session.folder()).string()}), "");
    // A dash is a few pixels; a name ("Proper"), a number and a generator's
    // row many more.
    session.waitUntil("the analyser's statistics and generators shown", [&] {
        const windowdriving::Picture p = session.picture();
        return textIn(p, kProprietyField) > 60 && textIn(p, kPrimeLimitField) > 10 && textIn(p, kGeneratorRows) > 60;
    });
    EXPECT_FALSE(session.keepPicture("rareri-statistics").empty());

    // The fourth dragged 40 points right on the line graph (its box at
    // (16, 49), the graph 8 and 28 points into it, 944 wide) is no longer a
    // ratio of whole numbers: the prime limit turns to a dash.
    const int fourthX = 24 + int(std::lround(1200 * std::log2(4.0 / 3) * 944 / 1200)), bandB = 77 + 53;
    const int before = Orvix_GetNotifyKeyForRetuning();
    ASSERT_EQ(session.drag(fourthX, bandB, fourthX + 40, bandB), 0);
    session.waitForRetuning("the dragged fourth published", before);
    session.waitUntil("the prime limit turning to a dash",
                      [&] { return textIn(session.picture(), kPrimeLimitField) < 8; });
    EXPECT_FALSE(session.keepPicture("rareri-statistics-changed").empty());
    EXPECT_EQ(session.close().exitCode, 0);
}
