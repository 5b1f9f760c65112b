// The look of lines, fills, text and bitmaps, pinned by small PNG images
// drawn through EGL on Mesa's software renderer and compared shape by shape
// (each shape's rectangle judged alone, with a tight tolerance).
// ORVIX_UPDATE_GOLDENS=1 writes the images anew.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>
#include <gtest/gtest.h>

#include "Platform/gl/GLTestSupport.h"
#include "Platform/gl/GoldenImages.h"
#include "Libraries/UI/Bitmaps/CDIB.h"
#include "Libraries/UI/Bitmaps/StbImage.h"
#include "Libraries/GLDraw/CGLContext.h"
#include "Libraries/GLDraw/OpenGLFrame.h"

namespace {

class SceneView : public CView {
public:
    SceneView(const CRect& r, std::function<void(CGLContext*)> scene) : CView(r), scene(std::move(scene)) {}
    void draw(CDrawContext* context) override
    {
        scene(dynamic_cast<CGLContext*>(context));
        setDirty(false);
    }
    std::function<void(CGLContext*)> scene;
};

std::filesystem::path goldenPath(const std::string& name)
{
    return std::filesystem::path(ORVIX_GOLDEN_DIR) / (name + ".png");
}

// A shape's rectangle in scene units.
struct Shape {
    const char* name;
    CRect rect;
};

// Draws the scene into a 48 x 32 frame at the zoom and compares the pixels
// of each shape's rectangle.
void checkGolden(const std::string& name, float zoom, const std::vector<Shape>& shapes,
                 std::function<void(CGLContext*)> scene)
{
    ManualFrameClock clock;
    auto* frame = new OGLFrame(CRect(0, 0, 48, 32), nullptr, nullptr, nullptr, testFont());
    ASSERT_TRUE(frame->getRender());
    frame->setZoom(zoom);
    frame->setSize(48, 32);
    frame->addView(new SceneView(CRect(0, 0, 48, 32), std::move(scene)));
    int w = 0, h = 0;
    const std::vector<uint8_t> drawn = drawAndRead(clock, frame, w, h);
    ASSERT_FALSE(drawn.empty());
    std::vector<GoldenRegion> regions;
    for (const Shape& shape : shapes)
        regions.push_back({shape.name, int(shape.rect.left * zoom), int(shape.rect.top * zoom),
                           int(shape.rect.right * zoom), int(shape.rect.bottom * zoom)});
    expectMatchesGolden(goldenPath(name).string(), drawn, w, h, regions);
}

}  // namespace

TEST(GoldenImage, Fills)
{
    const std::vector<Shape> shapes = {{"red fill", CRect(2, 2, 20, 14)},
                                       {"orange GL rectangle", CRect(30, 2, 46, 10)},
                                       {"framed fill", CRect(12, 8, 40, 28)}};
    checkGolden("fills", 1, shapes, [](CGLContext* c) {
        c->setFillColor(CColor{200, 40, 40, 255});
        c->fillRect(CRect(2, 2, 20, 14));
        c->setFillColor(CColor{40, 200, 40, 128});
        c->setFrameColor(CColor{255, 255, 255, 255});
        c->drawRect(CRect(12, 8, 40, 28), kDrawFilledAndStroked);
        drawGLRect(c, CRect(30, 2, 46, 10), 1, 0xFFFF8000, 0);
    });
}

TEST(GoldenImage, Lines)
{
    // The lines cross the whole scene: its quarters are judged alone.
    const std::vector<Shape> quarters = {{"top left", CRect(0, 0, 24, 16)},
                                         {"top right", CRect(24, 0, 48, 16)},
                                         {"bottom left", CRect(0, 16, 24, 32)},
                                         {"bottom right", CRect(24, 16, 48, 32)}};
    checkGolden("lines", 1, quarters, [](CGLContext* c) {
        c->setFrameColor(CColor{255, 255, 0, 255});
        c->moveTo(CPoint{2, 2});
        c->lineTo(CPoint{46, 30});
        const CPoint pairs[] = {{2, 30}, {46, 2}, {24, 0}, {24, 32}};
        c->setFrameColor(CColor{0, 160, 255, 255});
        c->drawLines(pairs, 2);
        drawSmoothLine(c, 255, 255, 255, 4, 20, 44, 24, 2.5f, 1);
    });
}

TEST(GoldenImage, TextAtZoomTwo)
{
    ASSERT_TRUE(testFont());
    const std::vector<Shape> rows = {{"first line", CRect(0, 0, 48, 15)}, {"second line", CRect(0, 15, 48, 32)}};
    checkGolden("text-zoom2", 2, rows, [](CGLContext* c) {
        c->drawBakedString("Ag$~", CPoint{2, 2}, testFont(), 0xFFFFFFFF, 0, 11);
        c->drawBakedString("5%", CPoint{2, 16}, testFont(), 0xFF40C0FF, 0, 10);
    });
}

TEST(GoldenImage, Bitmaps)
{
    static CDIB checker(4, 4, true);
    for (int i = 0; i < 16; ++i) {
        const bool on = ((i % 4) + (i / 4)) % 2 == 0;
        uint8_t* p = checker.pixels + i * 4;
        p[0] = on ? 255 : 0;
        p[1] = on ? 128 : 0;
        p[2] = on ? 0 : 200;
        p[3] = 255;
    }
    checker.markChanged();
    const std::vector<Shape> shapes = {{"kit bitmap", CRect(2, 2, 6, 6)},
                                       {"GL bitmap", CRect(10, 2, 26, 18)},
                                       {"half-transparent GL bitmap", CRect(30, 2, 46, 18)}};
    checkGolden("bitmaps", 1, shapes, [](CGLContext* c) {
        c->drawBitmap(&checker, CRect(2, 2, 6, 6));
        drawBitmapWithGL(c, &checker, CRect(10, 2, 26, 18), CPoint{}, 255, 0.25f, 1);
        drawBitmapWithGL(c, &checker, CRect(30, 2, 46, 18), CPoint{}, 128, 0.25f, 1);
    });
}

// Pixel-font text at zoom 2: a hand-made strip whose '0' is a box and whose
// '1' is a bar, so spacing, trimming, the space advance, colour byte order
// and the doubling of every glyph pixel show in the image.
TEST(GoldenImage, PixelFontAtZoomTwo)
{
    static const auto shared = std::make_shared<CDIB>(7 * 3, 9, true);
    static CDIB& strip = *shared;
    const auto ink = [](int x, int y) { strip.pixels[y * strip.rowBytes + x * 4 + 2] = 255; };
    for (int y = 0; y < 9; ++y) {
        ink(0, y);
        ink(4, y);
        ink(7 + 1, y);
    }
    for (int x = 0; x <= 4; ++x) {
        ink(x, 0);
        ink(x, 8);
    }
    strip.markChanged();
    const std::vector<Shape> rows = {{"first line", CRect(0, 0, 48, 15)}, {"second line", CRect(0, 15, 48, 32)}};
    checkGolden("pixel-font-zoom2", 2, rows, [](CGLContext* c) {
        c->setPixelFontStrip(shared);
        c->drawPixelFontString("01 10", 2, 2, 0x0000FFFF);
        c->drawPixelFontString("1?0", 2, 16, 0x00FF8000);
    });
}
