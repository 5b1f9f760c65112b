// Setup preference reactions as a table: preference and value, then what
// was stored, posted and shown.
#include "master/editor/ExportLocations/SetupReactions.h"

#include "Libraries/PlugBase/VaneGlobalPreferences.h"
#include "Platform/os/BundleResources.h"
#include "master/editor/PlugEd.h"
#include "master/engine/RareriPreferences.h"
#include "tests/master/engine/PlugTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <strings.h>

namespace {

// Registered at static initialisation, so gtest sets this environment up before any test runs and
// tears it down after all of them.
const auto* const home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

struct Recorded {
    // Each entry is the action, index and name passed to postControllerSetup, joined by single
    // spaces.
    std::vector<std::string> posted;  // "action index name"
    // Stays -1 until setSetupPrimeRows is called.
    int primeRows = -1;
    int commaMenus = 0;
};

// Scans item indices 0 to 199 and compares names case-insensitively, so "snap max error" finds the
// same entry as "Snap Max Error"; indices without a name are skipped, and -1 means none matched.
int entryNamed(const char* name)
{
    for (int i = 0; i < 200; ++i)
        if (auto item = rareriPreferences().getItemName(i); item && strcasecmp(item->c_str(), name) == 0) return i;
    return -1;
}

// "Snap Max Error" is read as a JSON object, and key picks its "num" or "den" member.
double ratioPart(const char* key)
{
    JsonPtr value = rareriPreferences().findValue("Snap Max Error");
    return cJSON_GetNumberValue(cJSON_GetObjectItem(value.get(), key));
}

// The process-wide preferences the test changes, put back afterwards.
class SavedPreferences {
public:
    // Snapshots each named preference in the order given; a preference that has no value yet is
    // kept as a null pointer.
    explicit SavedPreferences(std::vector<const char*> names) : names(std::move(names))
    {
        for (const char* name : this->names) values.push_back(rareriPreferences().findValue(name));
    }
    ~SavedPreferences()
    {
        // Writes back deep copies, so the stored JSON shares nothing with the snapshot;
        // preferences that had no value are left as they now are.
        for (size_t i = 0; i < names.size(); ++i)
            if (values[i]) rareriPreferences().setJSON(names[i], cJSON_Duplicate(values[i].get(), true));
    }

private:
    std::vector<const char*> names;
    std::vector<JsonPtr> values;
};

TEST(SetupReactions, EachPreferenceHasItsEffect)
{
    setBundleContentsFolder(std::string(ORVIX_RARERI_BUNDLE) + "/Contents");
    {
        Plug plug(nullptr, &makeMasterEditor);
        // Declared after plug, so it is destroyed first and puts the preferences back while the
        // Plug still exists.
        const SavedPreferences saved({"Snap Max Error", "Snap Prime Limit", "Grid Controller Model",
                                      "Grid Controller In", "Grid Controller MIDI Out"});
        Recorded seen;
        std::optional<std::string> inPort = "IAC Bus 1";
        SetupContext context;
        context.preferences = &rareriPreferences();
        context.postControllerSetup = [&](int a, int i, const std::string& n) {
            seen.posted.push_back(std::to_string(a) + " " + std::to_string(i) + " " + n);
        };
        // Only menu 0 has a title; the MIDI Out case depends on other menus having none.
        context.portMenuTitle = [&](int menu) { return menu == 0 ? inPort : std::nullopt; };
        int inItem = 3;
        // Captures inItem by reference, so setting it to 5 later changes what the reaction sees.
        context.portMenuIndex = [&](int) { return inItem; };
        context.setSetupPrimeRows = [&](int rows) { seen.primeRows = rows; };
        context.showCommaRatioMenu = [&] { ++seen.commaMenus; };
        SetupReactions reactions;
        auto react = [&](const char* name, float v) {
            context.entry = entryNamed(name);
            return reactions.react(name, v, context);
        };

        EXPECT_EQ(react("Snap Max Error", 0.0f), true);
        // A value of 0 is expected to store a ratio of 0.01 cents, 2^(0.01/1200) over 1; a value
        // of 1 stores about 2/1.
        EXPECT_DOUBLE_EQ(ratioPart("num"), std::pow(2.0, 0.01 / 1200.0));
        EXPECT_DOUBLE_EQ(ratioPart("den"), 1.0);
        EXPECT_EQ(react("snap max error", 1.0f), true);
        EXPECT_NEAR(ratioPart("num"), 2.0, 1e-6);

        EXPECT_EQ(react("Snap Prime Limit", 8.0f), true);
        // A limit of 8 is expected to set 7 prime rows.
        EXPECT_EQ(seen.primeRows, 7);
        int limit = 0;
        EXPECT_TRUE(rareriPreferences().getInt("Snap Prime Limit", limit));
        EXPECT_EQ(limit, 8);

        // Comma Ratio is expected to return false but still open the comma menu once.
        EXPECT_EQ(react("Comma Ratio", 0.5f), false);
        EXPECT_EQ(seen.commaMenus, 1);

        EXPECT_EQ(react("Grid Controller Model", 3.0f), true);
        EXPECT_EQ(rareriPreferences().getString("Grid Controller Model"), "Launchpad X");

        // The same input port again posts nothing but is still recorded.
        EXPECT_EQ(react("Grid Controller In", 3.0f), true);
        EXPECT_EQ(react("Grid Controller In", 3.0f), true);
        EXPECT_EQ(rareriPreferences().getString("Grid Controller In"), "IAC Bus 1");
        // While the menus are restored the input port is not stored.
        inPort = "IAC Bus 2";
        context.restoringPorts = true;
        react("Grid Controller In", 4.0f);
        EXPECT_EQ(rareriPreferences().getString("Grid Controller In"), "IAC Bus 1");

        // The same port moved to another number is opened there.
        inItem = 5;
        react("Grid Controller In", 5.0f);

        // Without its menu the MIDI output port changes nothing at all.
        EXPECT_EQ(react("Grid Controller MIDI Out", 2.0f), false);

        // The repeated In reaction adds no entry, but the call made while restoring ports and the
        // move to item 5 each post one.
        EXPECT_EQ(seen.posted,
                  (std::vector<std::string>{"1 0 Launchpad X", "2 1 IAC Bus 1", "2 1 IAC Bus 2", "2 3 IAC Bus 2"}));
        // A preference with no reaction gives an empty optional, which differs from false.
        EXPECT_FALSE(react("Default Export Format", 1.0f).has_value());
    }
    // Cleared only after the inner scope, so the Plug's teardown and the restore both run while
    // the folder is still set.
    setBundleContentsFolder({});
}

}  // namespace
