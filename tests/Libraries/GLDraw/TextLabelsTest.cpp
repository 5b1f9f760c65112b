#include <gtest/gtest.h>

#include "Platform/gl/GLTestSupport.h"
#include "Libraries/UI/Bitmaps/CDIB.h"
#include "Libraries/GLDraw/TextLabels.h"
#include "Platform/kit/CRecordingContext.h"

namespace {

float drawLabel(CDrawContext& context, const char* text, CDIB** slot)
{
    return drawTTString(&context, CRect(0, 0, 200, 20), testFont(), text, 0, true, 12, 0, 0xFFFFFFFF, slot, 0, 0);
}

size_t entryCount()
{
    auto& cache = StaticTextLabelCache::getInstance();
    std::lock_guard<std::mutex> guard(cache.mutex);
    return cache.entries.size();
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
