// The keyboard's context menu items, the records each choice posts, and the
// tuning-table rows and keyboard maps it accepts when they are dragged onto it.
#include "master/editor/Keyboard/KeyMenu.h"

#include "Platform/os/Alerts.h"
#include "master/editor/Keyboard/KeyboardDrop.h"
#include "master/editor/ScaleInfo/KbmFiles.h"
#include "master/engine/MasterEDLEntries.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace rareri;

namespace {

KeyMenuScale twelveTone()
{
    KeyMenuScale s;
    s.keys.mapping = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    s.scaleIndex = 4;
    return s;
}

const EDLGroupEntry& groupOf(const EDLEntryList& records)
{
    EXPECT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]->kind, kEDLAdjusterUpdateRequest);
    EXPECT_EQ(records[1]->kind, kEDLGroup);
    return static_cast<const EDLGroupEntry&>(*records[1]);
}

}  // namespace

TEST(KeyMenu, ItemsFollowTheKeysPlaceInTheMap)
{
    KeyMenuScale s = twelveTone();
    struct Case {
        int key;
        bool mapToStep, remove, mapStart, reference, referenceDisabled;
    } cases[] = {
        {64, true, true, true, true, false},    // inside the range, mapped
        {50, false, false, true, true, false},  // outside the range, its entry mapped
        {60, true, true, true, true, true},     // the reference key
    };
    for (const Case& c : cases) {
        const KeyMenuItems items = keyMenuItems(s, c.key);
        EXPECT_EQ(items.mapToStep, c.mapToStep) << c.key;
        EXPECT_EQ(items.removeMapping, c.remove) << c.key;
        EXPECT_EQ(items.setMapStart, c.mapStart) << c.key;
        EXPECT_EQ(items.setReference, c.reference) << c.key;
        EXPECT_EQ(items.referenceDisabled, c.referenceDisabled) << c.key;
    }
    // A single mapped entry cannot be removed; an unmapped key offers no reference.
    s.keys.mapping = {0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    EXPECT_FALSE(keyMenuItems(s, 60).removeMapping);
    EXPECT_FALSE(keyMenuItems(s, 61).setReference);
    // Entries stored past the map size (the identity a scale keeps) do not count.
    for (int k = 12; k < 128; ++k) s.keys.mapping.push_back(k % 12);
    EXPECT_FALSE(keyMenuItems(s, 60).removeMapping);
    // A creator's automatic white-key mapping: only "Set map start", on white keys.
    s.creatorBuilt = true;
    s.autoMappingTag = 618;
    EXPECT_TRUE(keyMenuItems(s, 62).setMapStart);
    EXPECT_FALSE(keyMenuItems(s, 61).setMapStart);
    EXPECT_FALSE(keyMenuItems(s, 62).mapToStep);
    EXPECT_EQ(mapToStepTitles(3), (std::vector<std::string>{"Tonic", "Step 1", "Step 2"}));
}

TEST(KeyMenu, MappingAStepStoresItAsTheMacrosTransposeIt)
{
    KeyMenuScale s = twelveTone();
    s.keys.keyOffset = 2;
    const EDLEntryList records = keyMenuRecords(s, 64, KeyMenuChoice::mapToStep, 3);
    const EDLGroupEntry& group = groupOf(records);
    ASSERT_EQ(group.children.size(), 1u);
    const auto& map = static_cast<const KeyboardEDLEntry&>(*group.children[0]);
    EXPECT_EQ(map.action, KeyboardEDLEntry::kMap);
    EXPECT_EQ(map.noteNum, 4);  // the key's map position
    EXPECT_EQ(map.step, 5);
    EXPECT_EQ(map.refKey, 60);
    EXPECT_EQ(map.scale, 4);
    EXPECT_TRUE(map.newEdit);
}

TEST(KeyMenu, AStoredAutomaticMappingIsClearedFirst)
{
    KeyMenuScale s = twelveTone();
    s.autoMappingTag = 616;
    const EDLEntryList records = keyMenuRecords(s, 64, KeyMenuChoice::removeMapping);
    const EDLGroupEntry& group = groupOf(records);
    ASSERT_EQ(group.children.size(), 2u);
    const auto& clear = static_cast<const KeyboardMenuEDLEntry&>(*group.children[0]);
    EXPECT_EQ(clear.action, KeyboardMenuEDLEntry::kSetAutoMap);
    EXPECT_EQ(clear.presetTag, kNoPresetTag);
    const auto& remove = static_cast<const KeyboardEDLEntry&>(*group.children[1]);
    EXPECT_EQ(remove.action, KeyboardEDLEntry::kRemoveMap);
    EXPECT_EQ(remove.step, 4);

    const EDLEntryList reference = keyMenuRecords(twelveTone(), 67, KeyMenuChoice::setReference);
    const auto& ref = static_cast<const RefKeyEDLEntry&>(*groupOf(reference).children[0]);
    EXPECT_EQ(ref.noteNum, 67);
    EXPECT_EQ(ref.index, -1);
    // Nothing to edit makes no record at all.
    KeyMenuScale unmapped = twelveTone();
    unmapped.keys.mapping[4] = -1;
    EXPECT_TRUE(keyMenuRecords(unmapped, 64, KeyMenuChoice::removeMapping).empty());
}

TEST(KeyMenu, DraggedRowsKeepOnlyTheScalesSteps)
{
    const KeyMenuScale s = twelveTone();
    EXPECT_EQ(acceptedDragSteps({3, 12, 40, 5, -1}, s), (std::vector<int>{3, 5}));
    EXPECT_TRUE(acceptedDragSteps({12, 13}, s).empty());
    EXPECT_TRUE(acceptedDragSteps(std::vector<int>(129, 1), s).empty());
    EXPECT_EQ(acceptedDragSteps(std::vector<int>(128, 1), s).size(), 128u);
    KeyMenuScale automatic = s;
    automatic.creatorBuilt = true;
    automatic.autoMappingTag = 614;
    EXPECT_TRUE(acceptedDragSteps({1, 2}, automatic).empty());

    KeyMenuScale shifted = s;
    shifted.keys.keyOffset = 11;
    const EDLEntryList records = keyboardDropRecords(shifted, 70, true, {0, 1, 2});
    const auto& drop = static_cast<const KeyboardDropEDLEntry&>(*groupOf(records).children[0]);
    EXPECT_EQ(drop.dragKey, 70);
    EXPECT_TRUE(drop.altDown);
    EXPECT_EQ(drop.dragSteps, (std::vector<int>{11, 0, 1}));
    EXPECT_TRUE(keyboardDropRecords(s, -1, false, {1}).empty());
}

// A keyboard map dropped on the keyboard is read as every .kbm import reads
// it: a good map but for its size is refused with an alert and posts nothing.
TEST(KeyMenu, ADroppedKeyboardMapLargerThanOneCanBeIsRefused)
{
    Alerts::getInstance().takeAll();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("orvix-keymenu-kbm-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string map = "! three.kbm\n3\n0\n127\n62\n69\n440.0\n12\n0\n1\nx\n";
    const std::string good = (folder / "good.kbm").string(), big = (folder / "big.kbm").string();
    std::ofstream(good) << map;
    std::ofstream(big) << map << "!" << std::string(kMaxKbmFileBytes, ' ') << "\n";
    EXPECT_FALSE(kbmFileRecords(good, twelveTone()).empty());
    EXPECT_TRUE(Alerts::getInstance().takeAll().empty());
    EXPECT_TRUE(kbmFileRecords(big, twelveTone()).empty());
    EXPECT_EQ(Alerts::getInstance().takeAll().size(), 1u);
    std::filesystem::remove_all(folder);
}
