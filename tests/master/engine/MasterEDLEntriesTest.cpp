// Edit records of the master: the developer-log texts and ownership.
#include "master/engine/MasterEDLEntries.h"

#include "Libraries/PlugBase/DeveloperLog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

using namespace rareri;

namespace {

// True when part occurs anywhere in text.
bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(MasterEDLEntries, ExactDescriptions)
{
    // One-call descriptions are compared whole. Some end in a line feed and some do not, and an
    // action with no name prints as empty text.
    EXPECT_EQ(EDLEntry(kEDLPublishRequest, false).describe(), "EDLEntry: , index=-1\n");
    EXPECT_EQ(EDLEntry(kEDLParamChange, true, 7).describe(), "EDLEntry: param change, index=7\n");
    EXPECT_EQ(ScaleListEDLEntry(ScaleListEDLEntry::kInsert).describe(), "ScaleListEDLEntry: action=insert");
    EXPECT_EQ(RefFreqEDLEntry(0, 440.0).describe(), "RefFreqEDLEntry: scale=0, freq=440.000000, update=1\n");
    EXPECT_EQ(MacroListEDLEntry(MacroListEDLEntry::kPresetLoadedNotice, -1, -1).describe(),
              "MacroListEDLEntry: action=");
    EXPECT_EQ(ScaleEDLEntry(3, 1).describe(), "ScaleEDLEntry: scale=3, whichScale=1, update=0\n");
    EXPECT_EQ(StepsEDLEntry(1, 12, false).describe(), "StepsEDLEntry: scale=1, numSteps=12, update=0\n");
    EXPECT_EQ(RatioEDLEntry(2, 3, 2, true, 6).describe(),
              "RatioEDLEntry: ratioIndex=2, step=6, 3.000000/2.000000, update=1\n");
    EXPECT_EQ(ResetEDLEntry(9, 0, nullptr).describe(), "ResetEDLEntry: action=\n");
    EXPECT_EQ(SubPresetEDLEntry(2, -1, "a.DorireZariri", nullptr).describe(),
              "SubPresetEDLEntry: type=2, scale=-1, filename=a.DorireZariri\n");
}

TEST(MasterEDLEntries, LineBuiltDescriptions)
{
    KeyboardMenuEDLEntry menu(KeyboardMenuEDLEntry::kPresetMap, 0);
    // 18446744073709551615 is 2^64−1, the largest unsigned 64-bit value.
    EXPECT_TRUE(contains(menu.describe(), "presetTag=18446744073709551615"));

    TuningTableEDLEntry table(TuningTableEDLEntry::kRemove, 0);
    // An empty table still prints its ratios, selection and mapping lines, each with nothing after
    // the colon.
    EXPECT_EQ(table.describe(),
              "TuningTableEDLEntry: action=remove, scale=0, midLog=0, refKey=-1\nratios: \nselection: \nmapping: \n");
    table.ratios = {{1, 3, 2}, {4, 5, 4}};
    table.selection = {1, 2};
    // Ratios print as step:num/den and selected steps as plain numbers, both joined by ", ".
    EXPECT_TRUE(contains(table.describe(), "\nratios: 1:3/2, 4:5/4\nselection: 1, 2\n"));

    PrimeTableParamEDLEntry prime(818, 704, 0, 3);
    prime.paramChanges = {{2, 1.0}};
    // Parameter changes print as index:value, with 1.0 written as "1".
    EXPECT_TRUE(contains(prime.describe(), "tag=704 ,scale=0, macro=3\nparamChanges: 2:1\n"));

    MacroIntervalParamEDLEntry interval(-1, 0, 655, 3, 2);
    EXPECT_TRUE(contains(interval.describe(), "paramValueNum=3, paramValueDen=2"));

    MacroEDLEntry macro(MacroEDLEntry::kType, -1, 0);
    const std::string one = macro.describe();
    // Without ratio mods the macro record describes itself on one line. Each StepMod adds one
    // ratioMod line listing its steps and amount.
    EXPECT_EQ(std::count(one.begin(), one.end(), '\n'), 1);
    auto mod = std::make_unique<StepMod>();
    mod->amount = {3, 2};
    mod->steps = {1, 4};
    macro.ratioMods.push_back(std::move(mod));
    EXPECT_TRUE(contains(macro.describe(), "ratioMod: ratios=1, 4 amtNum=3, amtDen=2\n"));

    ScaleCreatorEDLEntry creator(ScaleCreatorEDLEntry::kParamChange, 0, 101002);
    // The creator's own index field hides the base's. The base index keeps its default of -1, and
    // describe prints the creator's.
    EXPECT_EQ(creator.index, 101002);
    EXPECT_EQ(static_cast<EDLEntry&>(creator).index, -1);
    EXPECT_TRUE(contains(creator.describe(), "action=paramChange, scale=0, index=101002,"));
}

// The log takes a one-call description as it is and ends a text of lines
// with a line feed of its own.
TEST(MasterEDLEntries, TheLogEndsATextOfLinesWithALineFeed)
{
    // The process id in the file name keeps concurrent runs from writing into one log.
    const std::string log = (std::filesystem::temp_directory_path() /
                             ("orvix-edl-log-" + std::to_string(::getpid()) + ".log")).string();
    std::filesystem::remove(log);
    ::setenv(kDeveloperLogVariable, log.c_str(), 1);
    logEntry(RefFreqEDLEntry(0, 440.0));
    logEntry(ResetPrimeTableEDLEntry(818, 0, 1));
    ::unsetenv(kDeveloperLogVariable);
    std::ifstream in(log, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(log);
    // Each entry is followed by "\r\n". The line-built reset description carries one more line
    // feed before it than the one-call description does.
    EXPECT_EQ(text, "RefFreqEDLEntry: scale=0, freq=440.000000, update=1\n\r\n"
                    "ResetPrimeTableEDLEntry: tableTag=818, scale=0, macro=1\n\n\r\n");
}

TEST(MasterEDLEntries, ActionNamesOutsideTheTablesAreEmpty)
{
    // Indexes past either end of an action table, including -1, give an empty name. 24 is the last
    // index that MacroEDLEntry names.
    EXPECT_STREQ(ScaleListEDLEntry::actionName(11), "");
    EXPECT_STREQ(ScaleListEDLEntry::actionName(-1), "");
    EXPECT_STREQ(KeyboardEDLEntry::actionName(9), "");
    EXPECT_STREQ(MacroEDLEntry::actionName(24), "resetDriftMidi");
    EXPECT_STREQ(MacroEDLEntry::actionName(25), "");
}

// Records start as the base defaults: new edit, index -1, flags set.
TEST(MasterEDLEntries, ConstructionDefaults)
{
    MacroParamEDLEntry param(0, 1, 686, 7.0);
    EXPECT_TRUE(param.newEdit);
    EXPECT_EQ(param.index, -1);
    EXPECT_TRUE(param.apply);
    // Plain publish requests and MIDI records are not new edits, unlike the parameter record
    // above.
    EXPECT_FALSE(makePlainEntry(kEDLPublishRequest)->newEdit);
    EXPECT_FALSE(MidiEDLEntry().newEdit);
    EXPECT_TRUE(MacroListEDLEntry(MacroListEDLEntry::kInsert, -1, 0).select);
    EXPECT_FALSE(ScaleListEDLEntry().reveal);
}

// Deleting through the base frees the whole payload (the sanitizer build
// reports a leak otherwise).
TEST(MasterEDLEntries, OwnedPayloadGoesWithTheRecord)
{
    EDLEntryList list;
    // Each record gets a nested payload of a different kind: a drop record and a mapping, a scale
    // handle, a saved scale, a macro, and a JSON object.
    auto menu = std::make_unique<KeyboardMenuEDLEntry>(KeyboardMenuEDLEntry::kMap, 0);
    menu->drop = std::make_unique<KeyboardDropEDLEntry>(0, 60, false);
    menu->kbmMapping = std::make_unique<KbmMapping>();
    list.push_back(std::move(menu));
    auto scales = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kInsert);
    scales->scales.push_back(
        std::make_unique<ScaleHandle>(new Scale(nullptr, nullptr, kScaleMacroParamOffset, nullptr)));
    list.push_back(std::move(scales));
    Scale original(nullptr, nullptr, kScaleMacroParamOffset, nullptr);
    list.push_back(std::make_unique<ResetEDLEntry>(ResetEDLEntry::kAll, 0, &original));
    auto macros = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsert, -1, 0);
    macros->macros.push_back(std::make_unique<Macro>(kMacroTypeBend));
    list.push_back(std::move(macros));
    list.push_back(makeSubPresetEntry(2, -1, "x", cJSON_CreateObject()));
    // Confirms the reset record took a saved scale, so clearing the list has that payload to
    // dispose of as well.
    EXPECT_NE(static_cast<ResetEDLEntry&>(*list[2]).savedScale, nullptr);
    list.clear();
}

}  // namespace
