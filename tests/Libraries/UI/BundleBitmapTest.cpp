// Bitmaps from bundle resources: PNG files become premultiplied CDIBs, and
// the bundle's own pixel-font strip makes a complete font.

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "Libraries/UI/Bitmaps/BitmapStripFont.h"
#include "Libraries/UI/Bitmaps/CDIB.h"
#include "Platform/os/BundleResources.h"

namespace fs = std::filesystem;

namespace {

class BundleBitmaps : public ::testing::Test {
protected:
    // Builds a throwaway bundle under a mkdtemp folder, with Contents/Resources pointing at the
    // build's resources, and makes it the folder that bundle lookups use.
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "orvix-bitmaps-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        contents = pattern + "/Contents";
        fs::create_directories(contents);
        // The build's resources stand in for a bundle's.
        fs::create_directory_symlink(ORVIX_RESOURCE_DIR, contents + "/Resources");
        setBundleContentsFolder(contents);
    }
    void TearDown() override
    {
        // The lookup folder is reset before the files are removed, so no later test resolves
        // resources inside a deleted folder.
        setBundleContentsFolder("");
        fs::remove_all(fs::path(contents).parent_path());
    }
    std::string contents;
};

TEST_F(BundleBitmaps, PngBecomesPremultipliedBlueGreenRedAlpha)
{
    // A second bundle holding only a test PNG: pixel 0 is opaque red, pixel 1 is cyan at alpha
    // 128.
    const std::string folder = fs::path(contents).parent_path().string() + "/Other";
    fs::create_directories(folder + "/Resources");
    const unsigned char rgba[] = {255, 0, 0, 255, 0, 255, 255, 128};
    ASSERT_TRUE(stbi_write_png((folder + "/Resources/bmp00042.png").c_str(), 2, 1, 4, rgba, 8));
    setBundleContentsFolder(folder);
    // Loading bitmap 42 reads bmp00042.png from the bundle now set.
    CDIB bitmap(42);
    ASSERT_NE(bitmap.pixels, nullptr);
    EXPECT_EQ(bitmap.width, 2);
    EXPECT_EQ(bitmap.height, 1);
    EXPECT_EQ(bitmap.bufferKind, 0);
    // Bytes are blue, green, red, alpha. Red stays 0, 0, 255, 255, and cyan premultiplied by
    // 128/255 becomes 128, 128, 0, 128.
    const unsigned char expected[] = {0, 0, 255, 255, 128, 128, 0, 128};
    for (int i = 0; i < 8; i++) EXPECT_EQ(bitmap.pixels[i], expected[i]) << i;

    // A missing resource leaves an empty bitmap, with no pixels and width 0.
    CDIB missing(43);
    EXPECT_EQ(missing.pixels, nullptr);
    EXPECT_EQ(missing.width, 0);
}

TEST_F(BundleBitmaps, BundleStripIsACompleteFont)
{
    CDIB strip(101);
    ASSERT_NE(strip.pixels, nullptr);
    BitmapStripFont font;
    font.init(&strip, 7, 9, 1);
    EXPECT_EQ(font.glyphCount, kStripFontMaxGlyphs);
    // Four glyphs, each between 2 and 8 pixels of advance, bound the width of "7.5%".
    EXPECT_GT(pixelFontTextWidth(font, "7.5%"), 4 * 2);
    EXPECT_LE(pixelFontTextWidth(font, "7.5%"), 4 * 8);
    for (const char* logo : {"bmp00910", "bmp00911"}) {
        EXPECT_FALSE(bundleResourcePath(logo, "png").empty());
    }
    CDIB logo(910), large(911);
    ASSERT_NE(logo.pixels, nullptr);
    // Resource 911 is twice as wide as resource 910.
    EXPECT_EQ(large.width, 2 * logo.width);
}

}  // namespace
