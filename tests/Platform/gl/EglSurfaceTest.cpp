/*
 * Checks offscreen EGL surfaces: that a cleared framebuffer reads back with its top row first,
 * that setGeometry resizes the framebuffer, and that two surfaces keep separate contexts and
 * pixels. Each test makes its surface current before drawing with GL and reading pixels back, then
 * calls doneCurrent.
 */
#include <gtest/gtest.h>

#include "Platform/gl/EglSurface.h"
#include "Platform/gl/GL.h"

namespace {

struct Rgba {
    uint8_t r, g, b, a;
    bool operator==(const Rgba&) const = default;
};

Rgba pixelAt(const std::vector<uint8_t>& pixels, int width, int x, int y)
{
    // Pixels are packed RGBA, four bytes each, in rows of width pixels; (20, 29) on a 40-wide
    // buffer starts at byte (29 * 40 + 20) * 4 = 4720.
    const uint8_t* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

}  // namespace

TEST(EglSurface, ClearedFramebufferReadsBackTopRowFirst)
{
    auto surface = EglSurface::create(40, 30);
    ASSERT_TRUE(surface);
    ASSERT_TRUE(surface->makeCurrent());
    // The context must be a compatibility profile, recognised by the word in its version string.
    EXPECT_NE(std::string(reinterpret_cast<const char*>(glGetString(GL_VERSION))).find("Compatibility"),
              std::string::npos);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // OpenGL counts rows from the bottom: this paints the bottom row green.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 40, 1);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    surface->present();
    auto pixels = surface->readPixels();
    surface->doneCurrent();
    ASSERT_EQ(pixels.size(), size_t(40 * 30 * 4));
    // Row 0 of the readback is the image's top, so it stays red; row 28 still red shows only one
    // row was painted green.
    EXPECT_EQ(pixelAt(pixels, 40, 0, 0), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(pixels, 40, 39, 28), (Rgba{255, 0, 0, 255}));
    // Row 29, the last one read back, is the bottom row the scissored clear painted.
    EXPECT_EQ(pixelAt(pixels, 40, 20, 29), (Rgba{0, 255, 0, 255}));
}

TEST(EglSurface, ResizingGivesAFramebufferOfTheNewSize)
{
    auto surface = EglSurface::create(10, 10);
    ASSERT_TRUE(surface);
    ASSERT_TRUE(surface->makeCurrent());
    // The clear below must then cover all 24 x 12 pixels; the check on (23, 11), the last pixel,
    // shows the buffer grew.
    ASSERT_TRUE(surface->setGeometry(0, 0, 24, 12));
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    auto pixels = surface->readPixels();
    surface->doneCurrent();
    EXPECT_EQ(surface->pixelWidth(), 24);
    EXPECT_EQ(surface->pixelHeight(), 12);
    ASSERT_EQ(pixels.size(), size_t(24 * 12 * 4));
    EXPECT_EQ(pixelAt(pixels, 24, 23, 11), (Rgba{0, 0, 255, 255}));
}

// Two surfaces keep their own contexts and pixels.
TEST(EglSurface, SurfacesAreIndependent)
{
    auto a = EglSurface::create(4, 4), b = EglSurface::create(4, 4);
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(a->makeCurrent());
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    ASSERT_TRUE(b->makeCurrent());
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // b's black clear happened while b was current, so a must still read white.
    ASSERT_TRUE(a->makeCurrent());
    EXPECT_EQ(pixelAt(a->readPixels(), 4, 2, 2), (Rgba{255, 255, 255, 255}));
    a->doneCurrent();
}
