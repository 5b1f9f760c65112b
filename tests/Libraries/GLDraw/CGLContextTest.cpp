#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

#include "GLCallRecorder.h"
#include "PixelProjection.h"
#include "Platform/gl/GLTestSupport.h"
#include "Libraries/UI/Bitmaps/CDIB.h"
#include "Libraries/UI/Widgets/Meters/CMeterText.h"
#include "Libraries/GLDraw/CGLContext.h"
#include "Libraries/TrueType/TrueTypeText.h"
#include "Platform/gl/EglSurface.h"
#include "Platform/gl/GL.h"
#include "Platform/kit/COptionMenu.h"
#include "Platform/kit/MenuOverlay.h"

namespace {

struct ContextFixture : ::testing::Test {
    void SetUp() override
    {
        surface = EglSurface::create(100, 60);
        ASSERT_TRUE(surface);
        ASSERT_TRUE(surface->makeCurrent());
        usePixelProjection(100, 60);
        context = std::make_unique<CGLContext>(nullptr, testFont());
        context->setClipRect(CRect(0, 0, 100, 60));
        glRecorder().clear();
    }
    void TearDown() override
    {
        context.reset();
        if (surface) surface->doneCurrent();
    }
    const std::vector<GLCallRecorder::Draw>& draws() const { return glRecorder().draws; }

    std::unique_ptr<EglSurface> surface;
    std::unique_ptr<CGLContext> context;
};

CDIB* solidBitmap(int w, int h, uint8_t r, uint8_t g, uint8_t b, bool withAlpha = true)
{
    auto* bitmap = new CDIB(w, h, withAlpha);
    for (int i = 0; i < w * h; ++i) {
        uint8_t* p = bitmap->pixels + i * 4;
        p[0] = b;
        p[1] = g;
        p[2] = r;
        p[3] = 255;
    }
    bitmap->markChanged();
    return bitmap;
}

}  // namespace

// A segment wholly outside the clip draws nothing and still moves the pen;
// one that crosses it is cut a few device pixels past its edge, where the
// scissor cuts it without moving its pixels.
TEST_F(ContextFixture, LineOutsideTheClipDrawsNothingButMovesThePen)
{
    context->setClipRect(CRect(10, 10, 50, 50));
    context->moveTo(CPoint{0, 0});
    context->lineTo(CPoint{60, 5});
    EXPECT_EQ(glRecorder().count("glDrawArrays"), 0);
    context->lineTo(CPoint{60, 30});  // from the moved pen: right of the clip all along
    EXPECT_EQ(glRecorder().count("glDrawArrays"), 0);
    context->lineTo(CPoint{30, 30});
    ASSERT_EQ(draws().size(), 1u);
    EXPECT_EQ(draws()[0].vertices, (std::vector<float>{54, 30, 30, 30}));
}

// A kit line is premultiplied like every other colour: half-transparent
// white over black lights its pixels to half, not to full white.
TEST_F(ContextFixture, TranslucentLineBlendsPremultiplied)
{
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    context->setFrameColor(CColor{255, 255, 255, 128});
    context->drawLine(CPoint(0, 30), CPoint(100, 30));
    const std::vector<uint8_t> pixels = surface->readPixels();
    int brightest = 0;
    for (int y = 0; y < 60; ++y) brightest = std::max(brightest, int(pixelAt(pixels, 100, 50, y).r));
    EXPECT_GE(brightest, 120);
    EXPECT_LE(brightest, 136);
}

// Kit lines and polygons are premultiplied too: half-transparent white over
// black lights their pixels to half, whether drawn as lines, a filled
// quadrilateral, a filled polygon or a polygon's outline.
TEST_F(ContextFixture, TranslucentLinesAndPolygonsBlendPremultiplied)
{
    const CColor halfWhite{255, 255, 255, 128};
    const CPoint segment[] = {{0, 30}, {100, 30}};
    const CPoint quad[] = {{10, 10}, {90, 10}, {90, 50}, {10, 50}};
    const CPoint triangle[] = {{10, 10}, {90, 10}, {50, 50}};
    const struct {
        const char* name;
        std::function<void()> draw;
    } cases[] = {
        {"lines", [&] { context->drawLines(segment, 1); }},
        {"filled quadrilateral", [&] { context->drawPolygon(quad, 4, kDrawFilled); }},
        {"filled polygon", [&] { context->drawPolygon(triangle, 3, kDrawFilled); }},
        {"polygon outline", [&] { context->drawPolygon(triangle, 3, kDrawStroked); }},
    };
    for (const auto& c : cases) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        context->setFrameColor(halfWhite);
        context->setFillColor(halfWhite);
        c.draw();
        context->flushQueuedQuads();
        const std::vector<uint8_t> pixels = surface->readPixels();
        // Down a column that crosses each shape's edges one at a time (where
        // two sides of an outline meet, its pixels are drawn twice).
        int brightest = 0;
        for (int y = 0; y < 60; ++y) brightest = std::max(brightest, int(pixelAt(pixels, 100, 30, y).r));
        EXPECT_GE(brightest, 120) << c.name;
        EXPECT_LE(brightest, 136) << c.name;
    }
}

TEST_F(ContextFixture, DrawLinesIgnoresTheOffsetAndPolygonsOutsideTheClipAreSkipped)
{
    const CPoint points[] = {{1, 2}, {30, 4}, {5, 6}, {7, 40}};
    context->drawLines(points, 2);
    context->offset = CPoint{13, 17};
    context->drawLines(points, 2);
    ASSERT_EQ(draws().size(), 2u);
    EXPECT_EQ(draws()[0].vertices, draws()[1].vertices);
    EXPECT_EQ(draws()[0].vertices, (std::vector<float>{1, 2, 30, 4, 5, 6, 7, 40}));

    context->offset = CPoint{};
    context->setClipRect(CRect(0, 0, 50, 50));
    const CPoint inside[] = {{1, 1}, {40, 1}, {20, 30}};
    const CPoint oneOut[] = {{1, 1}, {40, 1}, {20, 51}};
    glRecorder().clear();
    context->drawPolygon(oneOut, 3, kDrawFilledAndStroked);
    EXPECT_EQ(glRecorder().count("glDrawArrays"), 0);
    context->drawPolygon(inside, 3, kDrawFilledAndStroked);
    EXPECT_EQ(glRecorder().count("glDrawArrays"), 2);
}

// Uploads: once on first use, again only after the bitmap changed; opaque
// bitmaps use an RGB texture.
TEST_F(ContextFixture, TextureCacheUploadsOnlyChangedBitmaps)
{
    std::unique_ptr<CDIB> bitmap(solidBitmap(4, 4, 255, 0, 0));
    std::unique_ptr<CDIB> opaque(solidBitmap(4, 4, 0, 255, 0, false));
    context->drawBitmap(bitmap.get(), CRect(0, 0, 4, 4));
    context->drawBitmap(bitmap.get(), CRect(0, 0, 4, 4));
    EXPECT_EQ(glRecorder().uploadFormats, (std::vector<int>{GL_RGBA8}));
    bitmap->markChanged();
    context->drawBitmap(bitmap.get(), CRect(0, 0, 4, 4));
    context->drawBitmap(bitmap.get(), CRect(0, 0, 4, 4));
    context->drawBitmap(opaque.get(), CRect(10, 0, 14, 4));
    EXPECT_EQ(glRecorder().uploadFormats, (std::vector<int>{GL_RGBA8, GL_RGBA8, GL_RGB8}));
    EXPECT_EQ(glRecorder().generated, 2);
}

TEST_F(ContextFixture, BitmapOutsideTheClipMakesNoTexture)
{
    std::unique_ptr<CDIB> bitmap(solidBitmap(4, 4, 255, 0, 0));
    context->setClipRect(CRect(0, 0, 10, 10));
    context->drawBitmap(bitmap.get(), CRect(20, 20, 24, 24));
    EXPECT_EQ(glRecorder().generated, 0);
    EXPECT_EQ(context->textures().size(), 0u);
}

// A freed bitmap's texture goes at the next collection, and a new bitmap
// (even at the same address) never meets the old texture.
TEST_F(ContextFixture, NewBitmapNeverShowsAFreedBitmapsTexture)
{
    CDIB* red = solidBitmap(4, 4, 255, 0, 0);
    context->drawBitmap(red, CRect(0, 0, 4, 4));
    const uint64_t redSerial = red->serial;
    delete red;
    CDIB* green = solidBitmap(4, 4, 0, 255, 0);
    EXPECT_NE(green->serial, redSerial);
    context->textures().collectRetired();
    EXPECT_FALSE(context->textures().contains(redSerial));
    EXPECT_EQ(glRecorder().deleted, 1);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    context->drawBitmap(green, CRect(0, 0, 4, 4));
    EXPECT_EQ(pixelAt(surface->readPixels(), 100, 1, 1), (Rgba{0, 255, 0, 255}));
    delete green;
}

TEST_F(ContextFixture, ZeroLengthSmoothLineDrawsNothing)
{
    drawSmoothLine(context.get(), 255, 255, 255, 5, 5, 5, 5, 2, 1);
    EXPECT_EQ(glRecorder().count("glDrawArrays"), 0);
    drawSmoothLine(context.get(), 255, 255, 255, 5, 5, 25, 5, 2, 1);
    ASSERT_EQ(draws().size(), 1u);
    for (float v : draws()[0].vertices) EXPECT_TRUE(std::isfinite(v));
    drawSmoothLine(nullptr, 255, 255, 255, 5, 5, 25, 5, 2, 1);
}

// A zoom change discards the atlases: the next text bakes again.
TEST_F(ContextFixture, ZoomChangeRebakesTextAndUtf8LeavesNoTexture)
{
    ASSERT_TRUE(testFont());
    context->drawBakedString("Abc", CPoint{2, 2}, testFont(), 0xFFFFFFFF, 0, 12);
    context->drawBakedString("Abc", CPoint{2, 20}, testFont(), 0xFFFFFFFF, 0, 12);
    EXPECT_EQ(glRecorder().count("glTexImage2D"), 1);
    context->drawBakedString("Abc", CPoint{2, 20}, testFont(), 0xFFFFFFFF, 0, 14);
    EXPECT_EQ(context->bakedFontCount(), 2u);  // two sizes, two atlases
    context->setZoom(2);
    EXPECT_EQ(context->bakedFontCount(), 0u);
    context->drawBakedString("Abc", CPoint{2, 2}, testFont(), 0xFFFFFFFF, 0, 12);
    EXPECT_EQ(glRecorder().count("glTexImage2D"), 3);

    glRecorder().clear();
    context->drawBakedString("Caf\xC3\xA9", CPoint{2, 2}, testFont(), 0xFFFFFFFF, 0, 12);
    EXPECT_EQ(glRecorder().generated, 1);
    EXPECT_EQ(glRecorder().deleted, glRecorder().generated);
}

// Text that is not plain ASCII goes through a bitmap that keeps the halo:
// the quad grows by the halo on every side.
TEST_F(ContextFixture, NonAsciiTextKeepsItsHalo)
{
    ASSERT_TRUE(testFont());
    auto quadWidth = [&](float halo) {
        glRecorder().clear();
        context->drawBakedString("Caf\xC3\xA9", CPoint{10, 10}, testFont(), 0xFFFFFFFF, halo, 12);
        EXPECT_EQ(draws().size(), 1u);
        if (draws().empty()) return 0.0f;
        const std::vector<float>& v = draws()[0].vertices;
        return v[2] - v[0];
    };
    const float plain = quadWidth(0);
    EXPECT_GT(plain, 10);
    EXPECT_FLOAT_EQ(quadWidth(2), plain + 4);
}

// The width of a text in the context's own font and size.
TEST_F(ContextFixture, StringWidthIsTheMeasuredWidthAtTheFontSize)
{
    ASSERT_TRUE(testFont());
    context->setFontSize(12.7);
    float width = 0;
    int height = 0;
    measureTTString(testFont(), "Abc", &width, &height, 12);
    EXPECT_GT(width, 0);
    EXPECT_FLOAT_EQ(context->getStringWidth("Abc"), width);
    EXPECT_FLOAT_EQ(context->getStringWidth(""), 0);
}

// Kit text (labels, parameter displays) lands inside its rectangle: the line
// centred in the height and placed by the alignment.
TEST_F(ContextFixture, KitTextIsDrawnInsideItsRectangleByItsAlignment)
{
    struct Case {
        CHoriTxtAlign align;
        int expectedLeft, expectedRight;  // where the lit columns may lie
    };
    for (const Case& c : {Case{kLeftText, 10, 50}, Case{kCenterText, 30, 70}, Case{kRightText, 50, 90}}) {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        context->setFontColor(CColor{255, 255, 255, 255});
        context->setFontSize(12);
        const CRect box(10, 20, 90, 44);
        context->drawString("Hz", box, c.align);
        context->flushQueuedQuads();
        std::vector<uint8_t> rgba(100 * 60 * 4);
        glReadPixels(0, 0, 100, 60, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        int top = 60, bottom = -1, left = 100, right = -1;
        for (int row = 0; row < 60; ++row)
            for (int x = 0; x < 100; ++x)
                if (rgba[size_t((row * 100 + x) * 4)] > 64) {
                    const int y = 59 - row;  // read back bottom up
                    top = std::min(top, y), bottom = std::max(bottom, y);
                    left = std::min(left, x), right = std::max(right, x);
                }
        ASSERT_GE(bottom, 0) << c.align;
        EXPECT_GE(top, 20) << c.align;
        EXPECT_LT(bottom, 44) << c.align;
        EXPECT_GE(left, c.expectedLeft) << c.align;
        EXPECT_LE(right, c.expectedRight) << c.align;
    }
}

// An opaque fill of the whole surface is a clear with the same pixels; a
// translucent one, one that leaves part of the surface, or any fill while
// the surface is not known, is drawn.
TEST_F(ContextFixture, OpaqueFillOfTheWholeSurfaceIsAClear)
{
    struct Case {
        CRect box;
        uint8_t alpha;
        bool surfaceKnown;
        bool clears;
    };
    const Case cases[] = {{CRect(-5, -5, 120, 80), 255, true, true},
                          {CRect(0, 0, 100, 60), 255, true, true},
                          {CRect(0, 0, 100, 59), 255, true, false},
                          {CRect(0, 0, 100, 60), 128, true, false},
                          {CRect(0, 0, 100, 60), 255, false, false}};
    for (const Case& c : cases) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glRecorder().clear();
        context->setSurfaceSize(c.surfaceKnown ? 100 : 0, 60);
        context->setFillColor(CColor{10, 200, 30, c.alpha});
        context->fillRect(c.box);
        EXPECT_EQ(glRecorder().count("glClear"), c.clears ? 1 : 0) << c.box.bottom << " " << int(c.alpha);
        EXPECT_EQ(glRecorder().draws.size(), c.clears ? 0u : 1u);
        if (c.alpha == 255) {
            EXPECT_EQ(pixelAt(surface->readPixels(), 100, 50, 30), (Rgba{10, 200, 30, 255}));
        }
    }
}

// Texts of one atlas and the fills between them are one draw, in their
// order; a line draws the queue first.
TEST_F(ContextFixture, TextsAndFillsBetweenThemAreOneDrawInTheirOrder)
{
    ASSERT_TRUE(testFont());
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    context->drawBakedString("HHHH", CPoint{2, 2}, testFont(), 0xFFFFFFFF, 0, 20);
    context->setFillColor(CColor{255, 0, 0, 255});
    context->fillRect(CRect(0, 0, 100, 60));
    context->drawBakedString("H", CPoint{60, 30}, testFont(), 0xFFFFFFFF, 0, 20);
    glRecorder().clear();
    context->setFrameColor(CColor{0, 0, 255, 255});
    context->drawLine(CPoint(0, 58), CPoint(100, 58));
    ASSERT_EQ(draws().size(), 2u);
    EXPECT_EQ(draws()[0].mode, unsigned(GL_QUADS));
    EXPECT_EQ(draws()[0].count, 4 * 6);
    EXPECT_EQ(draws()[1].mode, unsigned(GL_LINES));
    const std::vector<uint8_t> pixels = surface->readPixels();
    int red = 0, white = 0;
    for (size_t i = 0; i < pixels.size(); i += 4) {
        red += pixels[i] == 255 && pixels[i + 1] == 0;
        white += pixels[i] == 255 && pixels[i + 1] == 255;
    }
    EXPECT_GT(red, 100 * 30);  // the first text lies under the fill
    EXPECT_GT(white, 0);       // the last text over it
}

// A menu panel moved against the frame's right and bottom edges, or its left
// edge, shows all four sides of its border on the frame's own pixels.
TEST_F(ContextFixture, AMenuPanelAgainstTheFramesEdgesShowsItsWholeBorder)
{
    const CColor border = ModalOverlay::kBorderColour;
    for (const CRect control : {CRect(90, 50, 100, 60), CRect(-20, 50, -10, 60)}) {
        auto* menu = new COptionMenu(control, nullptr, 1);
        for (const char* title : {"first", "second", "third"}) menu->addEntry(title);
        auto* overlay = new MenuOverlay(menu, CRect(0, 0, 100, 60), &MenuOverlayPresenter::shared());
        const CRect panel = overlay->getPanels()[0].rect;
        ASSERT_TRUE(panel.left == 0 || panel.right == 100) << control.left;
        ASSERT_EQ(panel.bottom, 60) << control.left;
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        overlay->draw(context.get());
        context->flushQueuedQuads();
        const std::vector<uint8_t> pixels = surface->readPixels();
        // The pixel whose centre lies in each side's one-unit strip.
        const auto inside = [](CCoord from) { return int(std::floor(from + 0.5)); };
        const int midX = int(panel.left + panel.right) / 2, midY = int(panel.top + panel.bottom) / 2;
        const struct {
            int x, y;
            const char* side;
        } sides[] = {{inside(panel.left), midY, "left"},
                     {inside(panel.right - 1), midY, "right"},
                     {midX, inside(panel.top), "top"},
                     {midX, inside(panel.bottom - 1), "bottom"}};
        for (const auto& side : sides)
            EXPECT_EQ(pixelAt(pixels, 100, side.x, side.y), (Rgba{border.red, border.green, border.blue, 255}))
                << side.side << " at " << control.left;
        overlay->forget();
        menu->forget();
    }
}

// A meter gives the context its font strip; after that meter is gone and the
// baked fonts were discarded (a zoom change), a meter without a strip of its
// own bakes the font again from the strip the context kept.
TEST_F(ContextFixture, PixelFontStripOutlivesTheMeterThatGaveIt)
{
    auto* strip = new CDIB(8 * 70, 9, true);
    std::fill(strip->pixels, strip->pixels + strip->rowBytes * 9, uint8_t(255));
    strip->markChanged();
    auto giver = std::make_unique<CMeterText>(CRect(0, 0, 60, 20), 1, strip);
    giver->setText("12");
    giver->draw(context.get());
    giver.reset();
    context->discardBakedFonts();

    CMeterText other(CRect(0, 20, 60, 40), 2, nullptr);
    other.setText("34");
    glRecorder().clear();
    other.draw(context.get());
    EXPECT_EQ(glRecorder().count("glDrawArrays"), 1);
}
