/*
 * Tests for Scale: its stored JSON form, loading from disk and tuning-file import, step and period
 * editing, keyboard mapping, and the order of table rows. Each ScaleTest gets a fresh FakeEngine
 * and a Scale built from it by makeScale, so no state carries between tests. The engine's
 * changedCount shows when an edit notified it. JSON trees are held in JsonPtr so cJSON_Delete
 * frees them when the test leaves scope. Tests that need files write them under testing::TempDir()
 * and remove them at the end.
 */
#include "tests/master/model/FakeEngine.h"

#include "Libraries/PlugBase/JsonText.h"
#include "master/model/Scale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <memory>
#include <numeric>
#include <string>

using namespace rareri;

namespace {

using JsonPtr = std::unique_ptr<cJSON, decltype(&cJSON_Delete)>;

// cJSON_Parse returns null for text it cannot parse, so the returned pointer can be empty; the
// tests pass the result straight to fromJSON.
JsonPtr parse(const std::string& text) { return JsonPtr(cJSON_Parse(text.c_str()), &cJSON_Delete); }

class ScaleTest : public testing::Test {
protected:
    // Steps given as ratios; the period stays 2/1.
    void setSteps(std::initializer_list<Ratio> ratios)
    {
        // Ratios fill steps[0] upward; the count k then also sizes the scale. For example, three
        // ratios give octsize 4 and mapsize 4, because the slot after the last ratio is the
        // period.
        int k = 0;
        for (const Ratio& r : ratios) scale.definition.steps[static_cast<size_t>(k++)].ratio = r;
        scale.definition.octsize = k + 1;
        scale.definition.mapsize = k + 1;
    }

    // Copies the first n mapping entries; n must not exceed the mapping's length.
    std::vector<int> mappingPrefix(int n) const
    {
        return {scale.definition.mapping.begin(), scale.definition.mapping.begin() + n};
    }

    FakeEngine engine;
    // The engine is declared first, and members are built in declaration order, so makeScale
    // receives an engine that is already constructed. Swapping the two declarations would pass it
    // an unbuilt one.
    Scale scale = makeScale(engine);
};

// ---- Stored form ----

TEST_F(ScaleTest, NewScaleWritesTheDocumentedKeys)
{
    // A new, untouched scale shows the defaults written for every field.
    JsonPtr node(scale.toJSON(), &cJSON_Delete);
    EXPECT_TRUE(cJSON_IsTrue(cJSON_GetObjectItem(node.get(), "tonicLinked")));
    EXPECT_EQ(cJSON_GetObjectItem(node.get(), "autoMappingTag")->valueint, 1);
    EXPECT_EQ(cJSON_GetObjectItem(node.get(), "autoMappingNumOctaves")->valueint, 0);
    EXPECT_EQ(cJSON_GetObjectItem(node.get(), "versionNumber")->valueint, 109);
    EXPECT_EQ(cJSON_GetObjectItem(node.get(), "scaleCreator")->valueint, 0);
    // One character per harmonic, 2048 of them, all off.
    EXPECT_EQ(std::string(cJSON_GetObjectItem(node.get(), "displayHarmonics")->valuestring), std::string(2048, '0'));
    const cJSON* chords = cJSON_GetObjectItem(node.get(), "chordMem");
    ASSERT_EQ(cJSON_GetArraySize(chords), 3);
    // chordMem holds three memories; the third has 8 chord slots.
    EXPECT_EQ(cJSON_GetArraySize(cJSON_GetArrayItem(chords, 2)), 8);
    EXPECT_TRUE(cJSON_IsObject(cJSON_GetObjectItem(node.get(), "scaleCreatorParams")));
    EXPECT_TRUE(cJSON_GetObjectItem(node.get(), "macros"));
    // These keys are left out of the stored form while they hold their defaults.
    for (const char* absent : {"sort", "sortUp", "displayOrder", "scaleCache", "overlapX", "overlapY", "generators"})
        EXPECT_FALSE(cJSON_GetObjectItem(node.get(), absent)) << absent;
    EXPECT_EQ(scale.definition.name, "New scale");
}

TEST_F(ScaleTest, AutoMappingTagsReadAndWrite)
{
    struct Case {
        int stored, tag, written;
    };
    // Stored numbers and tags do not map one to one. Stored 7 reads as tag 620 and writes back as
    // 7. Stored 5, 9, 0 and 13 all read as tag -1 and are written as -614, so those four are not
    // written back as they were read.
    for (const Case c :
         {Case{5, -1, -614}, Case{9, -1, -614}, Case{0, -1, -614}, Case{13, -1, -614}, Case{7, 620, 7}}) {
        auto node = parse("{\"autoMappingTag\": " + std::to_string(c.stored) + "}");
        scale.fromJSON(node.get());
        EXPECT_EQ(scale.autoMappingTag, c.tag) << c.stored;
        JsonPtr out(scale.toJSON(), &cJSON_Delete);
        EXPECT_EQ(cJSON_GetObjectItem(out.get(), "autoMappingTag")->valueint, c.written);
    }
}

TEST_F(ScaleTest, ReadingKeysAndOmissions)
{
    auto node = parse(R"({"scaleDef": {"octsize": 5}, "sort": 0, "overlapX": 8, "overlapY": 3,
                          "displayHarmonics": "101", "generators": [{"num": 3, "den": 2, "stepSpans": [1, 2]}]})");
    scale.fromJSON(node.get());
    // The key is missing here, and a missing tonicLinked reads as false even though a new scale
    // writes it as true.
    EXPECT_FALSE(scale.tonicLinked);
    EXPECT_EQ(scale.sort, 1);  // custom order without "displayOrder"
    EXPECT_EQ(scale.definition.octsize, 5);
    // Character i of displayHarmonics sets bit i, so "101" turns on bits 0 and 2.
    EXPECT_TRUE(scale.displayHarmonics.test(0));
    EXPECT_FALSE(scale.displayHarmonics.test(1));
    EXPECT_TRUE(scale.displayHarmonics.test(2));
    ASSERT_EQ(scale.generators.size(), 1u);
    EXPECT_EQ(scale.generators[0].stepSpans.size(), 2u);
    // A generator stored without maxPrime reads it as 1.
    EXPECT_EQ(scale.generators[0].maxPrime, 1);

    // Writing the scale and reading it back keeps both overlap values and the harmonic bits.
    JsonPtr out(scale.toJSON(), &cJSON_Delete);
    Scale back = makeScale(engine);
    back.fromJSON(out.get());
    EXPECT_EQ(back.overlapX, 8);
    EXPECT_EQ(back.overlapY, 3);
    EXPECT_EQ(back.displayHarmonics, scale.displayHarmonics);

    // After these settings only overlapX is written; the expectations show that overlapY 8 is
    // omitted from the stored form.
    scale.overlapX = 2;
    scale.overlapY = 8;
    JsonPtr again(scale.toJSON(), &cJSON_Delete);
    EXPECT_TRUE(cJSON_GetObjectItem(again.get(), "overlapX"));
    EXPECT_FALSE(cJSON_GetObjectItem(again.get(), "overlapY"));
}

TEST_F(ScaleTest, BareDefinitionAndCustomOrder)
{
    std::string order = "[0, 3, 1, 2, 4";
    // Builds the full 2050-entry order 0, 3, 1, 2, 4, 5, ..., 2049, which is a permutation, so the
    // custom sort 0 is kept.
    for (int i = 5; i < 2050; ++i) order += ", " + std::to_string(i);
    // The definition keys sit at the top level with no "scaleDef" wrapper and are still read as
    // the definition.
    auto node = parse(R"({"octsize": 4, "sort": 0, "displayOrder": )" + order + "]}");
    scale.fromJSON(node.get());
    EXPECT_EQ(scale.definition.octsize, 4);
    EXPECT_EQ(scale.sort, 0);
    EXPECT_EQ(std::vector<int>(scale.displayOrder.begin(), scale.displayOrder.begin() + 5),
              (std::vector<int>{0, 3, 1, 2, 4}));

    // A short order that names row 9999 is not used, and the sort falls back to 1.
    auto bad = parse(R"({"octsize": 4, "sort": 0, "displayOrder": [0, 3, 9999]})");
    scale.fromJSON(bad.get());
    EXPECT_EQ(scale.sort, 1);
}

// Chord notes are MIDI data bytes: a stored note outside 0..127 is dropped,
// the chord's other notes are kept.
TEST_F(ScaleTest, ChordNotesOutsideMidiAreDropped)
{
    // The nesting is memory, then chord, then notes. 200 is dropped from the first chord. -1 and
    // 128 are dropped from the second chord of the second memory.
    auto node = parse(R"({"octsize": 4, "chordMem": [[[60, 200, 64]], [[], [-1, 0, 127, 128]]]})");
    ASSERT_TRUE(scale.fromJSON(node.get()));
    EXPECT_EQ(scale.chordMem[0][0], (std::vector<uint8_t>{60, 64}));
    EXPECT_EQ(scale.chordMem[1][1], (std::vector<uint8_t>{0, 127}));
}

// A chord memory of a million notes keeps as many as the grid can record
// (every MIDI note once), and the read says so.
TEST_F(ScaleTest, ChordMemoryOfAMillionNotesIsCut)
{
    std::string chord;
    // The notes cycle 0..127 over and over. Only the first kMaxChordNotes are kept, in stored
    // order, which is why entry i equals i.
    for (int i = 0; i < 1000000; ++i) chord += (i ? "," : "") + std::to_string(i % 128);
    auto node = parse(("{\"octsize\": 4, \"chordMem\": [[[" + chord + "], [60]]]}").c_str());
    std::string repaired;
    // The third argument collects a report of what the read repaired, even though the read
    // succeeds.
    ASSERT_TRUE(scale.fromJSON(node.get(), nullptr, &repaired));
    ASSERT_EQ(scale.chordMem[0][0].size(), kMaxChordNotes);
    for (size_t i = 0; i < kMaxChordNotes; ++i) EXPECT_EQ(scale.chordMem[0][0][i], i);
    // The chord after the cut one is read normally.
    EXPECT_EQ(scale.chordMem[0][1], (std::vector<uint8_t>{60}));
    EXPECT_NE(repaired.find("more than 128 notes"), std::string::npos) << repaired;
}

// A tuning no edit could have made is refused and the scale kept; extreme
// values in range still give finite frequencies.
TEST_F(ScaleTest, DamagedTuningsAreRefusedAndExtremeOnesStayFinite)
{
    // Each case uses a fresh Scale, so one refusal cannot affect the next. The cases cover a map
    // size of 0 or 500, mapping entries out of range or null, a zero octscale, a reference
    // frequency stored as a string, a negative tonic key, a negative denominator, a damaged
    // mapsize inside scaleCache (so the cache is checked too), and ratio parts at the far ends of
    // double range.
    for (const char* json :
         {R"({"mapsize": 0})", R"({"mapsize": 500})", R"({"mapping": [-7, 5000]})", R"({"octscale": 0})",
          R"({"mapping": [0, null]})", R"({"reffreq": "440"})", R"({"tonickey": -1})", R"({"steps": [{"den": -2}]})",
          R"({"scaleDef": {"octsize": 12}, "scaleCache": {"mapsize": -4}})",
          R"({"steps": [{"num": 1e-300, "den": 1e300}], "octscale": 1e300, "octscalediv": 1e-300})"}) {
        auto node = parse(json);
        Scale s = makeScale(engine);
        s.definition.name = "Kept";
        std::string error;
        EXPECT_FALSE(s.fromJSON(node.get(), &error)) << json;
        EXPECT_FALSE(error.empty()) << json;
        EXPECT_EQ(s.definition.name, "Kept") << json;
    }
    // These are accepted. Tonic and reference keys sit at opposite ends of the keyboard, or a step
    // part is 1e300, yet every frequency must still be finite and positive and at least one key
    // must stay mapped.
    for (const char* json :
         {R"({"octscale": 1e300, "mapsize": 1, "mapping": [0], "tonickey": 0, "refkey": 127})",
          R"({"octscale": 1, "octscalediv": 1e300, "mapsize": 1, "mapping": [0], "tonickey": 127, "refkey": 0})",
          R"({"steps": [{"num": 1e300}], "octsize": 2, "mapsize": 1, "mapping": [1]})"}) {
        auto node = parse(json);
        Scale s = makeScale(engine);
        ASSERT_TRUE(s.fromJSON(node.get())) << json;
        for (double f : s.definition.freqs) EXPECT_TRUE(std::isfinite(f) && f > 0) << json;
        EXPECT_FALSE(s.mappedKeys.empty()) << json;
    }
}

TEST_F(ScaleTest, ModeAndPitchSortFromFarStepsStayNumbers)
{
    // Steps far beyond 2^20 (a wide imported scale): a rotation or a new
    // tonic multiplies them past double range.
    auto node = parse(R"({"octsize": 3, "steps": [{"num": 1e-300}, {"num": 1e300}], "mapsize": 1, "mapping": [2]})");
    scale.fromJSON(node.get());
    // The copy is taken before the rotation, so the sort runs on the steps as they were read.
    Scale sorted(scale);
    scale.setModeFromStep(2);
    sorted.sortStepsByPitch();
    for (const Scale* s : {&scale, &sorted}) {
        for (int k = 0; k < 2; ++k)
            EXPECT_FALSE(std::isnan(s->definition.steps[static_cast<size_t>(k)].ratio.value())) << k;
        EXPECT_FALSE(std::isnan(s->definition.period.value()));
        for (double f : s->definition.freqs) EXPECT_FALSE(std::isnan(f));
    }
}

// A scale file of more values than one the product writes can hold is
// refused before it is parsed, named in the message; the scale stays.
TEST_F(ScaleTest, LoadRefusesAFileOfTooManyValues)
{
    // Each ",0" adds two bytes and one value, so the file reaches only about two thirds of
    // kMaxScaleFileBytes while holding about a third that many values. The refusal therefore comes
    // from the value count, which is what the message checked below names.
    const std::string path = testing::TempDir() + "many-values.VaveviDudir";
    {
        std::ofstream out(path);
        out << R"({"scaleDef": {"name": "Many"}, "padding": [0)";
        for (size_t k = 0; k < kMaxScaleFileBytes / 3; ++k) out << ",0";
        out << "]}";
    }
    ModelError error;
    EXPECT_FALSE(scale.load(path, &error));
    // A content refusal carries this title; a missing file gets a different, file-access title, as
    // the next test shows.
    EXPECT_EQ(error.title, "Orvix Rareri");
    EXPECT_NE(error.message.find("Couldn't load the scale " + path), std::string::npos) << error.message;
    EXPECT_NE(error.message.find("values, more than the"), std::string::npos) << error.message;
    // The refused load left the default scale in place.
    EXPECT_EQ(scale.definition.name, "New scale");
    std::remove(path.c_str());
}

TEST_F(ScaleTest, LoadRefusesBadFilesAndKeepsTheScale)
{
    const std::string dir = testing::TempDir();
    const std::string good = dir + "good.VaveviDudir";
    const std::string broken = dir + "broken.VaveviDudir";
    {
        std::ofstream(good) << R"({"scaleDef": {"name": "Loaded", "octsize": 7}})";
        // Unterminated JSON: the text has no closing braces.
        std::ofstream(broken) << R"({"scaleDef": {"name": "Broken")";
    }
    ModelError brokenError, missingError;
    EXPECT_FALSE(scale.load(broken, &brokenError));
    EXPECT_FALSE(scale.load(dir + "missing.VaveviDudir", &missingError));
    EXPECT_EQ(brokenError.title, "Orvix Rareri");
    EXPECT_EQ(missingError.title, "KyrrAudio : File Access Error");
    EXPECT_EQ(scale.definition.name, "New scale");
    // Neither failed load recorded its path as fileName.
    EXPECT_EQ(scale.fileName, "default");

    // No error pointer is needed for a load.
    EXPECT_TRUE(scale.load(good));
    EXPECT_EQ(scale.definition.name, "Loaded");
    EXPECT_EQ(scale.definition.octsize, 7);
    EXPECT_EQ(scale.fileName, good);

    // Refused as a whole: an unusable macro list leaves the scale as it was.
    auto badMacros = parse(R"({"scaleDef": {"name": "Half"}, "macros": {"macros": [{"type": 99}]}})");
    std::string why;
    EXPECT_FALSE(scale.fromJSON(badMacros.get(), &why));
    EXPECT_FALSE(why.empty());
    // A top-level array is not a scale object and is refused.
    auto notAnObject = parse("[1, 2]");
    EXPECT_FALSE(scale.fromJSON(notAnObject.get()));
    EXPECT_EQ(scale.definition.name, "Loaded");

    // A path of no format the loader reads is refused with a message.
    const std::string text = dir + "good.txt";
    std::ofstream(text) << R"({"scaleDef": {"name": "Other"}})";
    ModelError textError;
    EXPECT_FALSE(scale.load(text, &textError));
    EXPECT_EQ(textError.title, "Orvix Rareri");
    // The refusal message names the rejected path.
    EXPECT_NE(textError.message.find(text), std::string::npos);
    EXPECT_EQ(scale.definition.name, "Loaded");
    std::remove(text.c_str());

    // Loading this name succeeds and records it as fileName, but the definition, including its
    // name, stays as it was.
    EXPECT_TRUE(scale.load("defaultCreator"));
    EXPECT_EQ(scale.fileName, "defaultCreator");
    EXPECT_EQ(scale.definition.name, "Loaded");
    std::remove(good.c_str());
    std::remove(broken.c_str());
}

TEST_F(ScaleTest, StoredFormRoundTrips)
{
    // The changes below cover steps, period, names, colours, keys, sort, harmonics, chords,
    // creator, auto mapping and generators, so that each part of the stored form is exercised.
    setSteps({{9, 8}, {5, 4}, {4, 3}, {3, 2}});
    scale.definition.period = {3, 1};
    scale.definition.steps[1].name = "third";
    scale.definition.steps[1].col = 0x102030;
    scale.definition.tonickey = 48;
    scale.definition.reffreq = 110.5;
    scale.tonicLinked = false;
    scale.setSort(0, true);
    scale.setHarmonicShown(3, true);
    scale.chordMem[1][2] = {60, 64, 67};
    scale.creatorMode = {2, 1};
    scale.autoMappingTag = 620;
    scale.autoMappingNumOctaves = 2;
    scale.generators.resize(1);
    scale.generators[0].ratio = {3, 2};
    // Recomputes the scale after the direct field edits so that the first stored form and the
    // compared freqs reflect them.
    scale.recompute(true, false);
    JsonPtr first(scale.toJSON(), &cJSON_Delete);
    Scale back = makeScale(engine);
    ASSERT_TRUE(back.fromJSON(first.get()));
    JsonPtr second(back.toJSON(), &cJSON_Delete);
    // Every top-level key of the first form must print the same in the second; the size check
    // below catches keys that exist only in the second.
    for (const cJSON* item = first->child; item; item = item->next) {
        const cJSON* other = cJSON_GetObjectItem(second.get(), item->string);
        EXPECT_TRUE(other && printJSON(other, false) == printJSON(item, false)) << item->string;
    }
    EXPECT_EQ(cJSON_GetArraySize(second.get()), cJSON_GetArraySize(first.get()));
    EXPECT_EQ(back.definition.freqs, scale.definition.freqs);
}

TEST_F(ScaleTest, LoadImportsTuningFiles)
{
    const std::string dir = testing::TempDir();
    const std::string scl = dir + "just.scl";
    const std::string bad = dir + "bad.scl";
    // The Scala layout is a "!" comment line, a description, the step count, then one ratio per
    // line, with the last ratio being the period.
    std::ofstream(scl) << "! just.scl\nJust major\n 3\n 5/4\n 3/2\n 2/1\n";
    // Declares 3 ratios but lists 1, so the import fails and the 12-step default stays.
    std::ofstream(bad) << "! bad.scl\nBroken\n 3\n 5/4\n";

    EXPECT_FALSE(scale.load(bad));
    EXPECT_EQ(scale.definition.octsize, 12);
    EXPECT_EQ(scale.fileName, "default");

    const int notified = engine.changedCount;
    ASSERT_TRUE(scale.load(scl));
    EXPECT_EQ(scale.definition.octsize, 3);
    EXPECT_EQ(scale.definition.steps[0].ratio.num, 5);
    EXPECT_EQ(scale.fileName, scl);
    // An import unlinks the tonic, turns auto mapping off, and counts as unmodified.
    EXPECT_FALSE(scale.tonicLinked);
    EXPECT_EQ(scale.autoMappingTag, kNoAutoMapping);
    EXPECT_FALSE(scale.stepsModified);
    EXPECT_GT(engine.changedCount, notified);
    // The imported definition also becomes the saved one, so a later revert returns to the import,
    // not to the default.
    EXPECT_EQ(scale.savedDefinition.octsize, 3);
    std::remove(scl.c_str());
    std::remove(bad.c_str());
}

TEST_F(ScaleTest, CopyIsIndependent)
{
    scale.definition.steps[0].ratio = {16, 15};
    scale.stepsModified = true;
    // The copy keeps the steps but not the modified flag.
    Scale copy(scale);
    EXPECT_EQ(copy.definition.steps[0].ratio.num, 16);
    EXPECT_FALSE(copy.stepsModified);
    // Editing the copy must not reach the original.
    copy.definition.steps[0].ratio = {9, 8};
    EXPECT_EQ(scale.definition.steps[0].ratio.num, 16);
}

// ---- Steps and period ----

TEST_F(ScaleTest, InsertStepMidTakesTheExactMean)
{
    setSteps({{3, 2}});
    // The new step sits halfway between 3/2 and the period 2/1: (3/2 + 2)/2 = 7/4, kept as an
    // exact ratio.
    scale.insertStepMid(0, false, false);
    EXPECT_EQ(scale.definition.steps[1].ratio.num, 7);
    EXPECT_EQ(scale.definition.steps[1].ratio.den, 4);
}

TEST_F(ScaleTest, InsertStepMidByMeasure)
{
    scale.definition.octsize = 1;
    // With only the period 2/1 present, the geometric mean of 1/1 and 2/1 is sqrt(2).
    scale.insertStepMid(0, true, true);
    EXPECT_NEAR(scale.definition.steps[0].ratio.value(), std::sqrt(2.0), 1e-12);

    // A measure whose period is 1/1 has no units: the geometric mean.
    engine.measure = LIMConvert("none", 1, 1, 1);
    Scale flat = makeScale(engine);
    flat.insertStepMid(10, false, true);
    // steps[10] of the default scale is 2^(11/12) and the next slot is the period 2, so the
    // inserted step is sqrt(2 * 2^(11/12)).
    EXPECT_NEAR(flat.definition.steps[11].ratio.value(), std::sqrt(2 * std::exp2(11.0 / 12)), 1e-12);

    Scale tet = makeScale(engine);
    tet.insertStepMid(0, true, false);
    // This is the arithmetic mean of 1/1 and the default first step, stored in num.
    EXPECT_NEAR(tet.definition.steps[0].ratio.num, (1 + 1.0594630943592953) / 2, 1e-15);
}

TEST_F(ScaleTest, InsertStepAtFullSizeIsRefused)
{
    // A 2048-step scale fills all 2047 step slots plus the period, so both inserts must leave the
    // steps unchanged.
    scale.setNumSteps(2048);
    const ScaleStep last = scale.definition.steps[2046];
    scale.insertStep(0, 3, 2);
    scale.insertStepMid(5, true, false);
    EXPECT_EQ(scale.definition.steps.size(), 2047u);
    EXPECT_EQ(scale.definition.steps[2046].ratio.num, last.ratio.num);
    EXPECT_NE(scale.definition.steps[0].ratio.num, 3);
}

TEST_F(ScaleTest, ReduceToPeriod)
{
    struct Case {
        Ratio in, want;
    };
    // Values are multiplied or divided by the period until they fall in (1, period]. For example,
    // 9/2 divided by 2 twice gives 9/8, 1/3 times 4 gives 4/3, and 4/1 stops at 2/1, not 1/1.
    // Zero, negative and infinite ratios are left alone.
    for (const Case c :
         {Case{{9, 2}, {9, 8}}, Case{{2, 1}, {2, 1}}, Case{{4, 1}, {2, 1}}, Case{{1, 3}, {4, 3}},
          Case{{1.2, 1}, {1.2, 1}}, Case{{0, 1}, {0, 1}}, Case{{-3, 1}, {-3, 1}}, Case{{INFINITY, 1}, {INFINITY, 1}}}) {
        Ratio r = c.in;
        scale.reduceToPeriod(r);
        EXPECT_EQ(r.num, c.want.num) << c.in.num << "/" << c.in.den;
        EXPECT_EQ(r.den, c.want.den) << c.in.num << "/" << c.in.den;
    }
    // Parts that overflow while the value is brought up or down still end.
    for (Ratio far : {Ratio{std::pow(2.0, 645), std::pow(3.0, 645)}, Ratio{std::pow(3.0, 645), std::pow(2.0, 645)},
                      Ratio{1e300, 1e-8}}) {
        scale.reduceToPeriod(far);
        EXPECT_GE(far.value(), 1.0);
        EXPECT_LE(far.value(), 2.0);
    }
    // Far below a period just above 1/1 the walk up is cut short.
    scale.definition.period = {1000000001, 1000000000};
    Ratio tiny{1, 1e300};
    scale.reduceToPeriod(tiny);
    EXPECT_GE(tiny.value(), 1.0);
    EXPECT_LE(tiny.value(), 1.000000001 + 1e-12);
    // Whole parts beyond 2^53 (a long generator chain) are no exact ratio:
    // they do not crawl down one period at a time either.
    for (Ratio big : {Ratio{1048576, 1}, Ratio{1048575, 1}, Ratio{1e300, 1}, Ratio{1e19, 1},
                      Ratio{std::pow(3.0, 89), std::pow(2.0, 89)}}) {
        scale.reduceToPeriod(big);
        EXPECT_GE(big.value(), 1.0) << big.num << "/" << big.den;
        EXPECT_LE(big.value(), 1.000000001 + kRatioEqualTolerance) << big.num << "/" << big.den;
    }
    // With a period below 1/1 the target range becomes [1/2, 1].
    scale.definition.period = {1, 2};
    Ratio r{3, 1};
    scale.reduceToPeriod(r);
    EXPECT_GE(r.value(), 0.5);
    EXPECT_LE(r.value(), 1.0);
}

TEST_F(ScaleTest, SetRatioClampsAndSkipsUnchangedValues)
{
    Ratio& target = scale.definition.steps[0].ratio;
    // The part is clamped to 1048576, and the clamped value marks the steps modified.
    scale.setRatio(target, true, 3000000, 1);
    EXPECT_EQ(target.num, 1048576);
    EXPECT_EQ(target.den, 1);
    EXPECT_TRUE(scale.stepsModified);
    const int notified = engine.changedCount;
    // Setting the value already stored sends no change notice to the engine.
    scale.setRatio(target, true, 1048576, 1);
    EXPECT_EQ(engine.changedCount, notified);
}

TEST_F(ScaleTest, StepIndexesBeyondTheSlots)
{
    double num = 5, den = 7;
    // An index beyond the scale's steps gives 1/1.
    scale.stepAdjustment(2047, num, den);
    EXPECT_EQ(num, 1);
    EXPECT_EQ(den, 1);
    scale.definition.period = {3, 1};
    scale.stepAdjustment(11, num, den);
    EXPECT_EQ(num, 3);
    EXPECT_EQ(den, 2);
    // A slider read beyond the slots gives 0.5.
    EXPECT_EQ(scale.stepSliderValue(3000), 0.5);
    EXPECT_TRUE(scale.isStepIntegerRatio(2047));
    // Index 11 then sets the period to 5/2.
    scale.setStepRatio(2047, 1, 3, 2);  // not a step of a 12-step scale
    scale.setStepRatio(11, 0, 5, 2);
    EXPECT_EQ(scale.definition.period.num, 5);
    // Step 12 plays at the period, 2.5 times the tonic; step 13 is past it and gives the tonic
    // frequency.
    EXPECT_DOUBLE_EQ(scale.stepFrequency(12), scale.definition.tonicFreq * 2.5);
    EXPECT_DOUBLE_EQ(scale.stepFrequency(13), scale.definition.tonicFreq);
}

TEST_F(ScaleTest, PeriodSlider)
{
    // Slider 0.5 gives a period of 1/1, and slider 1.0 gives the 1048576 clamp.
    scale.setPeriodFromSlider(false, false, 0.5f);
    EXPECT_EQ(scale.definition.period.value(), 1.0);
    // From a period of 1/1 there is nothing to rescale by.
    const Ratio before = scale.definition.steps[3].ratio;
    scale.setPeriodFromSlider(false, true, 0.6f);
    EXPECT_EQ(scale.definition.steps[3].ratio.num, before.num);
    scale.setPeriodFromSlider(false, false, 1.0f);
    EXPECT_EQ(scale.definition.period.num, 1048576);

    Scale tet = makeScale(engine);
    // With rescaling on, equal steps follow the new period: step 10 becomes 3^(11/12).
    tet.setPeriodFromSlider(false, true, static_cast<float>(ratioToSliderValue({3, 1})));
    EXPECT_NEAR(tet.definition.steps[10].ratio.value(), std::pow(3.0, 11.0 / 12), 1e-4);
}

// A cell value sets one step as value/1; the last step is the period, which
// leaves the other steps where they are.
TEST_F(ScaleTest, StepSlider)
{
    setSteps({{9, 8}, {5, 4}, {4, 3}});
    scale.definition.period = {2, 1};
    scale.setStepFromSlider(1, false, static_cast<float>(ratioToSliderValue({3, 2})));
    // The slider value passes through a float, so 3/2 comes back as about 1.5/1.
    EXPECT_NEAR(scale.definition.steps[1].ratio.num, 1.5, 1e-5);
    EXPECT_EQ(scale.definition.steps[1].ratio.den, 1.0);
    scale.setStepFromSlider(3, false, static_cast<float>(ratioToSliderValue({3, 1})));
    EXPECT_NEAR(scale.definition.period.value(), 3.0, 1e-5);  // a float cell value
    EXPECT_EQ(scale.definition.steps[2].ratio.num, 4);
    // With update the note frequencies follow: the tonic key's next key is step 1.
    scale.setStepFromSlider(0, true, static_cast<float>(ratioToSliderValue({7, 4})));
    const int tonic = scale.definition.tonickey;
    EXPECT_NEAR(scale.definition.freqs[size_t(tonic + 1)] / scale.definition.freqs[size_t(tonic)], 1.75, 1e-5);
    // Nothing changes for indexes outside the slots or a value that is no number.
    const ScaleDefinition before = scale.definition;
    // 2047 is a valid slot index but not a step of this four-step scale; NaN is no value at all.
    for (const auto& [index, value] : {std::pair{2048, 0.6f}, {-1, 0.6f}, {2047, 0.6f}, {2, NAN}}) {
        scale.setStepFromSlider(index, true, value);
        EXPECT_EQ(scale.definition.steps[2].ratio.num, before.steps[2].ratio.num) << index;
        EXPECT_EQ(scale.definition.period.num, before.period.num) << index;
    }
}

TEST_F(ScaleTest, DeleteStepUnmapsItsKeys)
{
    scale.deleteStep(0);
    // Mapping values count the tonic as 0, so steps[0] is value 1. Deleting it unmaps key 1, and
    // keys 2 and 3 shift down to 1 and 2.
    EXPECT_EQ(mappingPrefix(4), (std::vector<int>{0, -1, 1, 2}));
    scale.deleteStep(11);  // the period
    EXPECT_EQ(scale.definition.steps[10].ratio.num, 1);
}

TEST_F(ScaleTest, SortStepsByPitch)
{
    setSteps({{5, 4}, {9, 8}, {3, 2}});
    // Sorting moves 9/8 ahead of 5/4, and sort becomes 3.
    scale.sortStepsByPitch();
    EXPECT_EQ(scale.definition.steps[0].ratio.num, 9);
    EXPECT_EQ(scale.definition.steps[1].ratio.num, 5);
    EXPECT_EQ(scale.definition.steps[2].ratio.num, 3);
    EXPECT_EQ(scale.sort, 3);

    setSteps({{5, 2}, {3, 2}});
    // 5/2 is above the 2/1 period, so after sorting it becomes the period and 2/1 becomes step 1.
    scale.sortStepsByPitch();
    EXPECT_EQ(scale.definition.period.num, 5);
    EXPECT_EQ(scale.definition.steps[1].ratio.num, 2);
}

TEST_F(ScaleTest, ModeAndHarmonics)
{
    // Rotating an equal scale gives the same ratios back, and step names are cleared.
    scale.setModeFromStep(2);
    for (int k = 0; k < 11; ++k) {
        EXPECT_NEAR(scale.definition.steps[static_cast<size_t>(k)].ratio.value(), std::exp2((k + 1) / 12.0), 1e-12);
        EXPECT_EQ(scale.definition.steps[static_cast<size_t>(k)].name, "");
    }
    const Ratio h = scale.harmonicInPeriod(0, 2);
    EXPECT_EQ(h.num, 3);
    EXPECT_EQ(h.den, 2);
    // 3/2 and 1.5000001 differ by less than the equality tolerance, so they count as duplicates.
    setSteps({{3, 2}, {1.5000001, 1}});
    EXPECT_TRUE(scale.hasDuplicateSteps());
}

TEST_F(ScaleTest, SettersIgnoreOutOfRangeValues)
{
    // Step counts outside 1..2048 are ignored.
    scale.setNumSteps(2049);
    scale.setNumSteps(0);
    EXPECT_EQ(scale.definition.octsize, 12);
    // 0.0001 is raised to 0.001. The later calls with a negative, NaN or infinite value are
    // ignored, which keeps 0.001.
    scale.setRefFreq(false, 0.0001);
    EXPECT_EQ(scale.definition.reffreq, 0.001);
    scale.setRefFreq(false, -5);
    EXPECT_EQ(scale.definition.reffreq, 0.001);
    scale.setRefFreq(false, NAN);
    EXPECT_EQ(scale.definition.reffreq, 0.001);
    scale.setRefFreq(false, INFINITY);
    EXPECT_EQ(scale.definition.reffreq, 0.001);
    // A NaN ratio and a 0/0 ratio are not stored.
    scale.setStepRatio(0, 1, NAN, 1);
    scale.setStepRatio(1, 1, 0, 0);
    EXPECT_EQ(scale.definition.steps[0].ratio.value(), 1.0);
    EXPECT_EQ(scale.definition.steps[1].ratio.value(), 1.0);
    scale.setPeriodFromSlider(true, true, NAN);
    for (double f : scale.definition.freqs) EXPECT_TRUE(std::isfinite(f));
    // A mapping of 127 entries, one short of 128, is refused, so key 5 still plays step 5.
    scale.setMapping(std::vector<int>(127, 0), true);
    EXPECT_EQ(scale.definition.mapping[5], 5);
    for (int key : {-1, 128, -200}) {
        scale.setTonicKey(key, true);
        scale.setRefKey(key, true);
    }
    EXPECT_EQ(scale.definition.tonickey, 60);
    EXPECT_EQ(scale.definition.refkey, 60);
    // Map sizes 0 and 129 are outside 1..128 and are ignored.
    scale.setMapSize(0);
    scale.setMapSize(129);
    EXPECT_EQ(scale.definition.mapsize, 12);
}

TEST_F(ScaleTest, RevertToSaved)
{
    scale.definition.steps[0].ratio = {16, 15};
    scale.setNumSteps(7);
    // revertSteps restores the 12 saved steps and clears the steps flag; revertToSaved also
    // restores the mapping side.
    scale.revertSteps();
    EXPECT_EQ(scale.definition.octsize, 12);
    EXPECT_FALSE(scale.stepsModified);
    scale.setTonicKey(50, true);
    scale.revertToSaved();
    EXPECT_EQ(scale.definition.tonickey, 60);
    EXPECT_FALSE(scale.mappingModified);
}

// ---- Keyboard mapping ----

TEST_F(ScaleTest, AutoMapLayouts)
{
    struct Case {
        int tag, steps, mapsize;
        std::vector<int> want;
    };
    const Case cases[] = {
        {601, 12, 12, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {604, 5, 12, {0, 0, 0, 1, 1, 1, 2, 2, 3, 3, 4, 4}},
        {603, 7, 24, {0, 1, 2, 3, -1, -1, -1, -1, -1, -1, -1, -1, 4, 5, 6, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
        {606, 7, 12, {0, -1, 1, -1, 2, 3, -1, 4, -1, 5, -1, 6}},
    };
    // Each case sets the step count and map size and then lays out one tag. Keys that no step fits
    // get -1, as with tag 603, which spreads 7 steps over 24 keys.
    for (const Case& c : cases) {
        scale.definition.octsize = c.steps;
        scale.definition.mapsize = c.mapsize;
        scale.autoMap(c.tag, true);
        EXPECT_EQ(mappingPrefix(c.mapsize), c.want) << c.tag;
    }
}

// 158 steps on all 128 keys from tonic 60: key 59 is the last step one period
// down, key 60 step 0, key 127 step 67; no jump between keys 59 and 60.
TEST_F(ScaleTest, ContinuousMapOfMoreThan128StepsCountsDownBelowTheTonic)
{
    ScaleDefinition& d = scale.definition;
    d.octsize = 158;
    d.mapsize = 128;
    d.period = {2, 1};
    // steps[s-1] is 2^(s/158), so the 158 steps divide the 2/1 period equally.
    for (int s = 1; s < 158; ++s) d.steps[static_cast<size_t>(s - 1)].ratio = {std::exp2(s / 158.0), 1};
    scale.autoMap(601, true);
    d.computeFrequencies();
    // Mapping index i reads as key 60+i modulo 128. mapping[68] is key 0, sixty keys below the
    // tonic, so it plays step 158-60 = 98 one period down.
    EXPECT_EQ(d.mapping[67], 67);
    EXPECT_EQ(d.mapping[127], 157);
    EXPECT_EQ(d.mapping[68], 98);
    // Every neighbouring pair of keys must be exactly one step, 1/158 of a period, apart.
    for (int k = 1; k < 128; ++k)
        EXPECT_NEAR(std::log2(d.freqs[static_cast<size_t>(k)] / d.freqs[static_cast<size_t>(k - 1)]), 1.0 / 158.0, 1e-9)
            << k;
}

TEST_F(ScaleTest, MapPositionsOfAStep)
{
    scale.definition.octsize = 5;
    scale.definition.mapsize = 12;
    scale.autoMap(604, true);  // 0,0,0,1,1,1,2,2,3,3,4,4
    EXPECT_EQ(scale.mapPositionsOfStep(1), (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(scale.mapPositionsOfStep(5), (std::vector<int>{0, 1, 2}));  // the period plays as step 0
    EXPECT_TRUE(scale.mapPositionsOfStep(6).empty());
    // Step indexes outside 0..octsize give no positions.
    EXPECT_TRUE(scale.mapPositionsOfStep(-1).empty());
}

TEST_F(ScaleTest, RebuildMappingAfterFewerSteps)
{
    scale.definition.octsize = 5;
    // Keys whose old step no longer exists are unmapped.
    scale.rebuildMapping(true);
    EXPECT_EQ(mappingPrefix(12), (std::vector<int>{0, 1, 2, 3, 4, -1, -1, -1, -1, -1, -1, -1}));
    scale.definition.mapping.assign(128, -1);
    scale.rebuildMapping(false);
    // On the all -1 mapping, rebuilding without the flag mapped key 11 to step 0.
    EXPECT_EQ(scale.definition.mapping[11], 0);
}

TEST_F(ScaleTest, ReferenceKeySearchesDiffer)
{
    // Only key 0 plays, and the reference key 1 is unmapped, so the reference key has to be moved.
    auto onlyTonicMapped = [this] {
        scale.tonicLinked = false;
        scale.definition.mapping.assign(128, -1);
        scale.definition.mapping[0] = 0;
        scale.definition.refkey = 1;
        scale.updateMappedKeys();
    };
    onlyTonicMapped();
    scale.rebuildMapping(false);
    // The rebuild moves the reference key to 0.
    EXPECT_EQ(scale.definition.refkey, 0);

    onlyTonicMapped();
    // A cached definition is set before applyAutoMapping, as in the next test.
    scale.scaleCache = std::make_unique<ScaleDefinition>(scale.definition);
    scale.autoMappingTag = 614;
    scale.autoMappingNumOctaves = 1;
    scale.definition.octsize = 1;
    scale.applyAutoMapping(true);
    // The auto-mapping search moves the same reference key to 12 instead of 0.
    EXPECT_EQ(scale.definition.refkey, 12);
}

TEST_F(ScaleTest, AutoMappingMovesTheTonicToTheKeyColour)
{
    scale.scaleCache = std::make_unique<ScaleDefinition>(scale.definition);
    scale.autoMappingTag = 623;
    scale.definition.tonickey = 127;
    scale.applyAutoMapping(true);
    // Tag 623 moves tonic 127 down to 126; tag 620 moves tonic 61 up to 62.
    EXPECT_EQ(scale.definition.tonickey, 126);
    scale.autoMappingTag = 620;
    scale.definition.tonickey = 61;
    scale.applyAutoMapping(true);
    EXPECT_EQ(scale.definition.tonickey, 62);
}

TEST_F(ScaleTest, ResetMappingClearsTheFlag)
{
    scale.setMapSize(7);
    // Changing the map size marks the mapping modified; resetMapping restores 12 and clears the
    // flag.
    EXPECT_TRUE(scale.mappingModified);
    scale.resetMapping();
    EXPECT_FALSE(scale.mappingModified);
    EXPECT_EQ(scale.definition.mapsize, 12);
}

// ---- Table order ----

TEST_F(ScaleTest, PitchOrder)
{
    scale.setSort(3, false);
    std::vector<int> want(13);
    std::iota(want.begin(), want.end(), 0);
    // The 13 rows are the tonic, 11 steps and the period, in rising pitch; the second call
    // reverses them.
    EXPECT_EQ(std::vector<int>(scale.displayOrder.begin(), scale.displayOrder.begin() + 13), want);
    scale.setSort(3, true);
    EXPECT_EQ(scale.displayOrder[0], 12);
    EXPECT_EQ(scale.displayOrder[12], 0);

    setSteps({{9, 8}, {3, 2}, {5, 4}});
    scale.setSort(3, false);
    // Rows count the tonic as 0, so step 3/2 is row 2, and it is listed after 5/4 in row 3.
    EXPECT_EQ(std::vector<int>(scale.displayOrder.begin(), scale.displayOrder.begin() + 5),
              (std::vector<int>{0, 1, 3, 2, 4}));
    scale.definition.steps[1].ratio = {5, 4};
    // Step 1 now equals step 2, so the stored pitch order no longer holds; the sort drops to 0,
    // the custom order.
    EXPECT_FALSE(scale.checkPitchSort());
    EXPECT_EQ(scale.sort, 0);
}

TEST_F(ScaleTest, MappingOrder)
{
    scale.definition.mapping.assign(128, -1);
    for (int s : {0, 4, 7}) scale.definition.mapping[static_cast<size_t>(s)] = s;
    scale.setSort(2, false);
    // Rows played by keys 0, 4 and 7 come first, then the rest in ascending order.
    EXPECT_EQ(std::vector<int>(scale.displayOrder.begin(), scale.displayOrder.begin() + 13),
              (std::vector<int>{0, 4, 7, 1, 2, 3, 5, 6, 8, 9, 10, 11, 12}));
    EXPECT_EQ(scale.tableRowCount(), 13);
}

TEST_F(ScaleTest, MappingOrderStopsAtTheTableSize)
{
    scale.definition.octsize = 2048;
    scale.definition.mapsize = 128;
    // With every key on the same step the mapping sort must not list more than 2050 rows.
    scale.definition.mapping.assign(128, 0);
    scale.setSort(2, true);
    EXPECT_LE(scale.tableRowCount(), 2050);
    EXPECT_EQ(scale.displayOrder.size(), 2050u);
}

TEST_F(ScaleTest, CustomOrderFollowsTheStepCount)
{
    setSteps({{9, 8}, {5, 4}, {3, 2}});
    scale.sort = 0;
    std::iota(scale.displayOrder.begin(), scale.displayOrder.end(), 0);
    scale.displayOrder[1] = 3;
    scale.displayOrder[2] = 1;
    scale.displayOrder[3] = 2;
    // The copy is taken before the resize, so both scales start from the same custom order.
    Scale shrink(scale);
    scale.setNumSteps(6);
    // Growing keeps the custom prefix and appends the new rows 5 and 6 in order.
    EXPECT_EQ(std::vector<int>(scale.displayOrder.begin(), scale.displayOrder.begin() + 7),
              (std::vector<int>{0, 3, 1, 2, 4, 5, 6}));
    shrink.setNumSteps(3);
    EXPECT_EQ(std::vector<int>(shrink.displayOrder.begin(), shrink.displayOrder.begin() + 6),
              (std::vector<int>{0, 3, 1, 2, 4, 5}));
}

TEST_F(ScaleTest, CustomOrderFollowsInsertAndDelete)
{
    setSteps({{9, 8}, {5, 4}, {3, 2}});
    scale.sort = 0;
    std::iota(scale.displayOrder.begin(), scale.displayOrder.end(), 0);
    scale.displayOrder[1] = 3;
    scale.displayOrder[2] = 1;
    scale.displayOrder[3] = 2;  // 0, 3, 1, 2, 4

    // The existing comment's order 0, 3, 1, 2, 4 becomes 0, 4, 1, 2, 3 once the inserted row is
    // counted.
    scale.insertStep(1, 6, 5);  // new step 2, listed before the step it displaced
    scale.setNumSteps(5);
    EXPECT_EQ(std::vector<int>(scale.displayOrder.begin(), scale.displayOrder.begin() + 6),
              (std::vector<int>{0, 4, 1, 2, 3, 5}));

    scale.deleteStep(0);  // step 1 leaves; every row stays listed once
    scale.setNumSteps(4);
    EXPECT_EQ(std::vector<int>(scale.displayOrder.begin(), scale.displayOrder.begin() + 5),
              (std::vector<int>{0, 3, 1, 2, 4}));
    // The order must remain a permutation of 0..kDisplayOrderSize-1: each row is listed once, with
    // none lost or repeated.
    std::vector<int> sorted = scale.displayOrder;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < kDisplayOrderSize; ++i) EXPECT_EQ(sorted[static_cast<size_t>(i)], i);
}

TEST(NearestSortedIndex, PicksTheNearerNeighbour)
{
    const double three[] = {1.0, 2.0, 4.0};
    const double one[] = {5.0};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const double* values;
        int n;
        double x;
        int want;
    };
    // Values outside the range clamp to the end indexes. A value midway between two entries, such
    // as 3.0 between 2 and 4, picks the lower index. With one value, every x gives 0, NaN
    // included.
    for (const Case c : {Case{three, 3, 0.5, 0}, Case{three, 3, 2.0, 1}, Case{three, 3, 2.9, 1},
                         Case{three, 3, 3.0, 1}, Case{three, 3, 3.1, 2}, Case{three, 3, 9.0, 2},
                         Case{one, 1, 1.0, 0}, Case{one, 1, 5.0, 0}, Case{one, 1, 9.0, 0}, Case{one, 1, nan, 0}})
        EXPECT_EQ(nearestSortedIndex(c.values, c.n, c.x), c.want) << c.n << " values, x " << c.x;
}

}  // namespace
