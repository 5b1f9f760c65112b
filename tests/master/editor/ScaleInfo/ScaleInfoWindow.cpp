// The scale information box in orvix-host edit of the master under a
// private X server: a typed step count, and the keyboard map exported,
// removed and imported again through the keyboard file menu with a stand-in
// dialog program. Each step waits for its effect (the field open, the menu
// open, the dialog ended, the file written, the tuning published) within
// its own bound. The window's picture stays in the build folder.
#include <gtest/gtest.h>

#include "support/SkipOutsideCI.h"

#include <fstream>
#include <sstream>
#include <string>

// After gtest: Xlib's macros would break gtest.
#include "support/MasterEditorSession.h"

using namespace mastersession;

namespace {

// Where the box's controls are in the editor's window.
constexpr int kBoxLeft = 16, kBoxTop = 49;
constexpr int kStepsX = kBoxLeft + 126, kStepsY = kBoxTop + 98;
constexpr int kButtonY = kBoxTop + 190, kPatternX = kBoxLeft + 172, kFileMenuX = kBoxLeft + 340;

std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The map without its comment lines (the first one names the file).
std::string mapLines(const fs::path& path)
{
    std::istringstream in(readAll(path));
    std::string kept;
    for (std::string line; std::getline(in, line);)
        if (line.empty() || line[0] != '!') kept += line + "\n";
    return kept;
}

}  // namespace

TEST(ScaleInfoWindow, TypedStepsAndAKeyboardMapExportedRemovedAndImported)
{
    MasterEditorSession session("scale-info", Desktop::managed);
    if (!session.serverRunning()) SKIP_OUTSIDE_CI("Xvfb or openbox cannot start here");
    ASSERT_EQ(session.open(), "");
    // Clicks go nowhere until the window shows the box.
    session.waitUntil("the scale information box drawn", [&] {
        const windowdriving::Picture p = session.picture();
        constexpr int x = kBoxLeft + 4, y = kBoxTop + 150;
        if (!p.contains(x, y)) return false;
        const uint8_t* pixel = p.at(x, y);
        return pixel[0] == 0x15 && pixel[1] == 0x18 && pixel[2] == 0x1c;
    });

    // Steps typed into the field.
    int notice = Orvix_GetNotifyKeyForRetuning();
    // A double click sent before the window takes input is sent again.
    session.doubleClickToOpenField(kStepsX, kStepsY, "the step count: its field opening");
    session.typeIntoOpenField("the step count", "19");
    session.waitForRetuning("the 19 steps published", notice);

    // An entry of one of the box's button menus: the menu opens under the
    // button, its entries 18 pixels apart below the panel's border.
    auto chooseEntry = [&](int x, int entry, const std::string& what) {
        ASSERT_EQ(session.click(x, kButtonY), 0);
        const windowdriving::Area panel = session.waitForMenu("the menu of " + what + " opening").front();
        ASSERT_EQ(session.click(panel.left + 60, panel.top + 1 + 18 * entry + 9), 0);
        session.waitForMenuClosed("the menu of " + what + " closing on its choice");
    };
    const fs::path& folder = session.folder();
    auto exportMap = [&](const std::string& name) {
        session.throughDialog("exporting the map as " + name, folder / name,
                              [&] { chooseEntry(kFileMenuX, 1, "FILE (Export...)"); });
        session.waitUntil(name + " written", [&] { return !mapLines(folder / name).empty(); });
    };
    // Export, remove every mapping, export, import the first, export.
    exportMap("export-1.kbm");
    notice = Orvix_GetNotifyKeyForRetuning();
    chooseEntry(kPatternX, 3, "PATTERN (remove every mapping)");
    session.waitForRetuning("the map without its mappings published", notice);
    exportMap("export-2.kbm");
    notice = Orvix_GetNotifyKeyForRetuning();
    session.throughDialog("importing export-1.kbm", folder / "export-1.kbm",
                          [&] { chooseEntry(kFileMenuX, 0, "FILE (Import...)"); });
    session.waitForRetuning("the imported map published", notice);
    exportMap("export-3.kbm");
    EXPECT_FALSE(session.keepPicture("scale-info-box").empty());
    const windowdriving::ClosedHost closed = session.close();
    EXPECT_EQ(closed.exitCode, 0) << closed.report;

    const std::string first = mapLines(folder / "export-1.kbm");
    ASSERT_FALSE(first.empty());
    EXPECT_NE(mapLines(folder / "export-2.kbm"), first);  // only the reference key mapped
    EXPECT_EQ(mapLines(folder / "export-3.kbm"), first);
    // The typed step count: the formal octave of the map.
    EXPECT_NE(first.find("\n19\n"), std::string::npos) << first;
    EXPECT_EQ(session.dialogsAsked(), 4u);
}
