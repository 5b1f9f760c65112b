// The global preferences as the engine reads them, and the Setup prime table
// in the preference "Primes".
#include "tests/master/engine/PlugTestSupport.h"

#include "Libraries/PlugBase/IdleTimer.h"
#include "Libraries/PlugBase/JsonText.h"
#include "master/engine/RareriPreferences.h"
#include "Platform/os/Folders.h"
#include "tests/support/CommaLocale.h"

#include <filesystem>
#include <string>

using namespace rareri;

namespace {

// Checks how a Plug reads the shared global preferences: the frequency upper limit, the spelling
// of black keys, the note-number format, and the per-prime records stored under "Primes". It also
// covers the user folders and the preset-folder choice made by createUserFolders. A preference set
// through rareriPreferences() takes effect only when a test calls applyGlobalPreferences. TearDown
// writes null over the keys these tests set, so the next test doesn't inherit them. Prime records
// move between plug->primeSettings and the stored JSON through savePrimeSettings and
// loadPrimeSettings, and copyMacroPrimesToSetup fills them from a Snap To Ratio macro's own table.
const auto* const home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

class PlugPreferences : public ::testing::Test {
protected:
    void SetUp() override
    {
        plug = std::make_unique<Plug>(nullptr);
        removeIdleInstance(plug.get());
        waitForWorker(*plug);
    }
    void TearDown() override
    {
        plug.reset();
        for (const char* name : {"Frequency Upper Limit", "Accidental Labelling", "Primes", "MIDI Note Format"})
            prefs().setJSON(name, cJSON_CreateNull());
    }
    static VaneGlobalPreferences& prefs() { return rareriPreferences(); }
    std::vector<std::string> blackKeyNames()
    {
        std::vector<std::string> names;
        const NoteNaming naming = plug->noteNaming();
        // Keys 1, 3, 6, 8 and 10 of the octave from C are the five black keys, C#/Db through
        // A#/Bb.
        for (int key : {1, 3, 6, 8, 10}) names.emplace_back(naming.names[static_cast<size_t>(key)]);
        return names;
    }
    std::string storedPrimes()
    {
        JsonPtr primes = prefs().findValue("Primes");
        return primes ? printJSON(primes.get(), false) : std::string();
    }

    ScopedOrvixTable noLibrary{OrvixFunctions{}};
    std::unique_ptr<Plug> plug;
};

TEST_F(PlugPreferences, HostNyquistIsHalfTheSampleRateAndPublishes)
{
    plug->setSampleRate(48000.0f);
    waitForWorker(*plug);
    prefs().setString("Frequency Upper Limit", "Host Nyquist");
    {
        // The hold keeps the worker out of the queue. Old records are drained first, so any
        // publish found afterwards came from applyGlobalPreferences.
        EDLHold hold(*plug);
        hold.waitForExclusive();
        EDLEntryPtr entry;
        while (plug->entryQueue.try_dequeue(entry)) {}
        plug->applyGlobalPreferences();
        bool published = false;
        while (plug->entryQueue.try_dequeue(entry))
            published |= entry->kind == kEDLPublishRequest || entry->kind == kEDLForcedPublishRequest;
        EXPECT_TRUE(published);
    }
    // "Host Nyquist" at 48000 Hz gives 24000 Hz. The number "20" is read in kHz and gives 20000
    // Hz.
    EXPECT_EQ(plug->frequencyUpperLimit.load(), 24000.0);
    prefs().setString("Frequency Upper Limit", "20");
    plug->applyGlobalPreferences();
    EXPECT_EQ(plug->frequencyUpperLimit.load(), 20000.0);
    prefs().setString("Frequency Upper Limit", "Off");
    plug->applyGlobalPreferences();
    EXPECT_EQ(plug->frequencyUpperLimit.load(), 0.0);  // "Off" removes the limit
}

// A stored limit with decimals reads the same under a host's decimal-comma locale.
TEST_F(PlugPreferences, FrequencyUpperLimitReadsTheSameUnderACommaLocale)
{
    CommaDecimalLocale locale;
    REQUIRE_COMMA_LOCALE(locale);
    prefs().setString("Frequency Upper Limit", "20.5");
    plug->applyGlobalPreferences();
    // "20.5" must give 20500 even though the locale expects a comma before the decimals.
    EXPECT_EQ(plug->frequencyUpperLimit.load(), 20500.0);
}

TEST_F(PlugPreferences, AccidentalLabellingSpellsEachBlackKey)
{
    // Each bit set picks the flat name for one black key, in order C#/Db, D#/Eb, F#/Gb, G#/Ab,
    // A#/Bb. 31 sets all five bits. 5 is binary 00101, which flattens the first and third keys
    // only: Db, D#, Gb, G#, A#.
    const std::vector<std::pair<int, std::vector<std::string>>> cases{
        {0, {"C#", "D#", "F#", "G#", "A#"}}, {31, {"Db", "Eb", "Gb", "Ab", "Bb"}}, {5, {"Db", "D#", "Gb", "G#", "A#"}}};
    for (const auto& [bits, names] : cases) {
        prefs().setInt("Accidental Labelling", bits);
        plug->applyGlobalPreferences();
        EXPECT_EQ(blackKeyNames(), names) << bits;
    }
}

TEST_F(PlugPreferences, NoteTextsFollowTheNoteFormat)
{
    char text[16];
    plug->noteNumberText(60, text, sizeof text);
    // By default note 60 reads "C3". In hex it reads "3Ch", since 60 is 0x3C.
    EXPECT_STREQ(text, "C3");
    prefs().setString("MIDI Note Format", "Hex");
    plug->applyGlobalPreferences();
    plug->noteNumberText(60, text, sizeof text);
    EXPECT_STREQ(text, "3Ch");
    prefs().setString("MIDI Note Format", "decimal");
    plug->applyGlobalPreferences();
    plug->noteNumberText(60, text, sizeof text);
    EXPECT_STREQ(text, "60");
    // Octaves count from where the editor says, with no window open too.
    prefs().setString("MIDI Note Format", "Names");
    plug->applyGlobalPreferences();
    ASSERT_NE(plug->editorObject(), nullptr);
    ASSERT_FALSE(plug->editorObject()->viewsOpen());
    // With the offset at 0, note 60 sits in octave 60 / 12 = 5, giving "C5". The offset is read
    // from the editor object even though no view is open.
    plug->editorObject()->noteNameOctaveOffset.store(0);
    plug->noteNumberText(60, text, sizeof text);
    EXPECT_STREQ(text, "C5");
}

TEST_F(PlugPreferences, OnlyRecordsThatDifferFromTheDefaultAreStored)
{
    // Records are {minExponent, maxExponent, enabled}. Only the fields that differ from the
    // default are written, and a record equal to the default is left out entirely.
    plug->primeSettings[2] = {0, 3, true};
    plug->primeSettings[7] = {0, 0, false};
    plug->savePrimeSettings();
    EXPECT_EQ(storedPrimes(), R"({"2":{"maxExponent":3},"7":{"enabled":false}})");
    plug->primeSettings[2] = {};
    plug->primeSettings[7] = {-1, 0, true};
    plug->savePrimeSettings();
    EXPECT_EQ(storedPrimes(), R"({"7":{"minExponent":-1}})");
}

TEST_F(PlugPreferences, StoredPrimesLoadAndUnreadableMembersAreSkipped)
{
    // Only "1" is read. "x" is not a number, "-3" is negative and "99999" lies past the table, so
    // all three are skipped.
    cJSON* primes = cJSON_Parse(R"({"1":{"minExponent":-2,"enabled":false},"x":{"maxExponent":4},
                                   "-3":{"maxExponent":4},"99999":{"maxExponent":4}})");
    prefs().setJSON("Primes", primes);
    // A value set before loading must be cleared, because the table is reset before the stored
    // records are read.
    plug->primeSettings[5] = {1, 1, false};
    plug->loadPrimeSettings();
    EXPECT_EQ(plug->primeSettings[1].minExponent, -2);
    EXPECT_FALSE(plug->primeSettings[1].enabled);
    EXPECT_TRUE(plug->primeSettings[5].isDefault());  // reset before reading
    for (size_t k = 2; k < plug->primeSettings.size(); ++k) EXPECT_TRUE(plug->primeSettings[k].isDefault()) << k;
}

TEST_F(PlugPreferences, DefaultPrimeSettingsLookOnlyBelowTheSnapPrimeLimit)
{
    // With a limit of 3, only indices below 3 are compared: the changed index 3 is ignored and
    // index 2 counts. A limit of 0 compares none.
    plug->primeLimit = 3;
    plug->primeSettings[3] = {0, 0, false};
    EXPECT_TRUE(plug->primeSettingsAreDefault());
    plug->primeSettings[2] = {0, 1, true};
    EXPECT_FALSE(plug->primeSettingsAreDefault());
    plug->primeLimit = 0;
    EXPECT_TRUE(plug->primeSettingsAreDefault());
}

TEST_F(PlugPreferences, AMacrosPrimeTableCopiesToTheSetupTable)
{
    auto insert = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, -1, 0);
    insert->type = kMacroTypeSnapToRatio;
    post(*plug, std::move(insert));
    // Edits the Snap To Ratio macro's own prime table for prime index 1.
    plug->macros.macros[0]->primeSettings.edit()[1] = {0, 2, true};
    plug->copyMacroPrimesToSetup(0, -1);
    EXPECT_EQ(plug->primeSettings[1].maxExponent, 2);
    // The copy into the Setup table is also saved to the preferences at once.
    EXPECT_EQ(storedPrimes(), R"({"1":{"maxExponent":2}})");
    plug->primeSettings[1] = {};
    // Macro 1 and scale 5 don't exist, so neither call changes the Setup table.
    plug->copyMacroPrimesToSetup(1, -1);  // no such macro
    plug->copyMacroPrimesToSetup(0, 5);   // no such scale
    EXPECT_TRUE(plug->primeSettings[1].isDefault());
}

}  // namespace

TEST_F(PlugPreferences, TheUsersFoldersAreMadeAndThePresetFolderStartsAtTheUsers)
{
    // Every start makes the four preset kinds under the user's presets folder, plus a support
    // folder.
    const std::string presets = userProductPresetsFolder("Orvix Rareri");
    for (const char* kind : {"Presets", "Scales", "Macro Presets", "Mappings"})
        EXPECT_TRUE(std::filesystem::is_directory(presets + kind)) << kind;
    EXPECT_TRUE(std::filesystem::is_directory(userSupportFolder() + "/Halvane/Orvix Rareri"));
    const std::string machine = machineProductPresetsFolder("Orvix Rareri");
    const struct {
        const char* stored;
        const char* chosen;  // "PresetFolderChosen"
        std::string kept;
    } cases[] = {
        {"", "", presets},
        // Stored by earlier versions at every start: not the user's choice.
        {machine.c_str(), "", presets},
        {machine.c_str(), "1", machine},
        {"/music/presets/", "", "/music/presets/"},
    };
    // A stored folder is replaced by the user's presets folder when it is empty, or when it is the
    // machine folder without the "PresetFolderChosen" flag. The machine folder with the flag, or
    // any other path, is kept.
    for (const auto& c : cases) {
        prefs().setPreferenceString("PresetFolder", c.stored);
        prefs().setPreferenceString("PresetFolderChosen", c.chosen);
        Plug::createUserFolders();
        std::string folder;
        ASSERT_TRUE(prefs().getPreferenceString("PresetFolder", folder));
        EXPECT_EQ(folder, c.kept) << c.stored << " " << c.chosen;
    }
    // Clears both keys so later tests start with no stored preset folder.
    prefs().setPreferenceString("PresetFolder", "");
    prefs().setPreferenceString("PresetFolderChosen", "");
}
