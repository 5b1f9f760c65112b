// The keyboard's geometry, hit test, velocity, label rules and key states,
// as pure functions.
#include "master/editor/Keyboard/KeyGeometry.h"
#include "master/editor/Keyboard/KeyStates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace rareri;

TEST(KeyGeometry, WidthsRunFromAllKeysToOneOctaveAndZoomIsClamped)
{
    const KeyMetrics m = keyMetrics(944);
    EXPECT_EQ(keyWidths(m, 0).white, std::ceil(944.0f / 75));
    EXPECT_EQ(keyWidths(m, 1).white, std::floor(944.0f / 7));
    EXPECT_EQ(keyWidths(m, 1).black, std::floor(944.0f / 7 * 0.84375f));
    EXPECT_EQ(keyWidths(m, std::numeric_limits<float>::quiet_NaN()).white, keyWidths(m, 0).white);
    EXPECT_EQ(keyWidths(m, 7).white, keyWidths(m, 1).white);
    EXPECT_EQ(keyWidths(m, -3).white, keyWidths(m, 0).white);
    // 75 white keys, the last key is G9.
    EXPECT_EQ(keyboardContentWidth({20, 16}), 75 * 20 + 1);
    EXPECT_EQ(keySpan(127, {20, 16}).right, 75 * 20);
}

TEST(KeyGeometry, PointsFallOnTheTopmostKey)
{
    const KeyWidths w{20, 16};
    struct Case {
        float x, y;
        int note;
    } cases[] = {
        {1, 10, 0},      // C0, left of C#'s body
        {15, 10, 1},     // C# covers the C/D seam in its upper part
        {15, 60, 0},     // below the black keys: the white key
        {25, 10, 1},     // C# reaches into D
        {30, 10, 2},     // D between C# and D#
        {50, 10, 4},     // E: no black key after E
        {140, 10, 12},   // the next octave's C
        {1499, 70, 127}, // G9, the last key
        {1500, 70, -1},  // past the keys
        {10, 79, -1},    // below the keys
        {10, -1, -1},    // above them
        {-1, 10, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(noteAt(c.x, c.y, w), c.note) << c.x << "," << c.y;
}

TEST(KeyGeometry, LabelsDependOnMapSizeAndKeyWidth)
{
    struct Case {
        int mapSize;
        float threshold;
    } thresholds[] = {{5, 8}, {9, 8}, {12, 16}, {99, 16}, {100, 23}, {999, 23}, {1000, 31}};
    for (const Case& c : thresholds) EXPECT_EQ(labelThreshold(c.mapSize), c.threshold) << c.mapSize;
    EXPECT_EQ(keyLabel(0, 40), "TONIC");
    EXPECT_EQ(keyLabel(0, 30), "TON");
    EXPECT_EQ(keyLabel(0, 27), "T");
    EXPECT_EQ(keyLabel(-1, 40), "-");
    EXPECT_EQ(keyLabel(7, 10), "7");
}

TEST(KeyStates, TwelveToneMapFromMiddleC)
{
    KeyboardScale s;
    s.mapping = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    const auto k = keyStates(s);
    EXPECT_EQ(k[60].step, 0);
    EXPECT_TRUE(k[60].tonicPosition);
    EXPECT_TRUE(k[60].inRange);
    EXPECT_TRUE(k[60].reference);
    EXPECT_EQ(k[60].base, 0xff5f7160u);
    EXPECT_EQ(k[61].step, 1);
    EXPECT_EQ(k[61].base, 0xff181820u);
    EXPECT_EQ(k[59].step, 11);
    EXPECT_FALSE(k[59].inRange);
    EXPECT_EQ(k[59].base, 0xff363739u);
    EXPECT_EQ(k[48].base, 0xff272f2au);  // a tonic position outside the range
    EXPECT_FALSE(k[61].shifted);
}

TEST(KeyStates, AMapPastKey127EndsThereAndMacrosShiftTheSteps)
{
    KeyboardScale s;
    s.mapStart = 120;
    s.mapping = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, -1};
    s.keyOffset = 2;
    const auto k = keyStates(s);
    EXPECT_EQ(mappedRangeStart(s), 116);
    EXPECT_TRUE(k[116].inRange);
    EXPECT_FALSE(k[115].inRange);
    EXPECT_EQ(k[122].step, 0);   // stored step 2 shown as 0
    EXPECT_EQ(k[120].step, 10);  // stored 0 shown as (0 - 2) mod 12
    EXPECT_TRUE(k[122].shifted);
    EXPECT_EQ(k[122].labelColour, 0xff8a2320u);
    EXPECT_EQ(k[131 - 12].step, -1);  // the unmapped entry
    EXPECT_FALSE(k[119].shifted);
    EXPECT_EQ(storedStep(s, 3), 5);
}

TEST(KeyStates, DroppedRowsLandOnKeysUpTo127)
{
    EXPECT_EQ(dropKeys(126, 4, false), (std::vector<int>{126, 127}));
    EXPECT_EQ(dropKeys(60, 3, true), (std::vector<int>{60, 62, 64}));
    EXPECT_EQ(dropKeys(61, 3, true), (std::vector<int>{61, 63, 66}));
    EXPECT_TRUE(dropKeys(-1, 3, false).empty());
}
