// A MIDI file dropped on the master's editor by another program, as a
// musician does it: the MIDI box opens, CREATE SUBSET SCALE makes the scale
// of the steps the piece plays, EXPORT MIDI FILES copies the rewritten piece
// to a chosen folder, and a client in another process plays that file with
// the subset's pitches.
#include <gtest/gtest.h>

#include "support/SkipOutsideCI.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

// After gtest: Xlib's macros would break gtest.
#include "support/MasterEditorSession.h"
#include "support/XdndPeer.h"

using namespace mastersession;

namespace {

// Editor pixels: the drop strip under the header with its export button,
// and the MIDI box's subset button.
constexpr int kStripX = 100, kStripY = 41;
constexpr int kExportX = 892, kExportY = 41;
constexpr int kSubsetX = 122, kSubsetY = 323;
constexpr windowdriving::Area kSubsetButton{kSubsetX - 40, kSubsetY - 10, kSubsetX + 40, kSubsetY + 10};

// A C major triad broken over two bars: C, E and G from middle C.
MidiFile triad()
{
    MidiFile file;
    file.division = 480;
    file.tracks.emplace_back();
    uint32_t tick = 0;
    for (uint8_t key : {60, 64, 67}) {
        file.tracks[0].events.push_back({tick, {0x90, key, 100}});
        file.tracks[0].events.push_back({tick + 400, {0x80, key, 0}});
        tick += 480;
    }
    return file;
}

// The keys of a file's note-ons, in order.
std::vector<int> noteKeys(const fs::path& path)
{
    MidiFile file;
    std::string error;
    std::vector<int> keys;
    if (!readMidiFile(path.string(), file, error)) return keys;
    for (const MidiFileTrack& track : file.tracks)
        for (const MidiFileEvent& e : track.events)
            if (e.bytes.size() == 3 && (e.bytes[0] & 0xF0) == 0x90 && e.bytes[2] > 0) keys.push_back(e.bytes[1]);
    return keys;
}

}  // namespace

TEST(MidiDropSession, ADroppedFileGivesItsSubsetScaleAndItsExportPlaysItThroughTheClient)
{
    MasterEditorSession session("midi-drop");
    if (!session.serverRunning()) SKIP_OUTSIDE_CI("Xvfb cannot start here");
    const fs::path folder = session.folder(), piece = folder / "triad.mid", out = folder / "out";
    fs::create_directories(out);
    std::string error;
    ASSERT_TRUE(writeMidiFile(piece.string(), triad(), error)) << error;
    ASSERT_EQ(session.open({"--state-in", std::string(ORVIX_EXAMPLES) + "/just-major-state.json"}), "");

    // Another program drops the file on the strip.
    XdndPeer peer(1050, 50);
    const Window editor = dropTargetBelow(peer.display, DefaultRootWindow(peer.display), peer.window);
    ASSERT_NE(editor, Window(0));
    int rootX = 0, rootY = 0;
    Window child = 0;
    XTranslateCoordinates(peer.display, editor, DefaultRootWindow(peer.display), 0, 0, &rootX, &rootY, &child);
    peer.offer({{"text/uri-list", "file://" + piece.string() + "\r\n"}});
    peer.enter(editor);
    peer.position(editor, rootX + kStripX, rootY + kStripY);
    session.waitUntil("the strip answering the offer", [&] {
        peer.process();
        return peer.last.count("XdndStatus") > 0;
    });
    ASSERT_NE(peer.last["XdndStatus"].data.l[1] & 1, 0) << "the strip refused the MIDI file";
    session.noteBefore();
    peer.sendTo(editor, "XdndDrop", 0, CurrentTime, 0, 0);
    session.waitUntil("the strip finishing the drop", [&] {
        peer.process();
        return peer.last.count("XdndFinished") > 0;
    });
    session.waitForChangeIn("the MIDI box opening with its subset button", kSubsetButton);
    session.keepPicture("midi-drop-box");

    // The subset scale: C, E and G of the just major scale, now active.
    const int notice = Orvix_GetNotifyKeyForRetuning();
    ASSERT_EQ(session.click(kSubsetX, kSubsetY), 0);
    session.waitForRetuning("the subset scale published", notice);
    session.waitForChange("the subset scale drawn");
    session.keepPicture("midi-drop-subset");

    // The export dragged out of the editor onto another program: the peer
    // receives the rewritten file's path and copies it to a folder of its own.
    const fs::path carried =
        dragFileOnto(peer, rootX + kExportX, rootY + kExportY, [&](const std::function<bool()>& done) {
            session.waitUntil("the peer fetching the dragged export's file", done);
        });
    ASSERT_FALSE(carried.empty());
    EXPECT_EQ(carried.filename(), "triad.mid");
    const fs::path dragged = folder / "dragged";
    fs::create_directories(dragged);
    fs::copy_file(carried, dragged / carried.filename());
    EXPECT_EQ(windowdriving::xdotool({"mouseup", "1"}), 0);
    session.waitUntil("the export dropped on the peer", [&] {
        peer.process();
        return peer.last.count("XdndDrop") > 0;
    });
    EXPECT_EQ(noteKeys(dragged / "triad.mid").size(), 3u);

    // The export, copied to a chosen folder.
    session.throughDialog("EXPORT MIDI FILES to a chosen folder", out,
                          [&] { EXPECT_EQ(session.click(kExportX, kExportY), 0); });
    // The copy takes its name once it is complete.
    session.waitUntil("the exported piece written under its own name", [&] { return fs::exists(out / "triad.mid"); });
    std::vector<fs::path> exported;
    for (const auto& entry : fs::recursive_directory_iterator(out))
        if (entry.is_regular_file()) exported.push_back(entry.path());
    ASSERT_EQ(exported.size(), 1u);
    EXPECT_EQ(exported[0].filename(), "triad.mid");

    // Its notes sound C, E and G in just intonation through the published
    // tuning, which the client plays as bends.
    const std::vector<int> keys = noteKeys(exported[0]);
    ASSERT_EQ(keys.size(), 3u);
    const double c = MasterEditorSession::frequency(keys[0]);
    EXPECT_NEAR(c, 440.0 * 3 / 5, 1e-6);
    EXPECT_NEAR(MasterEditorSession::frequency(keys[1]) / c, 5.0 / 4, 1e-9);
    EXPECT_NEAR(MasterEditorSession::frequency(keys[2]) / c, 3.0 / 2, 1e-9);
    const fs::path played = folder / "played.mid";
    ASSERT_EQ(MasterEditorSession::runClient(exported[0], played, {"--set", "1=MIDI PB", "--set", "2=Poly"}), 0);
    EXPECT_FALSE(bendsOf(played).empty());
    EXPECT_EQ(session.close().exitCode, 0);
}
