/*
 * Checks how VaneGlobalPreferences keeps a JSON object of global values under the "globals"
 * preference key of one domain, guided by a schema of named entries. On first run, loading a
 * schema writes every default; otherwise stored values win and the schema only fills gaps. Getters
 * report missing names through false, empty results or negative codes, while setters write through
 * to the store at once and move a change count. Unreadable stored text is set aside and reported,
 * and the schema accessors fall back to fixed values when keys are absent. Each fixture test runs
 * with its TemporaryHome member alive for the whole body.
 */
#include <gtest/gtest.h>

#include "Libraries/PlugBase/VaneGlobalPreferences.h"
#include "Platform/os/Alerts.h"
#include "Platform/os/PreferenceStore.h"
#include "Platform/os/TemporaryHome.h"
#include "tests/support/CommaLocale.h"

#include <functional>

namespace {

// The domain used for every read and write here; storedGlobals reads its "globals" key straight
// from the store, around the class.
constexpr const char* kDomain = "org.orvix.test";

// Entries 0..4: an integer, a text choice, a double, a JSON value, and an
// integer with its own presentation keys.
constexpr const char* kSchema = R"({
  "Snap Prime Limit": {"datatype": 0, "value": 7, "values": [0, 10], "page": 1},
  "Mode": {"datatype": 2, "value": "B", "values": ["A", "B", "C"], "page": 1, "controltype": "menu"},
  "Ratio": {"datatype": 1, "value": 0.5, "values": [0, 2], "page": 2},
  "Primes": {"datatype": 3, "value": [2, 3, 5], "page": 2, "tooltip": "primes used"},
  "Tuned": {"datatype": 0, "value": 3, "law": 6, "inc": 2, "incfine": 0.5, "dragscale": 3, "unit": "Hz"}
})";

// Gives an empty string when nothing is stored, so a missing store fails the comparisons plainly.
std::string storedGlobals()
{
    std::string text;
    return readPreference(kDomain, "globals", text) ? text : std::string();
}

class VaneGlobalPreferencesTest : public ::testing::Test {
protected:
    TemporaryHome home;
};

}  // namespace

// Before loadSchema there are no values, and getIntValue answers -1. The first load writes the
// defaults in schema order, with the double Ratio at ten decimals and the JSON array inline.
TEST_F(VaneGlobalPreferencesTest, FirstRunStoresEveryDefaultInSchemaOrder)
{
    VaneGlobalPreferences prefs(kDomain, 50000);
    EXPECT_EQ(prefs.getIntValue("Snap Prime Limit"), -1);  // nothing loaded yet
    prefs.loadSchema(kSchema);
    EXPECT_EQ(storedGlobals(), "{\n\t\"Snap Prime Limit\":\t7,\n\t\"Mode\":\t\"B\",\n\t\"Ratio\":\t0.5000000000,\n"
                               "\t\"Primes\":\t[2, 3, 5],\n\t\"Tuned\":\t3\n}");
}

TEST_F(VaneGlobalPreferencesTest, StoredValuesWinAndTheSchemaFillsGaps)
{
    writePreference(kDomain, "globals", R"({"Snap Prime Limit": 11})");
    VaneGlobalPreferences prefs(kDomain, 50000);
    prefs.loadSchema(kSchema);
    // A load that finds stored globals does not rewrite them, even though Mode, Ratio, Primes and
    // Tuned are absent there and are served from the schema defaults.
    EXPECT_EQ(storedGlobals(), R"({"Snap Prime Limit": 11})");  // nothing written
    int32_t limit = 0;
    EXPECT_TRUE(prefs.getInt("Snap Prime Limit", limit));
    EXPECT_EQ(limit, 11);
    EXPECT_EQ(prefs.getString("Mode"), "B");
    double ratio = 0;
    EXPECT_TRUE(prefs.getDouble("Ratio", ratio));
    EXPECT_EQ(ratio, 0.5);
    EXPECT_FALSE(prefs.getDouble("Nothing", ratio));
    // getString gives an empty result both for an unknown name and for an entry that holds a
    // number.
    EXPECT_FALSE(prefs.getString("Nothing"));
    EXPECT_FALSE(prefs.getString("Ratio"));  // not a text
    EXPECT_EQ(prefs.getIntValue("Tuned"), 3);
    EXPECT_EQ(prefs.getIntValue("Unknown"), -2);
    // findValue returns an owning JSON pointer; the array holds the three default primes.
    auto primes = prefs.findValue("primes");  // names match without regard to case
    ASSERT_TRUE(primes);
    EXPECT_EQ(cJSON_GetArraySize(primes.get()), 3);
}

// getIntValue codes: -1 before any values, 0 for any name when values exist but no schema, -2 for
// a name the schema lacks, and -3 for an entry without a "value" default.
TEST_F(VaneGlobalPreferencesTest, GetIntValueAnswersByWhatIsMissing)
{
    writePreference(kDomain, "globals", "{}");
    VaneGlobalPreferences prefs(kDomain, 50000);
    EXPECT_EQ(prefs.getIntValue("x"), 0);  // values but no schema
    prefs.loadSchema(R"({"NoDefault": {"datatype": 0}})");
    EXPECT_EQ(prefs.getIntValue("x"), -2);
    EXPECT_EQ(prefs.getIntValue("NoDefault"), -3);
}

// The inner block destroys the first instance before a second one reads the store, so every value
// read later must have been written to the store by the setters.
TEST_F(VaneGlobalPreferencesTest, SettersStoreAtOnceAndSurviveAReload)
{
    {
        VaneGlobalPreferences prefs(kDomain, 50000);
        prefs.setInt("Lost", 1);  // without values setters do nothing
        prefs.loadSchema(kSchema);
        prefs.setInt("Snap Prime Limit", 5);
        prefs.setDouble("Ratio", 1.25);
        prefs.setString("Mode", "C");
        // A name outside the schema is still stored and reads back as text.
        prefs.setString("New Text", "t");
        // A null name must be accepted with no effect.
        prefs.setString(nullptr, "t");
        cJSON* primes = cJSON_CreateArray();
        cJSON_AddItemToArray(primes, cJSON_CreateNumber(7));
        prefs.setJSON("Primes", primes);
        prefs.setJSON("Nothing", nullptr);
    }
    VaneGlobalPreferences again(kDomain, 50000);
    again.loadSchema(kSchema);
    EXPECT_EQ(again.getIntValue("Snap Prime Limit"), 5);
    // "Lost" reads -2, as any name the schema lacks does; the set made before loading left no
    // trace.
    EXPECT_EQ(again.getIntValue("Lost"), -2);
    double ratio = 0;
    again.getDouble("Ratio", ratio);
    EXPECT_EQ(ratio, 1.25);
    // getIntValue of the double 1.25 gives 1, with the fraction dropped.
    EXPECT_EQ(again.getIntValue("Ratio"), 1);
    EXPECT_EQ(again.getString("Mode"), "C");
    EXPECT_EQ(again.getString("New Text"), "t");
    EXPECT_EQ(cJSON_GetArraySize(again.findValue("Primes").get()), 1);
}

// Readers that poll compare the change count: every way a value can change
// moves it, a read or a refused set does not.
TEST_F(VaneGlobalPreferencesTest, TheChangeCountMovesWithEveryChangeOfTheValues)
{
    VaneGlobalPreferences prefs(kDomain, 50000);
    uint64_t seen = prefs.changeCount();
    // Reports whether the count changed since the last call and records the new count, so each
    // step is judged on its own.
    const auto moved = [&] {
        const uint64_t now = prefs.changeCount();
        const bool changed = now != seen;
        seen = now;
        return changed;
    };
    prefs.setInt("Lost", 1);
    EXPECT_FALSE(moved()) << "a set without values";
    // Steps run in order. Setting the limit to its default of 7, or Mode to its default B, still
    // moves the count, and load() moves it even with nothing new stored.
    const struct {
        const char* what;
        std::function<void()> act;
        bool moves;
    } steps[] = {
        {"the schema", [&] { prefs.loadSchema(kSchema); }, true},
        {"a read", [&] { (void)prefs.getString("Mode"); }, false},
        {"an integer", [&] { prefs.setInt("Snap Prime Limit", 7); }, true},
        {"a number", [&] { prefs.setDouble("Ratio", 1.5); }, true},
        {"a text", [&] { prefs.setString("Mode", "B"); }, true},
        {"a JSON value", [&] { prefs.setJSON("Primes", cJSON_CreateArray()); }, true},
        {"a load", [&] { prefs.load(); }, true},
    };
    for (const auto& step : steps) {
        step.act();
        EXPECT_EQ(moved(), step.moves) << step.what;
    }
}

// Under a host's decimal-comma locale the stored globals stay JSON and read back.
TEST_F(VaneGlobalPreferencesTest, ACommaLocaleStoresAndReadsBackNumbers)
{
    CommaDecimalLocale locale;
    REQUIRE_COMMA_LOCALE(locale);
    {
        VaneGlobalPreferences prefs(kDomain, 50000);
        prefs.loadSchema(kSchema);
        prefs.setDouble("Ratio", 1.25);
    }
    // The number is written with a point and ten decimals despite the locale, and getDouble reads
    // it back as exactly 1.25.
    EXPECT_NE(storedGlobals().find("\"Ratio\":\t1.2500000000"), std::string::npos) << storedGlobals();
    VaneGlobalPreferences again(kDomain, 50000);
    again.loadSchema(kSchema);
    double ratio = 0;
    ASSERT_TRUE(again.getDouble("Ratio", ratio));
    EXPECT_EQ(ratio, 1.25);
}

TEST_F(VaneGlobalPreferencesTest, SetJSONOfTheStoredValueChangesNothing)
{
    VaneGlobalPreferences prefs(kDomain, 50000);
    prefs.loadSchema(kSchema);
    std::string before = storedGlobals();
    // findValue gives a copy, which release() hands to setJSON; it equals the stored array, so the
    // stored text must stay identical.
    prefs.setJSON("Primes", prefs.findValue("Primes").release());
    EXPECT_EQ(storedGlobals(), before);
    auto primes = prefs.findValue("Primes");
    cJSON_AddItemToArray(primes.get(), cJSON_CreateNumber(11));  // a copy: the store is untouched
    EXPECT_EQ(cJSON_GetArraySize(prefs.findValue("Primes").get()), 3);
}

TEST_F(VaneGlobalPreferencesTest, LongGlobalsSurviveAReload)
{
    // 40 KiB of text must come back whole after a reload, along with an integer set after it.
    std::string longText(40 * 1024, 'x');
    {
        VaneGlobalPreferences prefs(kDomain, 50000);
        prefs.loadSchema(kSchema);
        prefs.setString("Long", longText.c_str());
        prefs.setInt("Snap Prime Limit", 9);
    }
    VaneGlobalPreferences again(kDomain, 50000);
    again.loadSchema(kSchema);
    EXPECT_EQ(again.getString("Long"), longText);
    EXPECT_EQ(again.getIntValue("Snap Prime Limit"), 9);
}

// Reported once, also when the schema comes from the bundle (as the client
// takes it).
TEST_F(VaneGlobalPreferencesTest, UnreadableGlobalsAreKeptAndReported)
{
    for (const bool fromBundle : {false, true}) {
        // takeAll empties the alert queue so that each round counts only its own alerts.
        Alerts::getInstance().takeAll();
        // Stored globals cut off in the middle, so they do not parse as JSON.
        writePreference(kDomain, "globals", R"({"Snap Prime Limit": 11, )");
        VaneGlobalPreferences prefs(kDomain, 50000);
        if (fromBundle)
            prefs.loadBundleSchema();
        else
            prefs.loadSchema(kSchema);
        // Only the inline schema's defaults are known here, so the bundle round checks just the
        // kept text and the single alert.
        if (!fromBundle) {
            EXPECT_EQ(prefs.getIntValue("Snap Prime Limit"), 7);  // defaults in use
        }
        std::string kept;
        // The unreadable text is kept unchanged under "globals-unreadable" instead of being
        // dropped.
        ASSERT_TRUE(readPreference(kDomain, "globals-unreadable", kept));
        EXPECT_EQ(kept, R"({"Snap Prime Limit": 11, )");
        EXPECT_EQ(Alerts::getInstance().takeAll().size(), 1u) << fromBundle;
    }
}

TEST_F(VaneGlobalPreferencesTest, PreferenceStringsOutsideGlobals)
{
    VaneGlobalPreferences prefs(kDomain, 50000);
    char buffer[8];
    // These strings live under their own keys outside the globals object, and before any set the
    // getter answers false.
    EXPECT_FALSE(prefs.getPreferenceString("PresetFolder", buffer, sizeof buffer));
    prefs.setPreferenceString("PresetFolder", "/a/long/folder");
    ASSERT_TRUE(prefs.getPreferenceString("PresetFolder", buffer, sizeof buffer));
    // Eight bytes leave seven characters and the terminator.
    EXPECT_STREQ(buffer, "/a/long");  // cut to the buffer
    std::string whole;
    ASSERT_TRUE(prefs.getPreferenceString("PresetFolder", whole));
    EXPECT_EQ(whole, "/a/long/folder");
}

TEST_F(VaneGlobalPreferencesTest, SchemaEntries)
{
    VaneGlobalPreferences prefs(kDomain, 50000);
    // With no schema there are no entries, yet entry 0 still answers the fallbacks law 4 and fine
    // increment 0.1.
    EXPECT_EQ(prefs.getNumItems(), 0);
    EXPECT_EQ(prefs.getItemLaw(0), 4);
    EXPECT_EQ(prefs.getItemFineIncrement(0), 0.1);
    prefs.loadSchema(kSchema);
    ASSERT_EQ(prefs.getNumItems(), 5);
    // firstTag is the second constructor argument.
    EXPECT_EQ(prefs.firstTag, 50000);
    EXPECT_EQ(prefs.getItemName(1), "Mode");
    // Index 5 is one past the last entry, so there is no name.
    EXPECT_FALSE(prefs.getItemName(5));
    EXPECT_EQ(prefs.getItemPage(2), 2);
    // Tuned has no "page" key and so is on page 0; countItemsOnPage(1) finds Snap Prime Limit and
    // Mode.
    EXPECT_EQ(prefs.getItemPage(4), 0);
    EXPECT_EQ(prefs.countItemsOnPage(1), 2);
    EXPECT_EQ(prefs.getItemControlType(1), "menu");
    EXPECT_EQ(prefs.getItemTooltip(3), "primes used");
    EXPECT_EQ(prefs.getItemUnit(4), "Hz");
    EXPECT_EQ(prefs.getItemDataType(9), -1);

    // The base class counts any "values"; the schema view only text choices.
    EXPECT_EQ(prefs.GlobalPreferences::getNumItemValues(0), 2);
    EXPECT_EQ(prefs.getNumItemValues(0), 0);
    // Value text 2 of Mode is its third choice; the integer entry 0 has no text choices.
    EXPECT_EQ(prefs.getItemValueText(1, 2), "C");
    EXPECT_FALSE(prefs.getItemValueText(0, 0));

    struct Row {
        int index;
        double def, min, max;
        int law;
        double inc, fine, drag;
        int precision;
    };
    // A text choice takes as default the index of "B" and as maximum its last index. Only the
    // double gets law 0 and precision 1. Tuned's keys replace law, increments and drag scale.
    // Entries without "values" have limits of 0, and the missing index 7 gets the same fallbacks
    // as the JSON entry.
    const Row rows[] = {
        {0, 7, 0, 10, 4, 1, 0.1, 1, 0},   // integer
        {1, 1, 0, 2, 4, 1, 1, 1, 0},      // text choice "B" of A, B, C
        {2, 0.5, 0, 2, 0, 1, 0.1, 1, 1},  // double
        {3, 0, 0, 0, 4, 1, 0.1, 1, 0},    // JSON value
        {4, 3, 0, 0, 6, 2, 0.5, 3, 0},    // integer with presentation keys
        {7, 0, 0, 0, 4, 1, 0.1, 1, 0},    // no such entry
    };
    for (const Row& row : rows) {
        // Names the row in any failure inside the loop.
        SCOPED_TRACE(row.index);
        EXPECT_EQ(prefs.getItemDefault(row.index), row.def);
        EXPECT_EQ(prefs.getItemMinimum(row.index), row.min);
        EXPECT_EQ(prefs.getItemMaximum(row.index), row.max);
        EXPECT_EQ(prefs.getItemLaw(row.index), row.law);
        EXPECT_EQ(prefs.getItemIncrement(row.index), row.inc);
        EXPECT_EQ(prefs.getItemFineIncrement(row.index), row.fine);
        EXPECT_EQ(prefs.getItemDragScale(row.index), row.drag);
        EXPECT_EQ(prefs.getItemPrecision(row.index), row.precision);
    }
}

TEST_F(VaneGlobalPreferencesTest, SchemaNumbersBeyondAWholeNumberKeepTheDefaults)
{
    VaneGlobalPreferences prefs(kDomain, 50000);
    // Law and precision far outside the int range are ignored, leaving the double's fallbacks of
    // law 0 and precision 1.
    prefs.loadSchema(R"({"Ratio": {"datatype": 1, "value": 0.5, "values": [0, 2], "law": 3e34, "precision": -1e300}})");
    EXPECT_EQ(prefs.getItemLaw(0), 0);
    EXPECT_EQ(prefs.getItemPrecision(0), 1);
}
