#include "GoldenImages.h"

#include "GLTestSupport.h"
#include "Libraries/UI/Bitmaps/StbImage.h"
#include "Libraries/GLDraw/OpenGLFrame.h"

#include <gtest/gtest.h>

#include <cstdlib>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

void expectMatchesGolden(const std::string& path, const std::vector<uint8_t>& drawn, int w, int h)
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
    int differing = 0;
    for (size_t i = 0; i < size_t(w) * size_t(h); ++i) {
        int diff = 0;
        for (int c = 0; c < 4; ++c) diff = std::max(diff, std::abs(int(drawn[i * 4 + c]) - int(golden[i * 4 + c])));
        if (diff > 24) ++differing;
    }
    stbi_image_free(golden);
    EXPECT_LE(differing, w * h / 100) << path << ": " << differing << " pixels differ";
}

std::vector<uint8_t> drawAndRead(ManualFrameClock& clock, OGLFrame* frame, int& w, int& h)
{
    std::vector<uint8_t> drawn;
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
