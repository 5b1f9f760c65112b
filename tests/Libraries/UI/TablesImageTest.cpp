// Each table kind drawn through EGL on Mesa's software renderer at zoom 1
// and 2, each compared with its own small PNG image (one image per widget
// region): a plain table with a selection, glyph buttons and the add-row
// marker; a lazy table scrolled into a long list; a table container with
// its heading band, headings and sort indicator.
#include "Libraries/GLDraw/OpenGLFrame.h"
#include "Libraries/UI/Widgets/Tables/nLazyTable.h"
#include "Libraries/UI/Widgets/Tables/nTableContainer.h"
#include "Libraries/UI/Widgets/Tables/nTableRow.h"
#include "TextWidgetFixtures.h"
#include "tests/Platform/gl/GLTestSupport.h"
#include "tests/Platform/gl/GoldenImages.h"
#include "support/SkipOutsideCI.h"

#include <algorithm>
#include <functional>

namespace {

constexpr int kWidth = 260, kHeight = 150;
constexpr uint32_t kText = 0xff8bafc6, kUnit = 0xff4ca0df;

nTable* plainTable(CFrame* frame, FakeTextEditor& editor)
{
    auto* t = new nTable(CRect(0, 0, kWidth, kHeight), frame, 1, nullptr, &editor, 24, 2, montserrat(), 8, true, 3,
                         0xffffffff, 0xff4a3020, 0xff3a3a3a);
    t->addRowNumberColumn(0, kText, 0, 0, 4, 30);
    t->addTextValueColumn(1, 100, false, kText, kUnit, 36, 110, 0, true);
    t->addOnOffColumn(2, 200, false, kText, 0xff808080, 150, 40, true);
    t->addLinkColumn(3, 300, false, kText, 0xff4a4a4a, 195, 40, true);
    for (int r = 0; r < 4; ++r) editor.texts[100 + r] = std::to_string(440 + r * 10) + ".00 Hz";
    t->setRowCount(4);
    t->rebuild(false, true);
    t->selectOnly(1);
    return t;
}

CView* lazyTable(CFrame* frame, FakeTextEditor& editor)
{
    auto* t = new nLazyTable(CRect(0, 0, kWidth, kHeight), frame, 1, nullptr, &editor, 24, 2, montserrat(), 2049, false,
                             1, 0, 0xff4a3020, 0xff3a3a3a);
    t->addRowNumberColumn(0, kText, 2, 0, 4, 40);
    t->addTextValueColumn(1, 1000, false, kText, kUnit, 56, 150, 0, true);
    for (int r = 0; r < 2049; ++r) editor.texts[1000 + r] = std::to_string(r) + " cents";
    t->setRowCount(2049);
    t->rebuild(false, true);
    t->selectOnly(1000);
    t->makeRowVisible(998);
    return t;
}

CView* container(CFrame* frame, FakeTextEditor& editor)
{
    auto* box = new nTableContainer(CRect(0, 0, kWidth, kHeight), frame, 2, nullptr, montserrat(), 24, 4, 0xff2a2018);
    auto* t = new nTable(CRect(0, 26, kWidth, kHeight), frame, 3, nullptr, &editor, 24, 2, montserrat(), 100, false, 0,
                         0, 0, 0xff3a3a3a);
    box->setTable(t);
    box->addView(t);
    box->addRowNumberColumn("#", 0, true, 10, kText, 0, 0, 4, 30);
    box->addTextValueColumn("Pitch", 1, 100, false, true, 11, kText, kUnit, 40, 120, 0, true);
    box->addTextColumn("Note", 2, false, 12, kText, 0, "C#", false, 170, 60);
    for (int r = 0; r < 3; ++r) editor.texts[100 + r] = std::to_string(100 * r) + ".0 ct";
    box->setSortColumn(1, true);
    t->setRowCount(3);
    t->rebuild(false, true);
    return box;
}

// An offscreen frame of the tables' size; null (and nothing left behind)
// where there is no offscreen OpenGL.
OGLFrame* offscreenFrame()
{
    auto* frame = new OGLFrame(CRect(0, 0, kWidth, kHeight), nullptr, nullptr, nullptr, testFont());
    if (frame->getRender()) return frame;
    frame->forget();
    return nullptr;
}

struct Kind {
    const char* name;
    std::function<CView*(CFrame*, FakeTextEditor&)> build;
};

class TablesImage : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(TablesImage, MatchesItsImage)
{
    static const Kind kinds[] = {{"table", plainTable}, {"lazy-table", lazyTable}, {"table-container", container}};
    const Kind& kind = kinds[std::get<0>(GetParam())];
    const int zoom = std::get<1>(GetParam());
    ASSERT_NE(montserrat(), nullptr);
    ManualFrameClock clock;
    FakeTextEditor editor;
    OGLFrame* frame = offscreenFrame();
    if (!frame) SKIP_OUTSIDE_CI("no offscreen OpenGL here");
    frame->setZoom(float(zoom));
    frame->setSize(kWidth, kHeight);
    frame->addView(kind.build(frame, editor));
    // The first pass measures the content and decides the bars; the second
    // shows the settled position.
    clock.fire();
    frame->invalid();
    int w = 0, h = 0;
    const std::vector<uint8_t> drawn = drawAndRead(clock, frame, w, h);
    ASSERT_EQ(w, kWidth * zoom);
    // Judged a row band at a time, so that one row's missing text fails.
    std::vector<GoldenRegion> bands;
    const int band = 20 * zoom;
    for (int top = 0; top < h; top += band)
        bands.push_back({"band at " + std::to_string(top), 0, top, w, std::min(h, top + band)});
    expectMatchesGolden(std::string(ORVIX_GOLDEN_DIR) + "/" + kind.name + "-" + std::to_string(zoom) + "x.png", drawn,
                        w, h, bands);
}

// The drop marker between two rows is a band two pixels high across their
// edge, whichever of the two shows it: the row above at its bottom or the
// row below at its top (on row 0, the band's top two pixels).
TEST(TableDropMarker, IsATwoPixelBandAcrossTheRowEdge)
{
    ASSERT_NE(montserrat(), nullptr);
    struct Case {
        int row, indicator;
        int edgeRow;  // the band covers the pixel rows above and below this one's top
        const char* name;
    };
    const Case cases[] = {{1, 2, 2, "below row 1"}, {2, 1, 2, "above row 2"}, {0, 1, 0, "above row 0"}};
    for (const Case& c : cases) {
        ManualFrameClock clock;
        FakeTextEditor editor;
        OGLFrame* frame = offscreenFrame();
        if (!frame) SKIP_OUTSIDE_CI("no offscreen OpenGL here");
        frame->setSize(kWidth, kHeight);
        auto* table = new nTable(CRect(0, 0, kWidth, kHeight), frame, 1, nullptr, &editor, 24, 2, montserrat(), 8,
                                 true, 3, 0xffffffff, 0xff4a3020, 0xff3a3a3a);
        table->addTextValueColumn(1, 100, false, kText, kUnit, 150, 100, 0, true);
        table->setRowCount(4);
        table->rebuild(false, true);
        frame->addView(table);
        clock.fire();
        table->getRowViews()[size_t(c.row)]->setDropIndicator(c.indicator);
        const int edge = int(table->getRowViews()[size_t(c.edgeRow)]->frameRect().top);
        int w = 0, h = 0;
        const std::vector<uint8_t> drawn = drawAndRead(clock, frame, w, h);
        ASSERT_EQ(w, kWidth);
        const int first = c.edgeRow == 0 ? edge : edge - 1;
        for (int y = first; y < first + 2; ++y)
            EXPECT_EQ(pixelAt(drawn, w, 40, y), (Rgba{255, 255, 255, 255})) << c.name << ", pixel row " << y;
        EXPECT_NE(pixelAt(drawn, w, 40, first + 2), (Rgba{255, 255, 255, 255})) << c.name;
        if (first > 0) {
            EXPECT_NE(pixelAt(drawn, w, 40, first - 1), (Rgba{255, 255, 255, 255})) << c.name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(KindsAndZooms, TablesImage,
                         ::testing::Combine(::testing::Values(0, 1, 2), ::testing::Values(1, 2)));

}  // namespace
