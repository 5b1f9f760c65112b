/*
 * Compares drawn RGBA pixels with a stored PNG, one region at a time, and draws a frame once to
 * read its pixels. In update mode expectMatchesGolden writes the PNG and returns. Otherwise it
 * loads the PNG and checks its size. It then gives each pixel to the first listed region holding
 * it, or to a catch-all group, and checks each group's count of differing pixels against the
 * budget from allowedIn. drawAndRead fires the clock, reads the pixels under the context lock, and
 * calls forget on the frame whether or not a frame was drawn.
 */
#include "GoldenImages.h"

#include "GLTestSupport.h"
#include "Libraries/UI/Bitmaps/StbImage.h"
#include "Libraries/GLDraw/OpenGLFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace {

// A channel may move by up to 24 before the pixel counts as different.
constexpr int kChannelSlack = 24;

// One channel past the slack is enough: 100 against 125 differs, while 100 against 124 does not.
bool differs(const uint8_t* a, const uint8_t* b)
{
    for (int c = 0; c < 4; ++c)
        if (std::abs(int(a[c]) - int(b[c])) > kChannelSlack) return true;
    return false;
}

// One pixel in 400, never fewer than 2: a 20 x 20 region allows 2, an 80 x 40 region (3200 pixels)
// allows 8, and an empty region still allows 2.
int allowedIn(int area) { return std::max(2, area / 400); }

}  // namespace

void expectMatchesGolden(const std::string& path, const std::vector<uint8_t>& drawn, int w, int h,
                         const std::vector<GoldenRegion>& regions)
{
    const char* update = std::getenv("ORVIX_UPDATE_GOLDENS");
    if (update && *update == '1') {
        ASSERT_NE(stbi_write_png(path.c_str(), w, h, 4, drawn.data(), w * 4), 0);
        return;
    }
    int gw = 0, gh = 0, channels = 0;
    unsigned char* golden = stbi_load(path.c_str(), &gw, &gh, &channels, 4);
    ASSERT_TRUE(golden) << "missing golden image " << path;
    ASSERT_EQ(gw, w);
    ASSERT_EQ(gh, h);
    // Each pixel belongs to the first region holding it, else to the rest.
    std::vector<int> owner(size_t(w) * size_t(h), -1);
    // A region outside the image is reported, but its bounds are clamped so marking stays inside
    // the image; where regions overlap, the earlier one keeps the pixel.
    for (size_t r = 0; r < regions.size(); ++r) {
        const GoldenRegion& region = regions[r];
        EXPECT_TRUE(region.left >= 0 && region.top >= 0 && region.right <= w && region.bottom <= h &&
                    region.left < region.right && region.top < region.bottom)
            << region.name << " lies outside the image";
        for (int y = std::max(region.top, 0); y < std::min(region.bottom, h); ++y)
            for (int x = std::max(region.left, 0); x < std::min(region.right, w); ++x)
                if (owner[size_t(y) * size_t(w) + size_t(x)] < 0) owner[size_t(y) * size_t(w) + size_t(x)] = int(r);
    }
    // The index one past the last region stands for pixels that no region holds.
    const size_t rest = regions.size();
    std::vector<int> area(rest + 1, 0), differing(rest + 1, 0);
    for (size_t i = 0; i < owner.size(); ++i) {
        const size_t r = owner[i] < 0 ? rest : size_t(owner[i]);
        ++area[r];
        if (differs(&drawn[i * 4], &golden[i * 4])) ++differing[r];
    }
    stbi_image_free(golden);
    // The catch-all group is always checked, even when it holds no pixels.
    for (size_t r = 0; r <= rest; ++r) {
        const std::string name = r < rest ? regions[r].name : "the rest of the image";
        EXPECT_LE(differing[r], allowedIn(area[r]))
            << path << ": " << differing[r] << " of " << area[r] << " pixels differ in " << name;
    }
}

std::vector<uint8_t> drawAndRead(ManualFrameClock& clock, OGLFrame* frame, int& w, int& h)
{
    std::vector<uint8_t> drawn;
    // When no frame is drawn, w and h keep the caller's values and the result is empty.
    if (clock.fire()) {
        frame->lockContext();
        w = frame->getRender()->getSurface()->pixelWidth();
        h = frame->getRender()->getSurface()->pixelHeight();
        drawn = frame->getRender()->getSurface()->readPixels();
        frame->unlockContext();
    }
    frame->forget();
    return drawn;
}
