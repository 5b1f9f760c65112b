#include <gtest/gtest.h>

#include <functional>

#include "GLCallRecorder.h"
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

// On the OpenGL context a widget's plain text comes from the one baked
// atlas, as wide as its bitmap would be, and any bitmap its slot held goes
// back; an outline or a character the atlas shows as a symbol keeps the
// bitmap.
TEST(StaticTextLabelCache, PlainTextOnOpenGLComesFromTheAtlas)
{
    ASSERT_TRUE(testFont());
    onOpenGL([](CGLContext& gl) {
        CRecordingContext software;
        CDIB *held = nullptr, *unused = nullptr;
        const float bitmapWidth = drawLabel(software, "440.00 Hz", &held);
        ASSERT_TRUE(held);
        glRecorder().clear();
        EXPECT_FLOAT_EQ(drawLabel(gl, "440.00 Hz", &held), bitmapWidth);
        EXPECT_EQ(held, nullptr);
        EXPECT_EQ(entryCount(), 0u);
        drawLabel(gl, "450.00 Hz", &unused);
        drawLabel(gl, "460.00 Hz", &unused);
        EXPECT_EQ(unused, nullptr);
        EXPECT_EQ(glRecorder().count("glTexImage2D"), 1);  // the atlas
        EXPECT_TRUE(glRecorder().draws.empty());
        gl.flushQueuedQuads();
        EXPECT_EQ(glRecorder().draws.size(), 1u);  // all three texts at once

        for (const auto& [text, halo] : {std::pair{"440.00 Hz", 1.0f}, std::pair{"$5", 0.0f}}) {
            CDIB* slot = nullptr;
            drawLabel(gl, text, &slot, halo);
            EXPECT_NE(slot, nullptr) << text;
            releaseStaticTextLabel(&slot);
        }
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
        drawLabel(gl, "450.00 Hz", &slot);  // plain text: from the atlas
        EXPECT_EQ(slot, nullptr);
        EXPECT_EQ(gl.textures().size(), 0u);
    });
}
