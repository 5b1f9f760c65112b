#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "GLCallRecorder.h"
#include "PixelProjection.h"
#include "Libraries/GLDraw/CGLContext.h"
#include "Libraries/UI/Widgets/Text/TextLabels.h"
#include "Libraries/UI/Bitmaps/CDIB.h"
#include "Platform/gl/EglSurface.h"
#include "Platform/gl/GLTestSupport.h"
#include "Platform/kit/CRecordingContext.h"

namespace {

float drawLabel(CDrawContext& context, const char* text, CDIB** slot, float haloWidth = 0)
{
    return drawTTString(&context, CRect(0, 0, 200, 20), testFont(), text, 0, true, 12, 0, 0xFFFFFFFF, slot, haloWidth,
                        0);
}

size_t entryCount()
{
    auto& cache = StaticTextLabelCache::getInstance();
    std::lock_guard<std::mutex> guard(cache.mutex);
    return cache.entries.size();
}

// Runs body with an OpenGL draw context current on a small offscreen
// surface; the context's textures go afterwards.
void onOpenGL(const std::function<void(CGLContext&)>& body)
{
    auto surface = EglSurface::create(200, 20);
    ASSERT_TRUE(surface);
    ASSERT_TRUE(surface->makeCurrent());
    {
        CGLContext gl(nullptr, testFont());
        gl.setClipRect(CRect(0, 0, 200, 20));
        body(gl);
        gl.deleteAllTextures();
    }
    surface->doneCurrent();
}

}  // namespace

// Two slots with the same text share one bitmap; the bitmap stays while one
// holds it; a changed text gives a new bitmap and the unshared old one goes.
TEST(StaticTextLabelCache, SlotsShareBitmapsAndGiveThemBack)
{
    ASSERT_TRUE(testFont());
    CRecordingContext context;
    CDIB *a = nullptr, *b = nullptr;
    EXPECT_GT(drawLabel(context, "Shared", &a), 0);
    drawLabel(context, "Shared", &b);
    ASSERT_TRUE(a);
    EXPECT_EQ(a, b);
    EXPECT_EQ(entryCount(), 1u);
    EXPECT_EQ(StaticTextLabelCache::getInstance().entries[0].refCount, 2);
    EXPECT_EQ(context.ofKind(CRecordingContext::kBitmap).size(), 2u);

    releaseStaticTextLabel(&a);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(entryCount(), 1u);
    drawLabel(context, "Shared", &b);  // still drawn from the same bitmap
    EXPECT_EQ(StaticTextLabelCache::getInstance().entries[0].bitmap, b);

    CDIB* before = b;
    drawLabel(context, "Changed", &b);
    EXPECT_NE(b, before);
    EXPECT_EQ(entryCount(), 1u);
    EXPECT_EQ(StaticTextLabelCache::getInstance().entries[0].bitmap, b);
    releaseStaticTextLabel(&b);
    EXPECT_EQ(entryCount(), 0u);
    EXPECT_EQ(drawLabel(context, "", &b), 0);
}

// On the OpenGL context a widget's text is its slot's bitmap, the one the
// software context draws, shared by equal labels and uploaded once, each
// label one quad of it; text without a slot comes from the baked atlas,
// every string of it in one draw.
TEST(StaticTextLabelCache, SlotTextOnOpenGLIsItsSharedBitmap)
{
    ASSERT_TRUE(testFont());
    onOpenGL([](CGLContext& gl) {
        CRecordingContext software;
        CDIB *inSoftware = nullptr, *a = nullptr, *b = nullptr;
        const float bitmapWidth = drawLabel(software, "No ne 440.00 Hz", &inSoftware);
        ASSERT_TRUE(inSoftware);
        glRecorder().clear();
        EXPECT_FLOAT_EQ(drawLabel(gl, "No ne 440.00 Hz", &a), bitmapWidth);
        drawLabel(gl, "No ne 440.00 Hz", &b);
        EXPECT_EQ(a, inSoftware);
        EXPECT_EQ(b, inSoftware);
        EXPECT_EQ(StaticTextLabelCache::getInstance().entries[0].refCount, 3);
        EXPECT_EQ(glRecorder().count("glTexImage2D"), 1);
        ASSERT_EQ(glRecorder().draws.size(), 2u);
        for (const auto& draw : glRecorder().draws) {
            EXPECT_EQ(draw.count, 4);
            EXPECT_FALSE(draw.texCoords.empty());
        }
        for (CDIB** slot : {&inSoftware, &a, &b}) releaseStaticTextLabel(slot);
        EXPECT_EQ(entryCount(), 0u);

        glRecorder().clear();
        for (const char* text : {"450.00 Hz", "460.00 Hz"})
            drawTTString(&gl, CRect(0, 0, 200, 20), testFont(), text, 0, true, 12, 0, 0xFFFFFFFF, nullptr, 0, 0);
        EXPECT_EQ(glRecorder().count("glTexImage2D"), 1);  // the atlas
        gl.flushQueuedQuads();
        EXPECT_EQ(glRecorder().draws.size(), 1u);
        EXPECT_EQ(entryCount(), 0u);
    });
}

// A slot whose text changes gives its old bitmap's texture up at once, on
// the context that drew it, not at some later frame.
TEST(StaticTextLabelCache, ReplacedBitmapGivesItsTextureUpAtOnce)
{
    ASSERT_TRUE(testFont());
    onOpenGL([](CGLContext& gl) {
        CDIB* slot = nullptr;
        drawLabel(gl, "440.00 Hz", &slot, 1);  // an outline keeps the bitmap
        ASSERT_TRUE(slot);
        const uint64_t first = slot->serial;
        EXPECT_TRUE(gl.textures().contains(first));
        drawLabel(gl, "450.00 Hz", &slot, 1);
        ASSERT_TRUE(slot);
        EXPECT_FALSE(gl.textures().contains(first));
        EXPECT_TRUE(gl.textures().contains(slot->serial));
        const uint64_t outlined = slot->serial;
        drawLabel(gl, "450.00 Hz", &slot);  // without the outline: another bitmap
        ASSERT_TRUE(slot);
        EXPECT_FALSE(gl.textures().contains(outlined));
        EXPECT_EQ(gl.textures().size(), 1u);
        releaseStaticTextLabel(&slot);
    });
}

// A colour written without an alpha byte (0xFFFFFF, as the setup page's
// tab names are) is opaque on every path: from the atlas without a slot,
// with a slot, and as an outlined bitmap.
TEST(StaticTextLabelCache, AColourWithoutAnAlphaByteIsOpaqueOnEveryPath)
{
    ASSERT_TRUE(testFont());
    const struct {
        const char* name;
        bool slot;
        float halo;
    } cases[] = {{"no slot", false, 0}, {"slot", true, 0}, {"outlined", true, 1}};
    for (const auto& c : cases) {
        auto surface = EglSurface::create(200, 20);
        ASSERT_TRUE(surface);
        ASSERT_TRUE(surface->makeCurrent());
        usePixelProjection(200, 20);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        {
            CGLContext gl(nullptr, testFont());
            gl.setClipRect(CRect(0, 0, 200, 20));
            CDIB* slot = nullptr;
            drawTTString(&gl, CRect(0, 0, 200, 20), testFont(), "Advanced DSP", 0, true, 12, 0, 0xFFFFFF,
                         c.slot ? &slot : nullptr, c.halo, 0x202020);
            gl.flushQueuedQuads();
            const std::vector<uint8_t> pixels = surface->readPixels();
            int brightest = 0;
            for (int y = 0; y < 20; ++y)
                for (int x = 0; x < 200; ++x) brightest = std::max(brightest, pixelAt(pixels, 200, x, y).g);
            EXPECT_GE(brightest, 250) << c.name;
            releaseStaticTextLabel(&slot);
            gl.deleteAllTextures();
        }
        surface->doneCurrent();
    }
}
