// The tuning line, the line graph and the circle graph of a 12-tone equal
// scale and a just major scale, drawn through EGL on Mesa's software
// renderer at zoom 1 and 2, each compared with its own small PNG image one
// band (the circle graph: one small tile) at a time.
#include "master/editor/Graphs/CircleGraph.h"
#include "master/editor/Graphs/LineGraph.h"
#include "Libraries/GLDraw/OpenGLFrame.h"
#include "Libraries/UI/Editor/EditorCaches.h"
#include "Platform/os/BundleResources.h"
#include "support/SkipOutsideCI.h"
#include "tests/Platform/gl/GLTestSupport.h"
#include "tests/Platform/gl/GoldenImages.h"
#include "tests/master/engine/PlugTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>

namespace {

// gtest sets up this environment once, before any test in the binary runs.
const auto* const home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

constexpr const char* kJustMajor = "! just.scl\nJust major\n7\n9/8\n5/4\n4/3\n3/2\n5/3\n15/8\n2/1\n";

// One row per view: its size in points, how to build it from a plug, a font and glyph widths, and
// how its image splits into regions for comparison.
struct Graph {
    const char* name;
    int width, height;
    std::function<CView*(Plug&, const stbtt_fontinfo*, const float*)> make;
    std::function<std::vector<GoldenRegion>(int zoom)> regions;
};

HarmonicSettings firstEight()
{
    HarmonicSettings h;
    for (int n = 0; n < 8; ++n) h.numbers[size_t(n)] = true;
    return h;
}

// Turns horizontal cut lines given in points into full-width regions scaled by zoom: edges 0, 41,
// 66 at zoom 2 give bands 0..82 and 82..132.
std::vector<GoldenRegion> bands(int zoom, const std::vector<int>& edges, int width)
{
    std::vector<GoldenRegion> out;
    for (size_t i = 0; i + 1 < edges.size(); ++i)
        out.push_back({"band " + std::to_string(i), 0, edges[i] * zoom, width * zoom, edges[i + 1] * zoom});
    return out;
}

// Tiles of 20 points: each small enough that one wrong label (a "T" drawn
// where a "P" belongs, a number missing) differs in more pixels than a
// tile may.
std::vector<GoldenRegion> tiles(int zoom, int width, int height)
{
    constexpr int kTile = 20;
    std::vector<GoldenRegion> out;
    for (int y = 0; y < height; y += kTile)
        for (int x = 0; x < width; x += kTile)
            out.push_back({"tile at " + std::to_string(x) + ", " + std::to_string(y), x * zoom, y * zoom,
                           std::min(width, x + kTile) * zoom, std::min(height, y + kTile) * zoom});
    return out;
}

// Indexed by the first test parameter: 0 is the tuning line, 1 the line graph, 2 the circle graph.
const Graph kGraphs[] = {
    {"tuning-line", 480, 25,
     [](Plug& plug, const stbtt_fontinfo* font, const float* widths) -> CView* {
         return new TuningLine(CRect(0, 0, 480, 25), nullptr, -1, font, plug, widths, 10);
     },
     [](int zoom) { return bands(zoom, {0, 25}, 480); }},
    {"line-graph", 480, 135,
     [](Plug& plug, const stbtt_fontinfo* font, const float* widths) -> CView* {
         auto* graph = new LineGraph(CRect(0, 0, 480, 135), nullptr, -1, font, plug, widths, 10);
         graph->setHarmonics(firstEight());
         return graph;
     },
     [](int zoom) { return bands(zoom, {0, 41, 66, 91, 116, 135}, 480); }},
    {"circle-graph", 400, 400,
     [](Plug& plug, const stbtt_fontinfo* font, const float* widths) -> CView* {
         auto* graph = new CircleGraph(CRect(0, 0, 400, 400), nullptr, -1, font, plug, widths, 10);
         graph->setHarmonics(firstEight());
         return graph;
     },
     [](int zoom) { return tiles(zoom, 400, 400); }},
};

class GraphImage : public ::testing::TestWithParam<std::tuple<int, bool, int>> {};

TEST_P(GraphImage, MatchesItsImage)
{
    const Graph& graph = kGraphs[std::get<0>(GetParam())];
    const bool just = std::get<1>(GetParam());
    const int zoom = std::get<2>(GetParam());
    // The bundle folder is set only while the font is fetched and is emptied straight after.
    setBundleContentsFolder(std::string(ORVIX_RARERI_BUNDLE) + "/Contents");
    const stbtt_fontinfo* font = getTTFont("Montserrat-Bold");
    setBundleContentsFolder({});
    ASSERT_NE(font, nullptr);
    ScopedOrvixTable noLibrary{OrvixFunctions{}};
    Plug plug(nullptr);
    // The plug starts on its default twelve-tone scale. The just case replaces the active scale's
    // definition while holding that scale's lock.
    if (just) {
        ScaleHandle& active = plug.activeScale();
        std::lock_guard<Scale> lock(*active);
        ASSERT_TRUE(active->definition.importText("just.scl", kJustMajor));
    }
    std::array<float, 2049> widths{};
    widths.fill(9);
    widths[2048] = 8;

    ManualFrameClock clock;
    auto* frame = new OGLFrame(CRect(0, 0, graph.width, graph.height), nullptr, nullptr, nullptr, testFont());
    // Without an offscreen renderer the frame is released before the skip, since it never reaches
    // a test body that would free it.
    if (!frame->getRender()) {
        frame->forget();
        SKIP_OUTSIDE_CI("no offscreen OpenGL here");
    }
    frame->setZoom(float(zoom));
    frame->setSize(graph.width, graph.height);
    frame->addView(graph.make(plug, font, widths.data()));
    int w = 0, h = 0;
    const std::vector<uint8_t> drawn = drawAndRead(clock, frame, w, h);
    // Reads back in device pixels: at zoom 2 a 480-point view is 960 wide.
    ASSERT_EQ(w, graph.width * zoom);
    // Names the image after the view, the scale and the zoom, as in line-graph-just-2x.png. Each
    // region is compared on its own.
    expectMatchesGolden(std::string(ORVIX_GOLDEN_DIR) + "/" + graph.name + (just ? "-just-" : "-12edo-") +
                            std::to_string(zoom) + "x.png",
                        drawn, w, h, graph.regions(zoom));
}

// 3 views by 2 scales by 2 zooms make 12 cases.
INSTANTIATE_TEST_SUITE_P(GraphsScalesAndZooms, GraphImage,
                         ::testing::Combine(::testing::Values(0, 1, 2), ::testing::Bool(), ::testing::Values(1, 2)));

}  // namespace
