// The widget gallery under a private X server through orvix-host edit:
// a layout with one of each fader, meter, toggle and value row draws inside
// every widget's rectangle (the screenshot is kept in the build folder as
// value-widgets.png), and the preference page scrolls and its rows edit
// with a menu, typing, a drag and the wheel, each change landing in the
// gallery's preference file.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include "support/SkipOutsideCI.h"

#include "Platform/x11/XvfbServer.h"

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

// After gtest: Xlib's macros would break gtest.
#include "support/WindowDriving.h"

namespace {

using namespace windowdriving;
namespace fs = std::filesystem;

const std::string kBundle = ORVIX_GALLERY_BUNDLE;
const std::string kHost = ORVIX_HOST_PATH;

struct Specimen {
    const char* element;
    int x, y, width, height;
};

// One of each widget the families register, on the gallery's dark page
// (the resize corner where the editor puts it). The pixel-font read-out is
// left out: it stays empty until its owner writes a text.
const Specimen kSpecimens[] = {
    {"ControlText label=\"Gain\" tag=1", 10, 10, 260, 20},
    {"ControlNameText label=\"Name\" tag=1", 10, 40, 260, 20},
    {"MultiLineControlNameText label=\"Notes\" lines=2 tag=1", 10, 70, 260, 40},
    {"ControlButton label=\"Bypass\" text=\"Off\\nOn\" tag=0", 10, 120, 260, 20},
    {"ControlMenu label=\"Mode\" text=\"Calm\\nWild\" showTriangle=true tag=4", 10, 150, 260, 20},
    {"DynamicControlMenu label=\"Preset\" tag=4", 10, 180, 260, 20},
    {"ControlFader label=\"Level\" tag=1", 10, 210, 260, 20},
    {"DualControlText label=\"Range\" tag=1", 10, 240, 260, 20},
    {"LinkedControlText label=\"Linked\" tag=1 linktag=kBypass", 10, 270, 260, 20},
    {"SnappedLinkedControlText label=\"Snapped\" tag=1", 10, 300, 260, 20},
    {"nFader tag=1", 300, 10, 24, 120},
    {"nFaderH tag=1", 340, 10, 160, 24},
    {"LineFader tag=1", 340, 50, 160, 12},
    {"VLineFader tag=1", 520, 10, 12, 120},
    {"CVU tag=1", 660, 10, 60, 200},
    {"CVUOut tag=1", 740, 10, 60, 200},
    {"CVUGR tag=1 zoomtag=5", 820, 10, 60, 200},
    {"CTTVU tag=1 zoomtag=5 gainReduction=true", 900, 10, 60, 200},
    {"selectorTab tag=1 side=0 text=\"Tuning\"", 560, 70, 100, 24},
    {"nResizeBoxXY tag=1", 974, 684, 18, 18},
    {"MuteButton text=\"OUT\" tag=0", 560, 40, 80, 20},
    {"PreferencesPanel", 10, 340, 440, 200},
    {"UIPreferences", 470, 340, 500, 220},
    {"UIGraphPreferences category=\"Graph\"", 10, 570, 500, 50},
};

bool xvfbMissing(const XvfbServer& server)
{
    return !server.running();
}

std::string temporaryPath(const std::string& name)
{
    return testing::TempDir() + "orvix-gallery-" + std::to_string(getpid()) + "-" + name;
}

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string writeLayout(const std::string& name, const std::string& body)
{
    const std::string path = temporaryPath(name);
    std::ofstream(path) << "<ui>\n<nPage x=\"0\" y=\"0\" width=\"992\" height=\"702\" fill=\"0x101820\">\n" << body
                        << "</nPage>\n</ui>\n";
    return path;
}

// A JSON string's contents with its escapes undone.
std::string unescaped(const std::string& text)
{
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            plain += text[i];
            continue;
        }
        const char next = text[++i];
        plain += next == 't' ? '\t' : next == 'n' ? '\n' : next;
    }
    return plain;
}

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* at(int x, int y) const { return &rgb[size_t(y * width + x) * 3]; }
};

Image readPng(const std::string& path)
{
    Image image;
    int channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &image.width, &image.height, &channels, 3);
    if (!data) return {};
    image.rgb.assign(data, data + size_t(image.width) * size_t(image.height) * 3);
    stbi_image_free(data);
    return image;
}

// Pixels inside the rectangle that differ from the page colour.
int drawnPixels(const Image& image, const Specimen& s)
{
    int count = 0;
    for (int y = s.y; y < s.y + s.height && y < image.height; ++y)
        for (int x = s.x; x < s.x + s.width && x < image.width; ++x) {
            const unsigned char* p = image.at(x, y);
            if (std::abs(p[0] - 0x10) + std::abs(p[1] - 0x18) + std::abs(p[2] - 0x20) > 24) ++count;
        }
    return count;
}

// Opens the gallery on a layout; the host's standard output in *out.
pid_t openGallery(const std::string& layout, const std::string& shot, FILE** out, std::string& window)
{
    setenv("ORVIX_GALLERY_LAYOUT", layout.c_str(), 1);
    pid_t host = start({kHost, "edit", kBundle, "--report", "--screenshot", shot}, out);
    if (host > 0) window = openedWindow(*out);
    return host;
}

int closeGallery(const XvfbServer& server, pid_t host, FILE* out, const std::string& window)
{
    Display* display = XOpenDisplay(server.display().c_str());
    if (!display) return -1;
    askToClose(display, Window(std::stoul(window)));
    while (!readLine(out, "orvix-host reporting as the gallery closes", kOpenBound).empty()) {}
    std::fclose(out);
    XCloseDisplay(display);
    return finish(host, "orvix-host ending after the gallery closed", kOpenBound);
}

#define SKIP_OR_FAIL_WITHOUT_XVFB(server)                                       \
    if (xvfbMissing(server)) SKIP_OUTSIDE_CI("Xvfb cannot start here")

TEST(GalleryWindow, EveryNewWidgetDrawsInsideItsRectangle)
{
    XvfbServer server("1280x800x24");
    SKIP_OR_FAIL_WITHOUT_XVFB(server);
    std::string body;
    for (const Specimen& s : kSpecimens)
        body += "<" + std::string(s.element) + " x=\"" + std::to_string(s.x) + "\" y=\"" + std::to_string(s.y) +
                "\" width=\"" + std::to_string(s.width) + "\" height=\"" + std::to_string(s.height) + "\"/>\n";
    const std::string layout = writeLayout("widgets.xml", body);
    const std::string shot = std::string(ORVIX_SCREENSHOT_DIR) + "/value-widgets.png";
    FILE* out = nullptr;
    std::string window;
    const pid_t host = openGallery(layout, shot, &out, window);
    ASSERT_GT(host, 0);
    ASSERT_FALSE(window.empty());
    EXPECT_EQ(closeGallery(server, host, out, window), 0);
    const Image image = readPng(shot);
    ASSERT_EQ(image.width, 992);
    ASSERT_EQ(image.height, 702);
    for (const Specimen& s : kSpecimens) EXPECT_GT(drawnPixels(image, s), 8) << s.element;
    std::remove(layout.c_str());
}

TEST(GalleryWindow, PreferencePageScrollsAndItsRowsEdit)
{
    XvfbServer server("1280x800x24");
    SKIP_OR_FAIL_WITHOUT_XVFB(server);
    const std::string config = temporaryPath("config");
    fs::create_directories(config);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    const std::string layout = writeLayout(
        "preferences.xml",
        "<Preferences x=\"0\" y=\"0\" width=\"600\" height=\"160\" pages=\"General\\nNumbers\\nMore\" numPages=\"3\"/>\n");
    const std::string shot = std::string(ORVIX_SCREENSHOT_DIR) + "/preference-page.png";
    FILE* out = nullptr;
    std::string window;
    const pid_t host = openGallery(layout, shot, &out, window);
    ASSERT_GT(host, 0);
    ASSERT_FALSE(window.empty());
    Display* display = XOpenDisplay(server.display().c_str());
    ASSERT_NE(display, nullptr);
    const Window shown = Window(std::stoul(window));
    waitForPicture(display, shown, "the gallery's first picture", [](const Picture& p) { return !p.empty(); });
    // Value parts start at x 160 + 187 + 6; rows are 22 high from y 12
    // (General: 12, 34, 56; Numbers: 94, 116, 138; More: 176 ... 242).
    // Each step waits for the page to show its effect on the row.
    const std::string x = "383";
    auto at = [&](int y, const std::vector<std::string>& then = {}) {
        std::vector<std::string> args{"mousemove", "--window", window, x, std::to_string(y)};
        args.insert(args.end(), then.begin(), then.end());
        return args;
    };
    auto row = [](int y) { return Area{160, y - 11, 600, y + 11}; };
    // Theme: the menu opens under the row, Down twice and Return choose "Night".
    act(display, shown, "the Theme menu opening", at(66, {"click", "1"}), menusOpen(1));
    act(display, shown, "the Theme menu closing on Night", {"key", "Down", "Down", "Return"}, menusOpen(0));
    // Fade: a double click opens text entry.
    act(display, shown, "the Fade field opening", doubleClickAt(window, 383, 126), fieldsOpen(1));
    act(display, shown, "120 typed into the Fade field", {"type", "120"}, changedIn(row(126)));
    act(display, shown, "the Fade field closing on Return", {"key", "Return"}, fieldsOpen(0));
    // Steps: dragged upwards.
    std::vector<std::string> drag = at(104, {"mousedown", "1"});
    for (int y = 100; y >= 20; y -= 10) {
        const std::vector<std::string> move = at(y);
        drag.insert(drag.end(), move.begin(), move.end());
    }
    drag.insert(drag.end(), {"mouseup", "1"});
    act(display, shown, "Steps dragged upwards", drag, changedIn(row(104)));
    // Over the headings the wheel scrolls the page: Peak (y 220) comes up
    // to y 110.
    act(display, shown, "the page scrolled by the wheel",
        {"mousemove", "--window", window, "40", "100", "click", "--repeat", "5", "5"}, changedIn({0, 0, 600, 160}));
    act(display, shown, "Peak switched by a click", at(121, {"click", "1"}), changedIn(row(121)));
    XCloseDisplay(display);
    EXPECT_EQ(closeGallery(server, host, out, window), 0);

    // The store keeps the values as one JSON text inside its file.
    const std::string stored = unescaped(readAll(config + "/Orvix/OrvixWidgets.json"));
    for (const char* expected : {"\"Theme\":\t\"Night\"", "\"Fade\":\t120,", "\"Peak\":\t\"On\""})
        EXPECT_NE(stored.find(expected), std::string::npos) << expected << " in " << stored;
    for (const char* unchanged : {"\"Steps\":\t5,"})
        EXPECT_EQ(stored.find(unchanged), std::string::npos) << unchanged << " in " << stored;
    std::remove(layout.c_str());
    fs::remove_all(config);
}

}  // namespace
