// The master's editor in orvix-host edit under a private X server, with the
// 12-step scale it starts with: a click selects a row of the tuning table, a
// ratio typed into the row's ratio cell and a drag of another row's ratio reach
// the scale through the engine (the saved state holds them), and the picture
// of the table stays in the build folder.

#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include "support/SkipOutsideCI.h"

#include "Platform/x11/XvfbServer.h"

// After gtest: Xlib's macros would break gtest.
#include "support/WindowDriving.h"

namespace {

using namespace windowdriving;

const std::string kBundle = ORVIX_RARERI_BUNDLE;
const std::string kHost = ORVIX_HOST_PATH;
const std::string kPictures = ORVIX_SCREENSHOT_DIR;

// Window coordinates of the rows' middles and of the table's columns.
constexpr int kFirstRowMiddle = 332;
constexpr int kRowHeight = 24;
constexpr int kLabelX = 50;
constexpr int kRatioX = 328;  // the middle of the RATIO column, where its centred text stands
constexpr int kFillX = 120;

int rowMiddle(int row) { return kFirstRowMiddle + row * kRowHeight; }

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A saved state as text: "ZIP " and a zlib stream, or the text itself.
std::string stateText(const std::string& bytes)
{
    if (bytes.rfind("ZIP ", 0) != 0) return bytes;
    std::string out(1 << 22, '\0');
    uLongf size = uLongf(out.size());
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data() + 4),
                   uLong(bytes.size() - 4)) != Z_OK)
        return {};
    out.resize(size);
    std::string compact;
    for (char c : out)
        if (c != ' ' && c != '\t' && c != '\n') compact += c;
    return compact;
}

bool pixelIs(const Picture& p, int x, int y, uint8_t r, uint8_t g, uint8_t b)
{
    if (x >= p.width || y >= p.height) return false;
    const size_t at = (size_t(y) * size_t(p.width) + size_t(x)) * 4;
    return p.rgba[at] == r && p.rgba[at + 1] == g && p.rgba[at + 2] == b;
}

// The pixels of a band of the picture (whole rows from top to bottom).
std::vector<uint8_t> band(const Picture& p, int top, int bottom)
{
    const size_t stride = size_t(p.width) * 4;
    return {p.rgba.begin() + long(size_t(top) * stride), p.rgba.begin() + long(size_t(bottom) * stride)};
}

}  // namespace

TEST(TuningTableWindow, ClickTypedRatioAndDragReachTheScale)
{
    XvfbServer server("1280x1024x24");
    if (!server.running()) SKIP_OUTSIDE_CI("Xvfb cannot start here");
    const std::string state = kPictures + "/tuning-table-state", shot = kPictures + "/tuning-table.png";
    std::remove(shot.c_str());
    FILE* out = nullptr;
    pid_t host = start({kHost, "edit", kBundle, "--report", "--state-out", state, "--screenshot", shot}, &out);
    ASSERT_GT(host, 0);
    const std::string window = openedWindow(out);
    ASSERT_FALSE(window.empty());
    Display* display = XOpenDisplay(server.display().c_str());
    ASSERT_NE(display, nullptr);
    const Window shown = Window(std::stoul(window));
    // The rows are drawn (the row of step 2 shows, not yet selected).
    waitForPicture(display, shown, "the tuning table's rows drawn",
                   [](const Picture& p) { return !p.empty() && p.height > rowMiddle(4); });

    // A click on step 2's label selects its row: the selection's green fill.
    const std::string y2 = std::to_string(rowMiddle(2)), y3 = std::to_string(rowMiddle(3));
    const Picture selected =
        act(display, shown, "step 2's row selected by a click",
            {"mousemove", "--window", window, std::to_string(kLabelX), y2, "click", "1"},
            [](const Picture&, const Picture& p) { return pixelIs(p, kFillX, rowMiddle(2) - 9, 0x16, 0x48, 0x13); });

    // A double click opens the ratio for typing; 9/8 and Return apply it, and
    // the row's picture changes once the engine has applied it.
    const Area row2{0, rowMiddle(2) - 10, 992, rowMiddle(2) + 10}, row3{0, rowMiddle(3) - 10, 992, rowMiddle(3) + 10};
    act(display, shown, "step 2's ratio field opening on a double click", doubleClickAt(window, kRatioX, rowMiddle(2)),
        fieldsOpen(1));
    act(display, shown, "9/8 typed into step 2's ratio", {"type", "9/8"}, changedIn(row2));
    act(display, shown, "step 2's ratio field closing on Return", {"key", "Return"}, fieldsOpen(0));
    const Picture typed =
        waitForPicture(display, shown, "step 2's row showing the ratio the engine applied", [&](const Picture& p) {
            return !p.empty() && band(p, row2.top, row2.bottom) != band(selected, row2.top, row2.bottom);
        });

    // A drag upwards on step 3's ratio raises it.
    std::vector<std::string> dragUp{"mousemove", "--window", window, std::to_string(kRatioX), y3, "mousedown", "1"};
    for (int k = 1; k <= 5; ++k)
        dragUp.insert(dragUp.end(), {"mousemove", "--window", window, std::to_string(kRatioX),
                                     std::to_string(rowMiddle(3) - 20 * k)});
    dragUp.insert(dragUp.end(), {"mouseup", "1"});
    act(display, shown, "step 3's ratio dragged upwards", dragUp, [&](const Picture&, const Picture& p) {
        return !p.empty() && band(p, row3.top, row3.bottom) != band(typed, row3.top, row3.bottom);
    });
    XCloseDisplay(display);

    const ClosedHost closed = closeEditorWindow(server.display(), window, out, host);
    EXPECT_EQ(closed.exitCode, 0) << closed.report;
    const std::string saved = stateText(readAll(state));
    const size_t steps = saved.find("\"steps\":[");
    ASSERT_NE(steps, std::string::npos) << saved.substr(0, 200);
    EXPECT_NE(saved.find(R"("num":9,"den":8)", steps), std::string::npos);
    EXPECT_EQ(saved.find(R"("num":1.1892071150,)", steps), std::string::npos) << "step 3 was not moved";
    EXPECT_GT(readAll(shot).size(), 1000u);
}
