// Building a scale list as a musician does, in orvix-host edit of the
// master under a private X server: scales load from .scl files by the FILE
// menu (pointer clicks, a stand-in file dialog), export as .tun and as our
// own files, come back by a drop from another program onto the host's window
// (which also tries MIDI files and another instance's list data, both
// refused), move and copy by dragging rows, leave as files by a drag onto
// another program, and a folder exported, loaded and exported again is byte
// for byte the same.
// The tuning a client reads follows the scale chosen by a click.
#include <gtest/gtest.h>

#include "support/SkipOutsideCI.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>

#include <signal.h>

#include "Platform/kit/Pasteboard.h"

// After gtest: Xlib's macros would break gtest.
#include "support/MasterEditorSession.h"
#include "support/XdndPeer.h"

using namespace mastersession;

namespace {

// The list's rows in the editor's pixels: the FILE button,
// and a row's STEPS cell (a label: presses there never start a rename).
constexpr int kFileButtonX = 940, kButtonY = 63;
constexpr int kRowX = 905, kFirstRowY = 116, kRowHeight = 24;
int rowY(int row) { return kFirstRowY + kRowHeight * row; }
// The FILE menu opens at the pointer on the FILE button, moved left as far as
// the 992 px wide editor's right edge needs (its panel is 149 px wide): its left edge and
// its entries' middles.
constexpr int kMenuLeft = 992 - 149, kFileMenuX = kMenuLeft + 48;
constexpr int kFileMenuFirstY = kButtonY + 11, kEntryHeight = 18;
// Its submenu finds no room on the right and opens leftward, its right edge
// at the menu's left one: a point inside it.
constexpr int kSubMenuX = kMenuLeft - 30;

// The pixels of a row's STEPS cell, which shows the scale's step count.
std::vector<uint8_t> stepsCell(const windowdriving::Picture& p, int row)
{
    std::vector<uint8_t> cell;
    for (int y = rowY(row) - 7; y <= rowY(row) + 7; ++y)
        for (int x = 880; x < 950; ++x)
            if (x < p.width && y < p.height)
                for (int c = 0; c < 3; ++c) cell.push_back(p.rgba[size_t((y * p.width + x) * 4 + c)]);
    return cell;
}
// Whether the row is shown: its step count is written in its STEPS cell.
bool rowShown(const windowdriving::Picture& p, int row)
{
    const std::vector<uint8_t> cell = stepsCell(p, row);
    return std::any_of(cell.begin(), cell.end(), [](uint8_t v) { return v > 0x60; });
}

std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The published step above the tonic (key 60) as a ratio: what tells the
// scales apart here.
double firstStep() { return MasterEditorSession::frequency(61) / MasterEditorSession::frequency(60); }
const double kFiveStep = std::pow(2.0, 240.0 / 1200), kSevenStep = std::pow(2.0, 1200.0 / 7 / 1200);
bool near(double a, double b) { return std::abs(a - b) < 1e-6; }

// One little-endian length and its bytes: the private drag data's records.
std::string privateRecord(const std::string& bytes)
{
    std::string record(4, '\0');
    for (int i = 0; i < 4; ++i) record[size_t(i)] = char((bytes.size() >> (8 * i)) & 0xff);
    return record + bytes;
}

std::string fileUri(const fs::path& path)
{
    std::string uri = "file://";
    for (unsigned char c : path.string()) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_') {
            uri += char(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            uri += escaped;
        }
    }
    return uri + "\r\n";
}

// The FILE menu by pointer: an entry, or an entry of its "Export all"
// submenu.
void chooseInFileMenu(MasterEditorSession& session, int entry, int subEntry, const std::string& what)
{
    EXPECT_EQ(session.click(kFileButtonX, kButtonY), 0) << "is xdotool installed?";
    session.waitForMenu("the FILE menu opening (" + what + ")");
    const int y = kFileMenuFirstY + kEntryHeight * entry;
    if (subEntry >= 0) {
        EXPECT_EQ(session.click(kFileMenuX, y), 0);  // opens the submenu
        session.waitForMenu("the Export all submenu opening (" + what + ")", 2);
        EXPECT_EQ(session.click(kSubMenuX, y + kEntryHeight * subEntry), 0);
    } else {
        EXPECT_EQ(session.click(kFileMenuX, y), 0);
    }
    session.waitForMenuClosed("the FILE menu closing on its choice (" + what + ")");
}

// The name of the window that has the keys, as xdotool reads it.
std::string focusedWindowName()
{
    FILE* out = nullptr;
    const pid_t pid = windowdriving::start({"xdotool", "getwindowfocus", "getwindowname"}, &out);
    if (pid <= 0) return {};
    const std::string name = windowdriving::readLine(out, "xdotool naming the window with the keys");
    std::fclose(out);
    windowdriving::finish(pid, "xdotool naming the window with the keys", windowdriving::kStepBound);
    return name;
}

}  // namespace

TEST(ScaleListSession, AScaleListIsBuiltWithMenusDropsAndDragsAndTheClientFollowsIt)
{
    MasterEditorSession session("scale-list");
    if (!session.serverRunning()) SKIP_OUTSIDE_CI("Xvfb cannot start here");
    const fs::path& folder = session.folder();
    for (const char* sub : {"src", "out", "own", "again", "again2", "dragged"}) fs::create_directories(folder / sub);
    std::ofstream(folder / "src" / "Five.scl") << "! Five.scl\nFive\n5\n!\n240.0\n480.0\n720.0\n960.0\n2/1\n";
    std::ofstream(folder / "src" / "Seven.scl")
        << "! Seven.scl\nSeven\n7\n!\n171.42857\n342.85714\n514.28571\n685.71429\n857.14286\n1028.57143\n2/1\n";
    std::ofstream(folder / "notes.mid") << "MThd";
    ASSERT_EQ(session.open(), "");

    // The FILE menu by pointer, its dialog answered and ended.
    auto fileMenu = [&](int entry, int subEntry, const fs::path& answer, const std::string& what) {
        session.throughDialog("FILE menu: " + what, answer, [&] { chooseInFileMenu(session, entry, subEntry, what); });
    };
    auto waitForFile = [&](const fs::path& file) {
        session.waitUntil(file.filename().string() + " written",
                          [&] { return fs::exists(file) && fs::file_size(file) > 0; });
    };
    auto waitForRow = [&](int row) {
        session.waitUntil("row " + std::to_string(row) + " shown", [&] { return rowShown(session.picture(), row); });
    };
    // Clicks a row and waits until the client reads that scale's tuning.
    auto chooseRow = [&](int row, double step) {
        EXPECT_EQ(session.click(kRowX, rowY(row)), 0);
        session.waitUntil("row " + std::to_string(row) + " chosen and published",
                          [&] { return near(firstStep(), step); });
    };

    // .scl files by the menu; the client follows a click on each.
    fileMenu(0, -1, folder / "src", "Load folder...");
    waitForRow(1);
    chooseRow(1, kSevenStep);
    chooseRow(0, kFiveStep);
    fileMenu(2, 0, folder / "out", "Export all, Tun...");
    waitForFile(folder / "out" / "Seven.tun");
    fileMenu(1, -1, folder / "own", "Save all...");
    waitForFile(folder / "own" / "Seven.VaveviDudir");

    // Another program drops files below row 1, as a file manager does: its
    // toolkit sends to the host's top-level window, which passes the drag on
    // to the editor. Two .scl files and a MIDI file (left out). MIDI files
    // alone, and another instance's list data, are refused.
    XdndPeer peer(1050, 50);
    Display* display = peer.display;
    // The host's window, with the editor's view at its top-left corner.
    const Window editor = dropTargetBelow(display, DefaultRootWindow(display), peer.window);
    ASSERT_NE(editor, Window(0));
    int rootX = 0, rootY = 0;
    Window child = 0;
    XTranslateCoordinates(display, editor, DefaultRootWindow(display), 0, 0, &rootX, &rootY, &child);
    Window top = 0;
    const Window target = peer.toolkitTarget(rootX + kRowX, rootY + rowY(1), top);
    ASSERT_EQ(target, top) << "the host's window takes no drops";
    ASSERT_NE(dropTargetBelow(display, top, 0), Window(0)) << "the editor's view takes no drops";
    auto statuses = [&] { return std::count(peer.log.begin(), peer.log.end(), "XdndStatus"); };
    auto offerAt = [&](const std::map<std::string, std::string>& offer, int row, int below) {
        peer.offer(offer);
        const auto before = statuses();
        peer.enter(target, top);
        peer.position(target, rootX + kRowX, rootY + rowY(row) + below, top);
        session.waitUntil("the editor answering a drag's position", [&] {
            peer.process();
            return statuses() > before;
        });
        EXPECT_EQ(Window(peer.last["XdndStatus"].data.l[0]), top);
        return (peer.last["XdndStatus"].data.l[1] & 1) != 0;
    };
    std::fprintf(stderr, "refused drops\n");
    EXPECT_FALSE(offerAt({{"text/uri-list", fileUri(folder / "notes.mid")}}, 1, 8));
    peer.sendTo(target, "XdndLeave", 0, 0, 0, 0, top);
    const std::string foreign = "{\"plug\":\"another\",\"brandname\":\"Orvix\",\"plugname\":\"Orvix Rareri\","
                                "\"progname\":\"\",\"token\":\"1-2\",\"scalelist\":[0]}";
    EXPECT_FALSE(offerAt({{kPrivatePasteboardType, privateRecord(foreign)}}, 1, 8));
    peer.sendTo(target, "XdndLeave", 0, 0, 0, 0, top);
    std::fprintf(stderr, "a drop of two .scl files\n");
    ASSERT_TRUE(offerAt({{"text/uri-list", fileUri(folder / "src" / "Seven.scl") + fileUri(folder / "src" / "Five.scl") +
                                               fileUri(folder / "notes.mid")}},
                        1, 8));
    peer.sendTo(target, "XdndDrop", 0, CurrentTime, 0, 0, top);
    session.waitUntil("the editor finishing the drop", [&] {
        peer.process();
        return peer.last.count("XdndFinished") > 0;
    });
    EXPECT_EQ(peer.last["XdndFinished"].data.l[1] & 1, 1);
    waitForRow(3);
    EXPECT_FALSE(session.keepPicture("scale-list-two-scl-dropped").empty());
    chooseRow(2, kSevenStep);  // [Five, Seven, Seven (dropped), Five (dropped)]
    chooseRow(3, kFiveStep);

    // Rows move by a drag (row 0 below the last), and copy with Alt held.
    chooseRow(0, kFiveStep);
    const std::vector<uint8_t> firstBefore = stepsCell(session.picture(), 0);
    EXPECT_EQ(session.drag(kRowX, rowY(0), kRowX, rowY(3) + 8), 0);
    session.waitUntil("row 0 moved below the last", [&] { return stepsCell(session.picture(), 0) != firstBefore; });
    chooseRow(0, kSevenStep);  // [Seven, Seven, Five, Five]
    chooseRow(3, kFiveStep);
    EXPECT_EQ(windowdriving::xdotool({"keydown", "alt"}), 0);
    EXPECT_EQ(session.drag(kRowX, rowY(3), kRowX, rowY(0) - 8), 0);
    EXPECT_EQ(windowdriving::xdotool({"keyup", "alt"}), 0);
    waitForRow(4);
    chooseRow(0, kFiveStep);  // [Five (copy), Seven, Seven, Five, Five]
    chooseRow(4, kFiveStep);
    chooseRow(1, kSevenStep);

    // A row dragged onto another program leaves as a .tun file.
    const fs::path carried = dragFileOnto(peer, rootX + kRowX, rootY + rowY(1), [&](const std::function<bool()>& done) {
        session.waitUntil("the peer fetching the dragged row's file", done);
    });
    ASSERT_FALSE(carried.empty());
    EXPECT_EQ(carried.filename(), "Seven.tun");
    fs::copy_file(carried, folder / "dragged" / carried.filename());
    EXPECT_EQ(windowdriving::xdotool({"mouseup", "1"}), 0);
    session.waitUntil("the row dropped on the peer", [&] {
        peer.process();
        return peer.last.count("XdndDrop") > 0;
    });
    EXPECT_EQ(readAll(folder / "dragged" / "Seven.tun"), readAll(folder / "out" / "Seven.tun"));

    // Exported, loaded back by the menu and exported again: the same files.
    fileMenu(2, 0, folder / "again", "Export all, Tun... (the built list)");
    waitForFile(folder / "again" / "Seven.tun");
    chooseRow(1, kSevenStep);
    fileMenu(0, -1, folder / "again", "Load folder... (the exported .tun files)");
    session.waitUntil("the first loaded file active", [&] { return near(firstStep(), kFiveStep); });
    fileMenu(2, 0, folder / "again2", "Export all, Tun... (the reloaded list)");
    // A scale read from a file is named after the file without its
    // extension: the reloaded list exports under the same names.
    const auto exported = [&](const fs::path& out) {
        size_t written = 0;
        for (const auto& e : fs::directory_iterator(out)) written += fs::file_size(e.path()) > 0 ? 1 : 0;
        return written;
    };
    session.waitUntil("the reloaded list's five files written", [&] { return exported(folder / "again2") == 5; });
    size_t files = 0;
    for (const auto& e : fs::directory_iterator(folder / "again")) {
        ++files;
        const fs::path second = folder / "again2" / e.path().filename();
        EXPECT_FALSE(readAll(e.path()).empty()) << e.path();
        EXPECT_EQ(readAll(e.path()), readAll(second)) << e.path();
    }
    EXPECT_EQ(files, 5u);

    EXPECT_FALSE(session.keepPicture("scale-list-session").empty());
    EXPECT_EQ(session.close().exitCode, 0);
}

// A file dialog runs beside the editor: while it waits for the user, the
// editor draws and takes input (its FILE menu opens again), no second
// dialog opens over it, and its answer is taken up when it comes. Closing
// the editor while a dialog is open ends the dialog's program and the host.
TEST(ScaleListSession, TheEditorGoesOnWhileAFileDialogIsOpen)
{
    MasterEditorSession session("dialog-beside");
    if (!session.serverRunning()) SKIP_OUTSIDE_CI("Xvfb cannot start here");
    const fs::path& folder = session.folder();
    fs::create_directories(folder / "own");
    const fs::path answer = folder / "held-answer";
    ASSERT_TRUE(session.holdDialogs(answer));
    ASSERT_EQ(session.open(), "");

    auto saveAll = [&](const std::string& what) {
        EXPECT_EQ(session.click(kFileButtonX, kButtonY), 0) << "is xdotool installed?";
        session.waitForMenu("the FILE menu opening (" + what + ")");
        EXPECT_EQ(session.click(kFileMenuX, kFileMenuFirstY + kEntryHeight), 0);  // "Save all..."
        session.waitForMenuClosed("the FILE menu closing on Save all... (" + what + ")");
    };
    saveAll("the first dialog");
    session.waitUntil("the first dialog asked", [&] { return session.dialogsAsked() == 1; });
    // The dialog waits; the editor draws its menu again and takes the choice.
    saveAll("while the dialog is open");

    std::ofstream(answer) << (folder / "own").string() << "\n";
    session.waitUntil("the held dialog's folder written", [&] { return !fs::is_empty(folder / "own"); });
    session.waitUntil("the held dialog's answer taken up", [&] { return !session.dialogOpen(); });
    EXPECT_EQ(session.dialogsAsked(), 1u) << "a second dialog opened over the first";

    saveAll("a dialog left open at the close");
    session.waitUntil("the second dialog asked", [&] { return session.dialogsAsked() == 2; });
    const windowdriving::ClosedHost closed = session.close();
    EXPECT_EQ(closed.exitCode, 0) << closed.report;
    for (pid_t pid : session.dialogProcesses())
        EXPECT_NE(kill(pid, 0), 0) << "the dialog program " << pid << " outlived its editor";
}

// A name typed with its format's extension, in any letter case, keeps it
// once: SCALE > Export > Scl+Kbm... answered "marwa.scl" writes marwa.scl and
// marwa.kbm, "Marwa2.SCL" writes Marwa2.SCL and Marwa2.kbm, and Tun...
// answered "marwa.tun" writes marwa.tun. The menus are driven by keys.
TEST(ScaleListSession, ANameTypedWithItsExtensionGetsItOnce)
{
    constexpr int kScaleButtonX = 876;
    MasterEditorSession session("typed-extension");
    if (!session.serverRunning()) SKIP_OUTSIDE_CI("Xvfb cannot start here");
    const fs::path out = session.folder() / "out";
    fs::create_directories(out);
    ASSERT_EQ(session.open(), "");

    // SCALE > Export > the item whose title starts with `item`.
    auto exportAs = [&](const std::string& item, const fs::path& answer, bool keep) {
        session.throughDialog("SCALE Export " + item + " as " + answer.filename().string(), answer, [&] {
            EXPECT_EQ(session.click(kScaleButtonX, kButtonY), 0) << "is xdotool installed?";
            session.waitForMenu("the SCALE menu opening");
            EXPECT_EQ(session.keys({"Down", "Down", "Down", "Right"}), 0);
            session.waitForMenu("the Export submenu opening", 2);
            EXPECT_EQ(session.type(item), 0);
            if (keep) {
                session.waitForChange("the export item highlighted");
                EXPECT_FALSE(session.keepPicture("scale-export-submenu").empty());
            }
            EXPECT_EQ(session.keys({"Return"}), 0);
            session.waitForMenuClosed("the SCALE menu closing on " + item);
        });
    };
    auto listing = [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(out)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    // Each wait is for the whole listing: a file being written is first a
    // hidden temporary that the count alone would take for a finished one.
    const std::vector<std::string> firstPair{"marwa.kbm", "marwa.scl"};
    const std::vector<std::string> bothPairs{"Marwa2.SCL", "Marwa2.kbm", "marwa.kbm", "marwa.scl"};
    const std::vector<std::string> everyFile{"Marwa2.SCL", "Marwa2.kbm", "marwa.kbm", "marwa.scl", "marwa.tun"};
    exportAs("Scl+", out / "marwa.scl", true);
    session.waitUntil("marwa.scl and marwa.kbm written", [&] { return listing() == firstPair; });
    exportAs("Scl+", out / "Marwa2.SCL", false);
    session.waitUntil("Marwa2.SCL and Marwa2.kbm written", [&] { return listing() == bothPairs; });
    exportAs("T", out / "marwa.tun", false);
    session.waitUntil("marwa.tun written", [&] { return listing() == everyFile; });
    EXPECT_EQ(readAll(out / "marwa.scl").substr(0, 11), "! marwa.scl");
    EXPECT_FALSE(session.keepPicture("scale-export-done").empty());
    const windowdriving::ClosedHost closed = session.close();
    EXPECT_EQ(closed.exitCode, 0) << closed.report;
}

// A save into a folder holding files of its names asks once, naming them,
// before it replaces any: FILE > Export all > Scl... and Save all...,
// and SCALE > Export > Scl+Kbm... over a .kbm of the chosen name. Cancel
// leaves every file as it was and writes none; Replace writes them all.
TEST(ScaleListSession, ASaveOverFilesThereAsksFirst)
{
    constexpr int kScaleButtonX = 876;
    MasterEditorSession session("replace-asked");
    if (!session.serverRunning()) SKIP_OUTSIDE_CI("Xvfb cannot start here");
    const fs::path& folder = session.folder();
    const fs::path out = folder / "out";
    for (const fs::path& sub : {folder / "src", out}) fs::create_directories(sub);
    std::ofstream(folder / "src" / "Five.scl") << "! Five.scl\nFive\n5\n!\n240.0\n480.0\n720.0\n960.0\n2/1\n";
    std::ofstream(folder / "src" / "Seven.scl")
        << "! Seven.scl\nSeven\n7\n!\n171.42857\n342.85714\n514.28571\n685.71429\n857.14286\n1028.57143\n2/1\n";
    for (const char* name : {"Five.scl", "Seven.VaveviDudir", "Mapped.kbm"}) std::ofstream(out / name) << "old";
    ASSERT_EQ(session.open(), "");
    session.throughDialog("Load folder...", folder / "src",
                          [&] { chooseInFileMenu(session, 0, -1, "Load folder..."); });
    session.waitUntil("row 1 shown", [&] { return rowShown(session.picture(), 1); });

    // The step's file dialog answered `answer`, then its question, which
    // must name `named`, answered as `accept` says.
    auto throughQuestion = [&](const std::string& step, const fs::path& answer, bool accept, const std::string& named,
                               const std::function<void()>& action) {
        session.answerQuestions(accept);
        const size_t before = session.dialogsAsked();
        session.throughDialog(step, answer, action);
        session.waitUntil(step + ": the question asked", [&] { return session.dialogsAsked() == before + 2; });
        session.waitUntil(step + ": the question's answer taken up", [&] { return !session.dialogOpen(); });
        const std::string question = session.asked().back();
        EXPECT_EQ(question.rfind("--question", 0), 0u) << question;
        EXPECT_NE(question.find(named), std::string::npos) << question;
    };
    // A file's text; the host reaps a question's program before it writes,
    // so what a Replace writes is waited for.
    auto text = [&](const fs::path& file) { return fs::exists(file) ? readAll(file) : std::string("(none)"); };

    throughQuestion("Export all, Scl... cancelled", out, false, "Five.scl",
                    [&] { chooseInFileMenu(session, 2, 1, "Export all, Scl..."); });
    EXPECT_EQ(text(out / "Five.scl"), "old");
    EXPECT_EQ(text(out / "Seven.scl"), "(none)") << "written though cancelled";
    throughQuestion("Export all, Scl... replacing", out, true, "Five.scl",
                    [&] { chooseInFileMenu(session, 2, 1, "Export all, Scl..."); });
    session.waitUntil("Five.scl replaced and Seven.scl written", [&] {
        return text(out / "Five.scl").substr(0, 10) == "! Five.scl" &&
               text(out / "Seven.scl").substr(0, 11) == "! Seven.scl";
    });

    throughQuestion("Save all... cancelled", out, false, "Seven.VaveviDudir",
                    [&] { chooseInFileMenu(session, 1, -1, "Save all..."); });
    EXPECT_EQ(text(out / "Seven.VaveviDudir"), "old");
    EXPECT_EQ(text(out / "Five.VaveviDudir"), "(none)") << "written though cancelled";
    throughQuestion("Save all... replacing", out, true, "Seven.VaveviDudir",
                    [&] { chooseInFileMenu(session, 1, -1, "Save all..."); });
    session.waitUntil("Seven.VaveviDudir replaced and Five.VaveviDudir written", [&] {
        return text(out / "Seven.VaveviDudir").substr(0, 1) == "{" &&
               text(out / "Five.VaveviDudir").substr(0, 1) == "{";
    });

    // SCALE > Export > Scl+Kbm... as Mapped.scl, which is not there; its
    // .kbm is.
    auto exportSclKbm = [&] {
        EXPECT_EQ(session.click(kScaleButtonX, kButtonY), 0);
        session.waitForMenu("the SCALE menu opening");
        EXPECT_EQ(session.keys({"Down", "Down", "Down", "Right"}), 0);
        session.waitForMenu("the Export submenu opening", 2);
        EXPECT_EQ(session.type("Scl+"), 0);
        EXPECT_EQ(session.keys({"Return"}), 0);
        session.waitForMenuClosed("the SCALE menu closing on Scl+Kbm...");
    };
    throughQuestion("SCALE Export Scl+Kbm... cancelled", out / "Mapped.scl", false, "Mapped.kbm", exportSclKbm);
    EXPECT_EQ(text(out / "Mapped.kbm"), "old");
    EXPECT_EQ(text(out / "Mapped.scl"), "(none)") << "written though cancelled";
    throughQuestion("SCALE Export Scl+Kbm... replacing", out / "Mapped.scl", true, "Mapped.kbm", exportSclKbm);
    session.waitUntil("Mapped.kbm replaced and Mapped.scl written", [&] {
        return text(out / "Mapped.kbm").substr(0, 1) == "!" && text(out / "Mapped.scl").substr(0, 1) == "!";
    });

    EXPECT_FALSE(session.keepPicture("replace-asked-done").empty());
    const windowdriving::ClosedHost closed = session.close();
    EXPECT_EQ(closed.exitCode, 0) << closed.report;
}

// Export all > Tun... of 72 scales into a folder where none of the files
// can go (folders stand in their places), under a window manager: the
// replace question opens in a window of its own, away from the editor, and
// is answered there by Return. The alert that follows names the first few
// files and how many more, so that it fits the editor whole (its frame
// seen top to bottom); and the keys are the editor's again, so that Return
// closes it while the pointer still rests on the question's place.
TEST(ScaleListSession, AWriteFailureAfterAQuestionFitsTheEditorAndTakesReturn)
{
    MasterEditorSession session("write-alert", Desktop::managed);
    if (!session.serverRunning()) SKIP_OUTSIDE_CI("Xvfb or openbox cannot start here");
    const fs::path& folder = session.folder();
    const fs::path src = folder / "src", out = folder / "out";
    constexpr int kScales = 72;
    fs::create_directories(src);
    for (int i = 1; i <= kScales; ++i) {
        const std::string name = std::string(i < 10 ? "Tuning 0" : "Tuning ") + std::to_string(i);
        std::ofstream(src / (name + ".scl")) << "! " << name << ".scl\n" << name << "\n2\n!\n700.0\n2/1\n";
        fs::create_directories(out / (name + ".tun"));
    }
    session.askQuestionsInWindow();
    ASSERT_EQ(session.open(), "");
    session.throughDialog("Load folder...", src, [&] { chooseInFileMenu(session, 0, -1, "Load folder..."); });
    session.waitUntil("row 1 shown", [&] { return rowShown(session.picture(), 1); });

    session.answerDialogWith(out);
    const size_t asked = session.dialogsAsked();
    chooseInFileMenu(session, 2, 0, "Export all, Tun...");
    session.waitUntil("the replace question asked", [&] { return session.dialogsAsked() == asked + 2; });
    session.waitUntil("the question's window taking the keys", [] { return focusedWindowName() == "xmessage"; });
    EXPECT_EQ(windowdriving::xdotool({"mousemove", "1279", "1023"}), 0);
    EXPECT_EQ(session.keys({"Return"}), 0);
    session.waitUntil("the question's answer taken up", [&] { return !session.dialogOpen(); });

    // The alert's box and its OK button, each a panel: both whole when the
    // box's top and bottom edges show.
    session.waitUntil("the write-failure alert shown whole", [&] {
        const windowdriving::Picture shown = session.picture();
        const std::vector<windowdriving::Area> panels = windowdriving::menuPanels(shown);
        return panels.size() == 2 && std::all_of(panels.begin(), panels.end(), [&](const windowdriving::Area& a) {
                   return a.top > 0 && a.bottom < shown.height;
               });
    });
    EXPECT_FALSE(session.keepPicture("write-failure-alert").empty());
    for (const auto& entry : fs::directory_iterator(out)) EXPECT_TRUE(entry.is_directory()) << entry.path();
    EXPECT_EQ(session.keys({"Return"}), 0);
    session.waitUntil("the alert closing on Return", [&] { return session.menuPanels().empty(); });
    const windowdriving::ClosedHost closed = session.close();
    EXPECT_EQ(closed.exitCode, 0) << closed.report;
}
