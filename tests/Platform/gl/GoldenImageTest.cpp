// The look of lines, fills, text and bitmaps, pinned by small PNG images
// drawn through EGL on Mesa's software renderer and compared with a
// tolerance (anti-aliased edges may move a little between driver versions).
// ORVIX_UPDATE_GOLDENS=1 writes the images anew.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

#include "GLTestSupport.h"
#include "Libraries/UI/CDIB.h"
#include "Libraries/UI/StbImage.h"
#include "Platform/gl/CGLContext.h"
#include "Platform/gl/OpenGLFrame.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace {

// A view whose drawing is the given scene, which receives the frame's context cast to CGLContext;
// the cast yields null for any other context type, and the scene is still called.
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

// Each golden image is <name>.png in the folder named by the ORVIX_GOLDEN_DIR macro.
std::filesystem::path goldenPath(const std::string& name)
{
    return std::filesystem::path(ORVIX_GOLDEN_DIR) / (name + ".png");
}

// Draws the scene into a 48 x 32 frame at the zoom and compares the pixels.
void checkGolden(const std::string& name, float zoom, std::function<void(CGLContext*)> scene)
{
    // fire() below must report that a frame was drawn, or the test stops there.
    ManualFrameClock clock;
    // A null renderer means no GL rendering is available, and the test stops before any drawing.
    auto* frame = new OGLFrame(CRect(0, 0, 48, 32), nullptr, nullptr, nullptr, testFont());
    ASSERT_TRUE(frame->getRender());
    frame->setZoom(zoom);
    frame->setSize(48, 32);
    frame->addView(new SceneView(CRect(0, 0, 48, 32), std::move(scene)));
    ASSERT_TRUE(clock.fire());
    frame->lockContext();
    // The pixel size comes from the surface rather than being taken as 48 x 32, so with a zoom of
    // 2 the image and the golden may be larger than the view.
    const int w = frame->getRender()->getSurface()->pixelWidth(), h = frame->getRender()->getSurface()->pixelHeight();
    std::vector<uint8_t> drawn = frame->getRender()->getSurface()->readPixels();
    // The pixels are copied while the context is locked, and the lock is released before the frame
    // is forgotten.
    frame->unlockContext();
    frame->forget();

    const auto path = goldenPath(name);
    const char* update = std::getenv("ORVIX_UPDATE_GOLDENS");
    // Any value that starts with '1' turns on update mode, "10" included; the drawn pixels then
    // become the golden and nothing is compared.
    if (update && *update == '1') {
        ASSERT_NE(stbi_write_png(path.c_str(), w, h, 4, drawn.data(), w * 4), 0);
        return;
    }
    int gw = 0, gh = 0, channels = 0;
    // Asking for 4 channels gives RGBA whatever the PNG stores; channels receives the file's own
    // count and plays no further part.
    unsigned char* golden = stbi_load(path.c_str(), &gw, &gh, &channels, 4);
    ASSERT_TRUE(golden) << "missing golden image " << path;
    ASSERT_EQ(gw, w);
    ASSERT_EQ(gh, h);
    int differing = 0;
    // A pixel differs when its largest channel difference is over 24: drawn (200,40,40,255)
    // against golden (180,40,40,255) gives 20 and passes.
    for (size_t i = 0; i < size_t(w) * size_t(h); ++i) {
        int diff = 0;
        for (int c = 0; c < 4; ++c) diff = std::max(diff, std::abs(int(drawn[i * 4 + c]) - int(golden[i * 4 + c])));
        if (diff > 24) ++differing;
    }
    stbi_image_free(golden);
    // Up to 1% of all pixels may differ: at zoom 1, 48 * 32 = 1536 pixels allows 15.
    EXPECT_LE(differing, w * h / 100) << name << ": " << differing << " pixels differ";
}

}  // namespace

TEST(GoldenImage, Fills)
{
    checkGolden("fills", 1, [](CGLContext* c) {
        c->setFillColor(CColor{200, 40, 40, 255});
        c->fillRect(CRect(2, 2, 20, 14));
        c->setFillColor(CColor{40, 200, 40, 128});
        c->setFrameColor(CColor{255, 255, 255, 255});
        // A half-transparent green rectangle, filled and stroked in white, overlaps the red fill
        // so that blending shows in the image.
        c->drawRect(CRect(12, 8, 40, 28), kDrawFilledAndStroked);
        drawGLRect(c, CRect(30, 2, 46, 10), 1, 0xFFFF8000, 0);
    });
}

TEST(GoldenImage, Lines)
{
    checkGolden("lines", 1, [](CGLContext* c) {
        c->setFrameColor(CColor{255, 255, 0, 255});
        c->moveTo(CPoint{2, 2});
        c->lineTo(CPoint{46, 30});
        // Two segments given as point pairs: a diagonal from (2,30) to (46,2), and a vertical line
        // at x 24 across the whole height.
        const CPoint pairs[] = {{2, 30}, {46, 2}, {24, 0}, {24, 32}};
        c->setFrameColor(CColor{0, 160, 255, 255});
        c->drawLines(pairs, 2);
        drawSmoothLine(c, 255, 255, 255, 4, 20, 44, 24, 2.5f, 1);
    });
}

TEST(GoldenImage, TextAtZoomTwo)
{
    // Fails plainly when no test font is available, before a frame is built.
    ASSERT_TRUE(testFont());
    checkGolden("text-zoom2", 2, [](CGLContext* c) {
        c->drawBakedString("Ag$~", CPoint{2, 2}, testFont(), 0xFFFFFFFF, 0, 11);
        c->drawBakedString("5%", CPoint{2, 16}, testFont(), 0xFF40C0FF, 0, 10);
    });
}

TEST(GoldenImage, Bitmaps)
{
    // Static, so the capture-less lambda below can reach the bitmap and it outlives the frame; its
    // pixels are rewritten on each run.
    static CDIB checker(4, 4, true);
    for (int i = 0; i < 16; ++i) {
        // A checkerboard: a cell is on when column plus row is even, so i = 5 (column 1, row 1) is
        // on and i = 6 (column 2, row 1) is off.
        const bool on = ((i % 4) + (i / 4)) % 2 == 0;
        uint8_t* p = checker.pixels + i * 4;
        p[0] = on ? 255 : 0;
        p[1] = on ? 128 : 0;
        p[2] = on ? 0 : 200;
        p[3] = 255;
    }
    checker.markChanged();
    checkGolden("bitmaps", 1, [](CGLContext* c) {
        // The same 4 x 4 bitmap at its own size, then stretched into two 16 x 16 rectangles that
        // differ only in the fifth argument.
        c->drawBitmap(&checker, CRect(2, 2, 6, 6));
        drawBitmapWithGL(c, &checker, CRect(10, 2, 26, 18), CPoint{}, 255, 0.25f, 1);
        drawBitmapWithGL(c, &checker, CRect(30, 2, 46, 18), CPoint{}, 128, 0.25f, 1);
    });
}
