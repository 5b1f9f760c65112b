// Mouse play: the records the keyboard posts as the pointer moves, latching
// with Alt, and the release of every note it started.
#include "master/editor/Keyboard/KeyboardPlayer.h"

#include "master/engine/MasterEDLEntries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace rareri;

namespace {

struct Recorder {
    std::vector<std::string> notes;
    // The first callback receives each entry the player posts and checks it; the second supplies
    // the scale number, so every entry must carry scale 3.
    KeyboardPlayer player{[this](EDLEntryPtr e) {
                              auto& k = static_cast<KeyboardEDLEntry&>(*e);
                              EXPECT_EQ(k.kind, kEDLKeyboard);
                              EXPECT_FALSE(k.newEdit);
                              EXPECT_EQ(k.scale, 3);
                              EXPECT_EQ(k.step, -1);
                              const bool on = k.action == KeyboardEDLEntry::kMouseNoteOn;
                              // Any action other than kMouseNoteOn is recorded as "off", so each
                              // test compares the order of posts as plain strings.
                              notes.push_back((on ? "on " : "off ") + std::to_string(k.noteNum));
                          },
                          [] { return 3; }};
};

}  // namespace

TEST(KeyboardPlayer, DraggingMovesTheNoteFromKeyToKey)
{
    Recorder r;
    r.player.moveTo(60, false);
    // Moving onto the key already sounding posts nothing, which is why the expected list holds one
    // "on 60".
    r.player.moveTo(60, false);  // the same key: nothing new
    r.player.moveTo(62, false);
    // Note -1 stops 62 without starting another note, and 64 starts fresh.
    r.player.moveTo(-1, false);  // off the keys
    r.player.moveTo(64, false);
    r.player.release(false);
    EXPECT_EQ(r.notes, (std::vector<std::string>{"on 60", "off 60", "on 62", "off 62", "on 64", "off 64"}));
    EXPECT_TRUE(r.player.soundingNotes().empty());
}

TEST(KeyboardPlayer, LatchedNotesSoundOnUntilTheViewsClose)
{
    Recorder r;
    r.player.moveTo(60, true);
    r.player.moveTo(64, true);
    // Released with Alt, 60 and 64 stay sounding; the unlatched 67 is stopped by release(false)
    // alone.
    r.player.release(true);
    r.player.moveTo(67, false);
    r.player.release(false);
    EXPECT_EQ(r.notes, (std::vector<std::string>{"on 60", "on 64", "on 67", "off 67"}));
    EXPECT_EQ(r.player.soundingNotes(), (std::set<int>{60, 64}));
    r.notes.clear();
    r.player.releaseAll();
    EXPECT_EQ(r.notes, (std::vector<std::string>{"off 60", "off 64"}));
    r.notes.clear();
    // The first releaseAll emptied the sounding set, so this one posts nothing.
    r.player.releaseAll();
    EXPECT_TRUE(r.notes.empty());
}
