/*
 * Tests for ScaleDefinition. The default object already holds a 12-TET scale with its frequencies
 * filled in. toJSON and fromJSON round-trip the mapping and step slots, and absent or out-of-range
 * input is replaced by defaults or brought into range. After fromJSON, the tests call
 * computeFrequencies before reading freqs.
 */
#include "master/model/ScaleDefinition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace rareri;

namespace {

using JsonPtr = std::unique_ptr<cJSON, decltype(&cJSON_Delete)>;

// Wraps cJSON_Parse so the tree is freed automatically; the pointer is null when the text does not
// parse, which the range test asserts against.
JsonPtr parse(const char* text) { return JsonPtr(cJSON_Parse(text), &cJSON_Delete); }

TEST(ScaleDefinition, ResetIsTwelveToneEqualTemperament)
{
    const ScaleDefinition d;
    // Key 69 is tuned to 440 Hz, so key 60 sits nine equal semitones lower: 440 * 2^(-9/12) ≈
    // 261.6256.
    EXPECT_DOUBLE_EQ(d.freqs[60], 261.6255653005986);
    EXPECT_NEAR(d.freqs[69], 440.0, 1e-9);
    EXPECT_NEAR(d.freqs[57], 220.0, 1e-9);
    EXPECT_NEAR(d.freqs[0], 8.17580, 1e-5);
    EXPECT_NEAR(d.freqs[127], 12543.854, 1e-3);
    const char* names[] = {"C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"};
    for (int k = 0; k < 11; ++k) {
        EXPECT_EQ(d.steps[static_cast<size_t>(k)].name, names[k]);
        // Two-character names get colour 0 and one-letter names get 0xffffff.
        EXPECT_EQ(d.steps[static_cast<size_t>(k)].col, std::string(names[k]).size() > 1 ? 0 : 0xffffff);
    }
    EXPECT_EQ(d.steps.size(), 2047u);
    EXPECT_EQ(d.name, "12-TET");
}

TEST(ScaleDefinition, JsonHoldsAllMappingEntriesAndTheSlotsInUse)
{
    const ScaleDefinition d;
    JsonPtr node(d.toJSON(), &cJSON_Delete);
    EXPECT_EQ(cJSON_GetArraySize(cJSON_GetObjectItem(node.get(), "mapping")), 128);
    // Only the eleven slots in use are written, not all 2047.
    EXPECT_EQ(cJSON_GetArraySize(cJSON_GetObjectItem(node.get(), "steps")), 11);

    ScaleDefinition back;
    back.reset();
    // octsize is altered first so the round trip proves fromJSON restores it from the JSON rather
    // than leaving it as it was.
    back.octsize = 5;
    back.fromJSON(node.get());
    back.computeFrequencies();
    for (int k = 0; k < 128; ++k) EXPECT_DOUBLE_EQ(back.freqs[static_cast<size_t>(k)], d.freqs[static_cast<size_t>(k)]);
}

// Slots past the step count keep what they hold (they return when the step
// count grows); trailing empty slots are left out and read back empty.
TEST(ScaleDefinition, SlotsPastTheStepsSurviveARoundTrip)
{
    ScaleDefinition d;
    d.steps[40].ratio = {7.0, 4.0};
    d.steps[40].name = "hidden";
    JsonPtr node(d.toJSON(), &cJSON_Delete);
    // A non-empty slot 40 forces every slot up to it into the array, giving 41 entries even though
    // the empty slots between them are written too.
    EXPECT_EQ(cJSON_GetArraySize(cJSON_GetObjectItem(node.get(), "steps")), 41);
    ScaleDefinition back;
    // Slot 100 lies past the written array, so fromJSON must reset it to empty for the full-size
    // comparison below to pass.
    back.steps[100].name = "stale";
    back.fromJSON(node.get());
    ASSERT_EQ(back.steps.size(), d.steps.size());
    for (size_t i = 0; i < d.steps.size(); ++i) {
        EXPECT_EQ(back.steps[i].ratio.num, d.steps[i].ratio.num) << i;
        EXPECT_EQ(back.steps[i].ratio.den, d.steps[i].ratio.den) << i;
        EXPECT_EQ(back.steps[i].name, d.steps[i].name) << i;
        EXPECT_EQ(back.steps[i].col, d.steps[i].col) << i;
    }
}

TEST(ScaleDefinition, AStateWithEverySlotStillLoads)
{
    ScaleDefinition d;
    d.steps[3].ratio = {5.0, 4.0};
    JsonPtr node(d.toJSON(), &cJSON_Delete);
    cJSON* steps = cJSON_GetObjectItem(node.get(), "steps");
    // Pads the array to kStepSlots with entries identical to an empty slot. A full-length state
    // must load, and writing it back must trim it to 11 again.
    while (cJSON_GetArraySize(steps) < kStepSlots) {
        cJSON* empty = cJSON_CreateObject();
        cJSON_AddNumberToObject(empty, "num", 1);
        cJSON_AddNumberToObject(empty, "den", 1);
        cJSON_AddStringToObject(empty, "name", "");
        cJSON_AddNumberToObject(empty, "col", d.steps.back().col);
        cJSON_AddItemToArray(steps, empty);
    }
    ScaleDefinition back;
    back.fromJSON(node.get());
    back.computeFrequencies();
    d.computeFrequencies();
    EXPECT_EQ(back.steps[3].ratio.num, 5.0);
    for (int k = 0; k < 128; ++k) EXPECT_EQ(back.freqs[static_cast<size_t>(k)], d.freqs[static_cast<size_t>(k)]) << k;
    JsonPtr again(back.toJSON(), &cJSON_Delete);
    EXPECT_EQ(cJSON_GetArraySize(cJSON_GetObjectItem(again.get(), "steps")), 11);
}

TEST(ScaleDefinition, AbsentKeysTakeTheirDefaults)
{
    ScaleDefinition d;
    // With mapsize and mapping absent from the JSON, mapsize follows octsize (7) and the mapping
    // becomes the identity 0..6, overwriting these preset values.
    d.mapping.assign(128, -1);
    d.mapping[0] = 0;
    auto node = parse(R"({"octsize": 7, "steps": [{"num": 9, "den": 8}, {"num": 5, "den": 4}, {"num": 4, "den": 3}]})");
    d.fromJSON(node.get());
    EXPECT_EQ(d.mapsize, 7);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(d.mapping[static_cast<size_t>(i)], i);
    EXPECT_EQ(d.steps[2].ratio.num, 4);
    // Slots past the three given read as ratio 1 with an empty name and colour 0xffffff.
    EXPECT_EQ(d.steps[3].ratio.num, 1);
    EXPECT_EQ(d.steps[3].name, "");
    EXPECT_EQ(d.steps[3].col, 0xffffff);
}

TEST(ScaleDefinition, UnmappedKeysTakeTheNearestMappedKeyBelowOrAbove)
{
    ScaleDefinition d;
    d.tonickey = 0;
    d.refkey = 10;
    d.mapsize = 128;
    d.octsize = 128;
    // Keys 0–9 and key 20 are unmapped. Keys 0–9 have no mapped key below, so they take key 10
    // above. Key 20 takes key 19 below.
    for (int i = 0; i < 128; ++i) d.mapping[static_cast<size_t>(i)] = i < 10 ? -1 : (i == 20 ? -1 : 0);
    d.computeFrequencies();
    for (int k = 0; k < 10; ++k) EXPECT_EQ(d.freqs[static_cast<size_t>(k)], d.freqs[10]);
    EXPECT_EQ(d.freqs[20], d.freqs[19]);
}

TEST(ScaleDefinition, KeyBelowTheTonicFallsInThePreviousCycle)
{
    ScaleDefinition d;
    // Key 59 is one key under the tonic, so it uses the last of the twelve steps (index 10)
    // divided by the period of 2.
    EXPECT_NEAR(d.freqs[59], d.tonicFreq * d.steps[10].ratio.value() / 2, 1e-9);
    d.mapsize = 7;
    d.computeFrequencies();
    // With mapsize 7 the mapping repeats every seven keys, so key 67 starts the next cycle, one
    // period (2×) above key 60.
    EXPECT_NEAR(d.freqs[67], d.freqs[60] * 2, 1e-9);
}

TEST(ScaleDefinition, OutOfRangeValuesAreBroughtIntoRange)
{
    struct Case {
        const char* json;
    };
    const Case cases[] = {
        {R"({"mapsize": 0})"},
        {R"({"mapsize": 500, "octsize": 99999})"},
        {R"({"mapping": [-7, 5000], "octscale": 0})"},
        {R"({"octsize": -3, "tonickey": 1e300, "refkey": -1e300, "reffreq": -1, "octscalediv": -2})"},
        {R"({"mapping": [-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1], "steps": [{"num": 0, "den": -1}]})"},
        {R"({"mapping": ["x", {}, null], "steps": [7, "a"], "name": 3})"},
    };
    // Each malformed input must still leave every field in its range, at least one mapped entry,
    // and every frequency finite and positive.
    for (const Case& c : cases) {
        ScaleDefinition d;
        auto node = parse(c.json);
        ASSERT_TRUE(node) << c.json;
        d.fromJSON(node.get());
        d.computeFrequencies();
        EXPECT_GE(d.octsize, 1) << c.json;
        EXPECT_LE(d.octsize, 2048) << c.json;
        EXPECT_GE(d.mapsize, 1) << c.json;
        EXPECT_LE(d.mapsize, 128) << c.json;
        EXPECT_GE(d.tonickey, 0);
        EXPECT_LE(d.refkey, 127);
        bool anyMapped = false;
        for (int i = 0; i < d.mapsize; ++i) {
            const int e = d.mapping[static_cast<size_t>(i)];
            EXPECT_GE(e, -1) << c.json;
            EXPECT_LT(e, d.octsize) << c.json;
            anyMapped |= e != -1;
        }
        EXPECT_TRUE(anyMapped) << c.json;
        for (double f : d.freqs) EXPECT_TRUE(std::isfinite(f) && f > 0) << c.json;
    }
}

TEST(ScaleDefinition, RepairedValues)
{
    ScaleDefinition d;
    // The expected repairs are: octscale 0 gives period 2/1, reffreq 0 gives middle C's 12-TET
    // value, negative num gives 1, and mapping entry 999 becomes -1 while 3 is kept.
    auto node = parse(R"({"octscale": 0, "reffreq": 0, "steps": [{"num": -3}], "mapping": [3, 999]})");
    d.fromJSON(node.get());
    EXPECT_EQ(d.period.num, 2);
    EXPECT_EQ(d.period.den, 1);
    EXPECT_EQ(d.reffreq, 261.6255653005986);
    EXPECT_EQ(d.steps[0].ratio.num, 1);
    EXPECT_EQ(d.mapping[0], 3);
    EXPECT_EQ(d.mapping[1], -1);
}

}  // namespace
