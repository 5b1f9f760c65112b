// The master's editor in orvix-host edit under a private X server: pages 0,
// 1 and 2, keyboard-only mode and the scale creator's display (each opened
// from a state that chooses it), page 0 at a host's content scale of 2, and
// the setup page (opened by a click on SETUP). The pictures stay in the
// test's build folder as rareri-page0.png, rareri-page1.png,
// rareri-page2.png, rareri-keyboard-only.png, rareri-creator.png,
// rareri-zoom2-page0.png and rareri-setup.png.
#include "Libraries/PlugBase/PlugBaseChunk.h"
#include "Platform/x11/XvfbServer.h"

#include <cJSON.h>
#include <gtest/gtest.h>
#include "support/SkipOutsideCI.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

// After gtest: Xlib's macros would break gtest.
#include "support/WindowDriving.h"

namespace {

using namespace windowdriving;

const std::string kHost = ORVIX_HOST_PATH;
const std::string kMaster = ORVIX_MASTER_BUNDLE;
const std::filesystem::path kKept = ORVIX_SCREENSHOT_DIR;

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

Image load(const std::filesystem::path& path)
{
    Image image;
    int channels = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &image.width, &image.height, &channels, 3);
    if (!pixels) return image;
    image.rgb.assign(pixels, pixels + size_t(image.width) * size_t(image.height) * 3);
    stbi_image_free(pixels);
    return image;
}

// Pixels of the rectangle that differ between two pictures of one size.
int differing(const Image& a, const Image& b, int left, int top, int right, int bottom)
{
    int count = 0;
    for (int y = top; y < bottom && y < a.height; ++y)
        for (int x = left; x < right && x < a.width; ++x) {
            const size_t at = (size_t(y) * size_t(a.width) + size_t(x)) * 3;
            if (a.rgb[at] != b.rgb[at] || a.rgb[at + 1] != b.rgb[at + 1] || a.rgb[at + 2] != b.rgb[at + 2]) ++count;
        }
    return count;
}

// The effect's saved state with some of its editor settings replaced; with
// creator, the active (first) scale is made by its scale creator.
std::string stateWith(const std::string& base, const std::vector<std::pair<const char*, int>>& settings,
                      bool creator)
{
    cJSON* tree = cJSON_Parse(base.c_str());
    if (!tree) return {};
    cJSON* editor = cJSON_GetObjectItemCaseSensitive(tree, "settings");
    for (const auto& [key, value] : settings) cJSON_ReplaceItemInObject(editor, key, cJSON_CreateNumber(value));
    cJSON* active = cJSON_GetArrayItem(cJSON_GetObjectItemCaseSensitive(tree, "scaleList"), 0);
    if (creator && active) {
        // A scale a creator built keeps the creator's cache of what it was before.
        const int everyStep[] = {1};
        cJSON_DeleteItemFromObjectCaseSensitive(active, "scaleCreatorMode");
        cJSON_AddItemToObject(active, "scaleCreatorMode", cJSON_CreateIntArray(everyStep, 1));
        cJSON_DeleteItemFromObjectCaseSensitive(active, "scaleCache");
        cJSON_AddItemToObject(active, "scaleCache",
                              cJSON_Duplicate(cJSON_GetObjectItemCaseSensitive(active, "scaleDef"), true));
    }
    char* printed = cJSON_Print(tree);
    std::string text = printed ? printed : "";
    cJSON_free(printed);
    cJSON_Delete(tree);
    return text;
}

// Pixels of the setup page's own dark fill (red 9, green 11, blue 13) in the
// middle of the window.
int setupFill(const Picture& p)
{
    int count = 0;
    for (int y = 100; y < 600 && y < p.height; ++y)
        for (int x = 200; x < 900 && x < p.width; ++x) {
            const uint8_t* c = p.rgba.data() + (size_t(y) * size_t(p.width) + size_t(x)) * 4;
            if (c[0] == 9 && c[1] == 11 && c[2] == 13) ++count;
        }
    return count;
}

}  // namespace

TEST(RareriEditorWindow, PagesKeyboardOnlyModeAndTheSetupPageShow)
{
    // Room for the editor at twice its size.
    XvfbServer server("2400x1800x24");
    if (!server.running()) SKIP_OUTSIDE_CI("Xvfb cannot start here");
    // Mesa keeps a few bytes for each display connection: leaks are the
    // in-process tests' to find.
    setenv("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1", 1);
    const auto folder = std::filesystem::path(testing::TempDir()) / ("rareri-window-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);

    // The default state, written by the effect itself.
    const auto saved = folder / "default.state";
    ASSERT_EQ(run({kHost, "run", "--plugin", kMaster, "--state-out", saved.string(), "--seconds", "0"}), 0);
    std::ifstream in(saved, std::ios::binary);
    const std::string chunk{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string base;
    ASSERT_EQ(decompressChunk(chunk.data(), chunk.size(), base), ChunkTextResult::kInflated);

    struct Shot {
        const char* name;
        std::vector<std::pair<const char*, int>> settings;
        int width, height;
        bool creator = false;
        const char* contentScale = nullptr;
    };
    const Shot shots[] = {
        {"rareri-page0.png", {{"uiPage", 0}}, 992, 750},
        {"rareri-page1.png", {{"uiPage", 1}}, 992, 750},
        {"rareri-page2.png", {{"uiPage", 2}}, 992, 750},
        {"rareri-keyboard-only.png", {{"uiLayoutMode", 1}}, 992, 256},
        {"rareri-creator.png", {{"uiPage", 0}, {"uiCreatorDisplay", 0}}, 992, 750, true},
        {"rareri-zoom2-page0.png", {{"uiPage", 0}}, 1984, 1500, false, "2"},
    };
    std::vector<Image> images;
    for (const Shot& shot : shots) {
        const auto state = folder / (std::string(shot.name) + ".state");
        std::ofstream(state, std::ios::binary) << stateWith(base, shot.settings, shot.creator);
        const auto picture = kKept / shot.name;
        std::filesystem::remove(picture);
        std::vector<std::string> command{kHost, "edit", "--state-in", state.string(), "--screenshot", picture.string(),
                                         "--screenshot-after", "1", "--seconds", "2"};
        if (shot.contentScale) command.insert(command.end(), {"--content-scale", shot.contentScale});
        command.push_back(kMaster);
        ASSERT_EQ(run(command), 0) << shot.name;
        images.push_back(load(picture));
        EXPECT_EQ(images.back().width, shot.width) << shot.name;
        EXPECT_EQ(images.back().height, shot.height) << shot.name;
    }
    // Each page shows boxes of its own in the upper half.
    EXPECT_GT(differing(images[0], images[1], 16, 49, 976, 479), 500);
    EXPECT_GT(differing(images[1], images[2], 16, 49, 976, 479), 500);
    EXPECT_GT(differing(images[0], images[2], 16, 49, 976, 479), 500);
    // The creator's display takes the tuning table's place below.
    EXPECT_GT(differing(images[0], images[4], 16, 272, 976, 479), 500);

    // The setup page opens on a click on SETUP.
    FILE* out = nullptr;
    const pid_t host = start({kHost, "edit", "--report", kMaster}, &out);
    ASSERT_GT(host, 0);
    const std::string window = openedWindow(out);
    ASSERT_FALSE(window.empty());
    Display* display = XOpenDisplay(server.display().c_str());
    ASSERT_NE(display, nullptr);
    const Window shown = Window(std::stoul(window));
    waitForPicture(display, shown, "the editor's first picture", [](const Picture& p) { return !p.empty(); });
    const Picture setup = act(display, shown, "the setup page opening on a click on SETUP",
                              {"mousemove", "--window", window, "936", "16", "click", "1"},
                              [](const Picture&, const Picture& p) { return setupFill(p) > 20000; });
    const auto setupShot = kKept / "rareri-setup.png";
    EXPECT_NE(stbi_write_png(setupShot.c_str(), setup.width, setup.height, 4, setup.rgba.data(), setup.width * 4), 0);
    askToClose(display, shown);
    const std::string report = readLine(out, "orvix-host reporting as its window closes", kOpenBound);
    std::printf("%s\n", report.c_str());
    std::fclose(out);
    EXPECT_EQ(finish(host, "orvix-host ending after its window closed", kOpenBound), 0);
    XCloseDisplay(display);
    std::filesystem::remove_all(folder);
}
