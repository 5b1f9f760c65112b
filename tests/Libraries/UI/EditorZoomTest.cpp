// The editor's zoom owner: the window scale is the user's zoom times the
// host's content scale, never below 1 and never past the screen.
#include "Libraries/UI/Editor/EditorZoom.h"

#include <gtest/gtest.h>

#include <limits>

TEST(EditorZoom, TheScaleIsZoomTimesContentScaleWithinTheScreen)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        CRect screen;
        float zoom, content;
        float scale;
    } cases[] = {
        {CRect(), 0.5f, 1.0f, 1.0f},
        {CRect(), 2.5f, 1.0f, 2.5f},
        {CRect(), 50.0f, 1.0f, EditorZoom::kMaxScaleWithoutScreen},
        {CRect(), nan, 1.0f, 1.0f},
        {CRect(), 1.0f, nan, 1.0f},
        {CRect(), 1.5f, 2.0f, 3.0f},
        {CRect(0, 0, 1280, 800), 1.5f, 1.0f, 1.0f},
        {CRect(0, 0, 2560, 1600), 3.0f, 1.0f, 2.1367521f},
        {CRect(0, 0, 2560, 1600), 1.0f, 2.0f, 2.0f},
        {CRect(0, 0, 2560, 1600), 1.0f, 0.5f, 1.0f},
    };
    for (const Case& c : cases) {
        EditorZoom zoom(992, 702);
        zoom.setScreen(c.screen);
        zoom.setContentScale(c.content);
        zoom.setUserZoom(c.zoom);
        EXPECT_NEAR(zoom.scale(), c.scale, 1e-4) << c.screen.right << " " << c.zoom << " " << c.content;
    }
}

// A layout of another height (the master's keyboard alone) moves the
// screen's limit with it.
TEST(EditorZoom, TheScreensLimitFollowsTheLayoutsHeight)
{
    EditorZoom zoom(992, 702);
    zoom.setScreen(CRect(0, 0, 2560, 1100));
    zoom.setUserZoom(2.0f);
    EXPECT_NEAR(zoom.scale(), 1000.0f / 702.0f, 1e-4);
    zoom.setBaseHeight(250);
    zoom.setUserZoom(2.0f);
    EXPECT_NEAR(zoom.scale(), 2.0f, 1e-4);
}

TEST(EditorZoom, ThePointerSetsTheWindowWidthAndAStoredWidthIsBoundedWhereItIsUsed)
{
    EditorZoom zoom(682, 365);
    zoom.setScreen(CRect(0, 0, 1600, 1000));
    zoom.followPointer(1023);
    EXPECT_FLOAT_EQ(zoom.scale(), 1.5f);
    // A pointer a hair off a whole pixel (layout pixels times the zoom) gives
    // the very zoom that the width it rounds to gives when restored.
    EditorZoom reopened(682, 365);
    reopened.restoreStoredWidth(1179);
    zoom.followPointer(1178.9999f);
    EXPECT_EQ(zoom.scale(), reopened.scale());
    EXPECT_EQ(zoom.storedWidth(), 1179);
    zoom.followPointer(1023);
    // With a content scale of 2 the pointer still gives the window's width.
    zoom.setContentScale(2.0f);
    zoom.followPointer(1364 + 100);
    EXPECT_FLOAT_EQ(zoom.scale() * 682, 1464);
    EXPECT_EQ(zoom.storedWidth(), 732);
    // A width stored on a larger screen: the screen bounds it, not the store.
    zoom.setContentScale(1.0f);
    zoom.restoreStoredWidth(1e9);
    EXPECT_FLOAT_EQ(zoom.scale() * 682, 1500);  // the screen's width less 100
    // Until the editor uses it on a screen, the stored width is kept as read.
    zoom.restoreStoredWidth(2000);
    EXPECT_EQ(zoom.storedWidth(), 2000);
    zoom.restoreStoredWidth(1e9);
    EXPECT_EQ(zoom.storedWidth(), int(682 * EditorZoom::kMaxScaleWithoutScreen));
    EXPECT_FLOAT_EQ(zoom.scale() * 682, 1500);
    zoom.restoreStoredWidth(-5);
    EXPECT_FLOAT_EQ(zoom.scale(), 1.0f);
    // An empty screen keeps the last one known.
    zoom.setScreen(CRect());
    zoom.setUserZoom(10);
    EXPECT_LT(zoom.scale(), 3.0f);
}
