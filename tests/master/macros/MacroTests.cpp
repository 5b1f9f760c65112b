// Macros: settings, stored form, lists and what they do to the tuning.

#include "Libraries/PlugBase/Utilities.h"

#include <gtest/gtest.h>

#include <cJSON.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <future>
#include <sys/stat.h>
#include <unistd.h>
#include <map>
#include <memory>

#include "Libraries/PlugBase/JsonText.h"
#include "master/macros/MacroPresets.h"
#include "master/model/Macros.h"
#include "master/model/Scale.h"
#include "tests/support/CommaLocale.h"

using namespace rareri;

namespace {

// The engine as the macros see it: settable parameters and one active scale.
class MacroTestEngine : public EngineServices {
public:
    // The scale reads the interval measure through the lambda on each call, so a later change to
    // measure reaches it.
    MacroTestEngine()
    {
        active.reset(new Scale([this] { return measure; }, this, kScaleMacroParamOffset, nullptr));
    }
    void scaleChanged(Scale*) override {}
    void updateScaleStats(Scale*) override {}
    int macroKeyOffset(bool, bool, Macros*) override { return 0; }
    LockedAccessPtr<Scale>& activeScale() override { return active; }
    // 109 is the version the lists below write as "versionNumber".
    int getVendorVersion() override { return 109; }
    // Normalised values are plain values over 127. operator[] inserts 0 for an unset index, so an
    // untouched parameter reads as 0.
    double parameterValue(int64_t index) override { return plain[index] / 127.0; }
    double parameterPlainValue(int64_t index) override { return plain[index]; }
    LIMConvert intervalMeasure() override { return measure; }
    // Searches that a loaded machine interrupts still finish.
    int32_t snapTimeLimitMs() override { return 60000; }

    // Stores the plain equivalent: 0.5 becomes 63.5, and 1.0 becomes 127.
    void setNormalised(int64_t index, double v) { plain[index] = v * 127.0; }
    Scale& scale() { return *active; }

    std::map<int64_t, double> plain;
    LIMConvert measure;
    LockedAccessPtr<Scale> active;
};

using JsonPtr = std::unique_ptr<cJSON, decltype(&cJSON_Delete)>;
// Owns the parsed tree; text cJSON cannot parse gives a null pointer.
JsonPtr parse(const char* text) { return JsonPtr(cJSON_Parse(text), cJSON_Delete); }

// Prints without formatting, then deletes the tree, so the argument must be a tree no one else
// holds, such as a fresh toJSON result.
std::string compact(cJSON* tree)
{
    const std::string text = printJSON(tree, false);
    cJSON_Delete(tree);
    return text;
}

// Scale and step counts of -1 are passed on as they are, and version 109 is the default. A null
// node is reported by EXPECT_NE, but the macro is still built from it.
Macro readMacro(const char* text, int scaleCount = -1, int stepCount = -1, int version = 109)
{
    JsonPtr node = parse(text);
    EXPECT_NE(node, nullptr) << text;
    return Macro(node.get(), scaleCount, stepCount, version);
}

// The equal-tempered ratio of k semitones: tet(12) is 2 and tet(7) is about 1.4983.
double tet(int k) { return std::pow(2.0, k / 12.0); }

// The random values m plays.
std::vector<double> valuesOf(Macro& m)
{
    std::vector<double> values;
    for (const auto& v : m.randomAmounts()) values.push_back(v.load());
    return values;
}

// Lets a temporary, such as readMacro's result, be passed directly.
std::vector<double> valuesOf(Macro&& m) { return valuesOf(m); }

// ---- Stored form ----

TEST(MacroJSON, DefaultMacroWritesOnlyTheRandomSteps)
{
    // A default Bend writes none of its settings, only the empty step list of its random section.
    EXPECT_EQ(compact(Macro(kMacroTypeBend).toJSON()), "{\"randomMod\":{\"steps\":[]}}");
}

// A Switch destination writes its values in index order up to its last set
// one ({"num":-1} for an unset value, {} for 1/1), none when it holds none,
// and reads back all 128 as they were; the full form of 128 objects reads to
// the same values.
TEST(MacroJSON, SwitchValuesRoundTrip)
{
    Macro m(kMacroTypeSwitch);
    // Three destinations on steps 3, 4 and 5. Step 3 sets value 10 to 3/2, step 4 sets value 0 to
    // 1/1 and value 2 to 1.25, and step 5 sets nothing.
    for (int32_t step : {3, 4, 5}) m.discreteStepMods.emplace_back().step = step;
    m.discreteStepMods[0].values.set(10, Ratio{3, 2});
    m.discreteStepMods[1].values.set(0, Ratio{1, 1});
    m.discreteStepMods[1].values.set(2, Ratio{1.25, 1});
    cJSON* tree = m.toJSON();
    std::string unsetTen;
    // Ten unset values come before step 3's value at index 10.
    for (int k = 0; k < 10; ++k) unsetTen += R"({"num":-1},)";
    // Step 4's 1/1 at index 0 is written as {}, the unset index 1 as {"num":-1}, and 1.25 with ten
    // decimals and no den. Step 5 writes an empty array.
    EXPECT_EQ(compact(cJSON_Duplicate(cJSON_GetObjectItem(tree, "discreteStepMods"), true)),
              R"([{"discreteStep":3,"discreteVals":[)" + unsetTen + R"({"num":3,"den":2}]},)" +
                  R"({"discreteStep":4,"discreteVals":[{},{"num":-1},{"num":1.2500000000}]},)" +
                  R"({"discreteStep":5,"discreteVals":[]}])");

    // The full form: 128 objects per destination, {"num":-1} where unset.
    const auto fullForm = [](int step, std::initializer_list<std::pair<size_t, const char*>> set) {
        // Builds the 128-element form for one step, putting each given text at its index and
        // {"num":-1} everywhere else.
        std::string text = R"({"discreteStep":)" + std::to_string(step) + R"(,"discreteVals":[)";
        for (size_t k = 0; k < kSwitchValueCount; ++k) {
            std::string value = R"({"num":-1})";
            for (const auto& [index, written] : set)
                if (index == k) value = written;
            text += (k ? "," : "") + value;
        }
        return text + "]}";
    };
    // The full form spells 1.25 without the written form's decimals, and both must read to the
    // same values.
    const std::string full = R"({"type":1,"discreteStepMods":[)" + fullForm(3, {{10, R"({"num":3,"den":2})"}}) + "," +
                             fullForm(4, {{0, "{}"}, {2, R"({"num":1.25})"}}) + "," + fullForm(5, {}) + "]}";
    const struct {
        const char* name;
        Macro back;
    } forms[] = {{"written", Macro(tree, -1, -1, 109)}, {"full form", readMacro(full.c_str())}};
    // The tree can go once the first form has been read from it.
    cJSON_Delete(tree);
    for (const auto& form : forms) {
        ASSERT_EQ(form.back.discreteStepMods.size(), m.discreteStepMods.size()) << form.name;
        for (size_t e = 0; e < m.discreteStepMods.size(); ++e) {
            EXPECT_EQ(form.back.discreteStepMods[e].step, m.discreteStepMods[e].step) << form.name;
            for (size_t k = 0; k < kSwitchValueCount; ++k) {
                EXPECT_EQ(form.back.discreteStepMods[e].values[k].num, m.discreteStepMods[e].values[k].num)
                    << form.name << " " << e << " " << k;
                EXPECT_EQ(form.back.discreteStepMods[e].values[k].den, m.discreteStepMods[e].values[k].den)
                    << form.name << " " << e << " " << k;
            }
        }
    }
}

// A macro holds tables of its own only where it differs: a prime entry that
// reads as the shared default keeps the shared table, and a copy that draws new
// random amounts draws none for a macro that plays none.
TEST(MacroJSON, DefaultEntriesAndRedrawsMakeNoTablesOfTheirOwn)
{
    // "0":{} and "1" with enabled true both equal the defaults, so the shared table is kept; a
    // maxExponent of 2 differs and gives the macro its own table.
    EXPECT_FALSE(readMacro(R"({"snapPrimes":{"0":{},"1":{"enabled":true}}})").primeSettings.isOwn());
    const Macro changed = readMacro(R"({"snapPrimes":{"0":{"maxExponent":2}}})");
    EXPECT_TRUE(changed.primeSettings.isOwn());
    EXPECT_EQ(changed.primeSettings[0].maxExponent, 2);

    Macro bend(kMacroTypeBend);
    // A Bend plays no random amounts, so a redraw gives it no table, while a newly built Randomise
    // macro holds one from the start.
    bend.redrawRandomValues();
    EXPECT_FALSE(bend.randomValues.isOwn());
    Macro randomise(kMacroTypeRandomise);
    EXPECT_TRUE(randomise.randomValues.isOwn());
}

// A Randomise macro read from a state takes its run of the generator as it
// is read, in the order of reading, but fills its table only when first
// played: a macro never played holds none, and its copy none either, yet
// each plays the values it would have drawn as it was read.
TEST(MacroJSON, ReadRandomiseMacrosFillTheirTablesWhenFirstPlayed)
{
    // start is the generator state before either macro is read, so RandomReplay below can redo the
    // draws in order.
    const RandomState start = takeRandomBipolarRun(0);
    // bare takes the first run while being read.
    Macro bare = readMacro(R"({"type":2})");
    // This Randomise macro, built after bare, draws the next run at once; its stored generator
    // state then brings those values to fromGenerator.
    const std::string stored = compact(Macro(kMacroTypeRandomise).toJSON());
    Macro fromGenerator = readMacro(stored.c_str());
    // Both copies are taken before bare is played, so they share its run and have no table yet.
    Macro copy(bare);
    const Macro unplayed(bare);
    for (const Macro* macro : {&bare, &fromGenerator, &copy}) EXPECT_FALSE(macro->randomValues.isOwn());

    // The first kMacroTableSize draws are bare's run; the next are the ones taken by the macro
    // built for stored.
    RandomReplay draws(start);
    std::vector<double> expected(kMacroTableSize);
    for (double& value : expected) value = draws.nextBipolar();
    std::vector<double> following(kMacroTableSize);
    for (double& value : following) value = draws.nextBipolar();
    EXPECT_EQ(valuesOf(fromGenerator), following);
    EXPECT_EQ(valuesOf(copy), expected);
    EXPECT_FALSE(bare.randomValues.isOwn());
    // Playing bare here gives its own run and only then fills its table.
    EXPECT_EQ(valuesOf(bare), expected);
    EXPECT_TRUE(bare.randomValues.isOwn());
    // Saved before it is played or after, the macro stores the same generator state.
    EXPECT_EQ(compact(unplayed.toJSON()), compact(bare.toJSON()));
}

TEST(MacroJSON, ReadingRulesAndRepairs)
{
    // With 12 steps, step 40 is dropped and step 2 is kept together with the 9/8 amount.
    Macro kept = readMacro(R"({"stepMods":[{"steps":[2,40],"amountNum":9,"amountDen":8}]})", -1, 12);
    ASSERT_EQ(kept.stepMods.size(), 1u);
    EXPECT_EQ(kept.stepMods[0].steps, std::vector<int32_t>{2});
    EXPECT_EQ(kept.stepMods[0].amount.num, 9);
    EXPECT_EQ(kept.stepMods[0].amount.den, 8);
    // A group left with no steps is dropped entirely.
    EXPECT_TRUE(readMacro(R"({"stepMods":[{"steps":[40]}]})", -1, 12).stepMods.empty());
    // A macro reads no more Bend groups than a scale has steps.
    std::string groups = R"({"stepMods":[{"steps":[0]})";
    // Builds kMaxMacroDestinations + 1 groups: the first on step 0, then group k with amountNum k
    // + 1. Only kMaxMacroDestinations are read, so the last one kept is group
    // kMaxMacroDestinations - 1, whose amount is kMaxMacroDestinations, and the extra one is
    // dropped.
    for (size_t k = 1; k <= kMaxMacroDestinations; ++k)
        groups += R"(,{"steps":[1],"amountNum":)" + std::to_string(k + 1) + "}";
    const Macro full = readMacro((groups + "]}").c_str());
    ASSERT_EQ(full.stepMods.size(), kMaxMacroDestinations);
    EXPECT_EQ(full.stepMods.back().amount.num, double(kMaxMacroDestinations));
    // Negative step indices never name a step.
    EXPECT_TRUE(readMacro(R"({"stepMods":[{"steps":[-4]}],"randomMod":{"steps":[-1,3]}})").stepMods.empty());
    // -1 is dropped and 3 is kept.
    EXPECT_EQ(readMacro(R"({"randomMod":{"steps":[-1,3]}})").randomModSteps, std::vector<int32_t>{3});
    // Switch values: the first 128 elements of "discreteVals" are read, a
    // bad value reads as unset, values past a short array stay unset.
    std::string vals = R"({"discreteStepMods":[{"discreteStep":0,"discreteVals":[{"num":-2},{"num":2},{"num":3})";
    // Indices 3 to 129 hold 4, two more than the 128 read. Index 0's num of -2 is bad and reads as
    // unset.
    for (size_t k = 3; k < kSwitchValueCount + 2; ++k) vals += R"(,{"num":4})";
    // The second destination's {"den":0} at index 0 reads as unset, and 5/4 lands at index 1.
    vals += R"(]},{"discreteStep":1,"discreteVals":[{"den":0},{"num":5,"den":4}]}]})";
    const Macro switches = readMacro(vals.c_str());
    ASSERT_EQ(switches.discreteStepMods.size(), 2u);
    for (size_t k = 0; k < kSwitchValueCount; ++k) {
        // Expected: unset, 2, 3, then 4 up to index 127 for step 0; for step 1 only index 1 is
        // 5/4, and every other index is unset with den 1.
        EXPECT_EQ(switches.discreteStepMods[0].values[k].num, k == 0 ? -1.0 : k == 1 ? 2.0 : k == 2 ? 3.0 : 4.0) << k;
        EXPECT_EQ(switches.discreteStepMods[1].values[k].num, k == 1 ? 5.0 : -1.0) << k;
        EXPECT_EQ(switches.discreteStepMods[1].values[k].den, k == 1 ? 4.0 : 1.0) << k;
    }

    // A stored mode 3 reads as 1 in a version-104 state and stays 3 in a version-105 state.
    EXPECT_EQ(readMacro(R"({"type":6,"randomMode":3})", -1, -1, 104).randomMode, 1);
    EXPECT_EQ(readMacro(R"({"type":6,"randomMode":3})", -1, -1, 105).randomMode, 3);

    // pickup 2 is kept only beside adjusterTemporary; on its own it reads as 0, while 3 is kept.
    EXPECT_EQ(readMacro(R"({"pickup":2,"adjusterTemporary":true})").pickup, 2);
    EXPECT_EQ(readMacro(R"({"pickup":2})").pickup, 0);
    EXPECT_EQ(readMacro(R"({"pickup":3})").pickup, 3);

    // Only the key "1" names an entry: "1229", "-1", "x", "2x" and " 3" are all ignored, so
    // exactly one setting differs from the default.
    Macro primes =
        readMacro(R"({"snapPrimes":{"1":{"maxExponent":2},"1229":{"enabled":false},"-1":{"enabled":false},)"
                  R"("x":{"enabled":false},"2x":{"enabled":false}," 3":{"enabled":false}}})");
    // Entry 1 takes maxExponent 2, keeps minExponent 0 and stays enabled.
    EXPECT_EQ(primes.primeSettings[1].minExponent, 0);
    EXPECT_EQ(primes.primeSettings[1].maxExponent, 2);
    EXPECT_TRUE(primes.primeSettings[1].enabled);
    int changed = 0;
    for (const PrimeSetting& s : primes.primeSettings) changed += s.isDefault() ? 0 : 1;
    EXPECT_EQ(changed, 1);

    // With 3 scales, scaleIndex is held to 0 to 2, so 7 gives 2 and -7 gives 0; driftScale is held
    // to -3 to 2, so -5 gives -3 and 9 gives 2.
    EXPECT_EQ(readMacro(R"({"scaleIndex":7})", 3).scaleIndex, 2);
    EXPECT_EQ(readMacro(R"({"scaleIndex":-7})", 3).scaleIndex, 0);
    EXPECT_EQ(readMacro(R"({"driftScale":-5})", 3).driftScale, -3);
    EXPECT_EQ(readMacro(R"({"driftScale":9})", 3).driftScale, 2);
    // A stored drift reset trigger of 1 reads as 0.
    EXPECT_EQ(readMacro(R"({"resetDriftTrigger":1})").resetDriftTrigger, 0);

    // Ratio settings must be positive intervals.
    Macro bad = readMacro(R"({"expandRangeNum":0,"refFreqRangeDen":0,"randomMod":{"steps":[],"amountNum":-3}})");
    // A zero numerator, a zero denominator and a negative amount each fall back to 1.
    EXPECT_EQ(bad.expandRange.value(), 1.0);
    EXPECT_EQ(bad.refFreqRange.value(), 1.0);
    EXPECT_EQ(bad.randomModAmount.value(), 1.0);
}

TEST(MacroJSON, SettingsRoundTrip)
{
    // Writing, reading and writing again must give the same text. The one disabled prime is the
    // only entry under "snapPrimes".
    Macro m(kMacroTypeTranspose);
    m.macroOperator = 2;
    m.transposeType = 3;
    m.allowDrift = true;
    m.driftScale = 1;
    m.primeSettings.edit()[2].enabled = false;
    m.expandRange = Ratio{5, 4};
    m.tenneyHeight = 7.5;
    m.primeLimit = 9;
    const std::string text = compact(m.toJSON());
    // Only the changed prime setting is written, not the whole table.
    EXPECT_NE(text.find("\"snapPrimes\":{\"2\":{\"enabled\":false}}"), std::string::npos) << text;
    Macro back = readMacro(text.c_str());
    EXPECT_EQ(compact(back.toJSON()), text);
}

// A drawn random table is stored as the few words of the generator state
// it was drawn from, and reads back to the bit: also after a trigger
// redraws it and in an undo copy that keeps it.
TEST(MacroJSON, ADrawnRandomTableStoresItsGeneratorAndReadsBackExactly)
{
    Macro m(kMacroTypeRandomise);
    Macro redrawn(kMacroTypeRandomise);
    redrawn.regenTrigger = 1;
    // With regenTrigger 1 a value of 0.0 fires the redraw; 0.01 does not (see RandomiseTrigger).
    ASSERT_TRUE(redrawn.checkRandomiseTrigger(0.0));
    Macro kept(redrawn);
    // The built table, the redrawn one and its copy must each write under 600 characters with no
    // "values" key, a generator array of kRandomStateWords entries, and read back to the same
    // amounts.
    for (Macro* table : {&m, &redrawn, &kept}) {
        const std::string text = compact(table->toJSON());
        EXPECT_LT(text.size(), 600u) << text;
        EXPECT_EQ(text.find("\"values\""), std::string::npos);
        JsonPtr node = parse(text.c_str());
        EXPECT_EQ(cJSON_GetArraySize(cJSON_GetObjectItem(cJSON_GetObjectItem(node.get(), "randomMod"), "generator")),
                  kRandomStateWords);
        EXPECT_EQ(valuesOf(readMacro(text.c_str())), valuesOf(*table));
    }
}

// A table stored as values (as earlier versions wrote) is read as it
// stands and written back as the same values. A generator state that is
// not whole integers in the generator's ranges is passed over: the values
// beside it, else the amounts drawn, stay.
TEST(MacroJSON, RandomTablesStoredAsValuesOrBadGeneratorStates)
{
    Macro source(kMacroTypeRandomise);
    std::string values = "[";
    // Values run from -1 upward in steps of 1/1024, so element 5 is 5/1024 - 1.
    for (int k = 0; k < kMacroTableSize; ++k) values += (k ? "," : "") + formatJSONNumber(k / 1024.0 - 1.0);
    values += "]";
    const std::string good = compact(source.toJSON());
    // The key text up to its colon is 12 characters long, so at lands on the array's '['. words is
    // the whole array with its brackets, and rest runs from its first comma to the ']'.
    const size_t at = good.find("\"generator\":[") + 12;
    const std::string words = good.substr(at, good.find(']', at) - at + 1);
    const std::string rest = words.substr(words.find(','));
    // Bad states: an array of only two words, a fractional first word, a string first word, two
    // first words of too large a size (one positive, one negative), and a last word of -1.
    const std::string bad[] = {"[1,2]", "[0.5" + rest, "[\"1\"" + rest, "[2147483563" + rest, "[-2147483563" + rest,
                               words.substr(0, words.rfind(',')) + ",-1]"};
    const auto read = [](const std::string& randomMod) {
        return readMacro(("{\"type\":2,\"randomMod\":{" + randomMod + "}}").c_str());
    };
    // A state that holds only values must be read as those values and write them back under
    // "values".
    Macro fromValues = read("\"steps\":[],\"values\":" + values);
    EXPECT_EQ(valuesOf(fromValues)[5], 5 / 1024.0 - 1.0);
    const std::string written = compact(fromValues.toJSON());
    EXPECT_NE(written.find("\"values\":["), std::string::npos);
    EXPECT_EQ(valuesOf(readMacro(written.c_str())), valuesOf(fromValues));
    // Beside a bad generator the stored values stay; with a bad generator alone the macro draws
    // fresh amounts, which must differ from the source's.
    for (const std::string& generator : bad) {
        EXPECT_EQ(valuesOf(read("\"generator\":" + generator + ",\"values\":" + values)), valuesOf(fromValues))
            << generator;
        EXPECT_NE(valuesOf(read("\"generator\":" + generator)), valuesOf(source)) << generator;
    }
}

// ---- Settings ----

TEST(MacroSettings, SetParamClamps)
{
    // Each case gives a parameter id, the value set, and the value setParam must return and
    // getParam read back. Depending on the id, a value is raised (1 to 2), lowered (5000 to 1230,
    // 250 to 100), truncated (2.9 to 2) or rounded (0.5 to 1). NaN goes to the low end (2 or 0),
    // and 3e10 on id 669 gives INT32_MIN.
    struct Case {
        int32_t id;
        double value, stored;
    } cases[] = {{688, 250, 100}, {686, 1, 2},   {686, 5000, 1230},      {686, NAN, 2},
                 {673, -1, 0},    {673, 2.9, 2}, {689, 11, 10},          {701, -2, -2},
                 {664, 0.5, 1},   {664, NAN, 0}, {669, 3e10, INT32_MIN}, {655, 3, 0}};
    for (const Case& c : cases) {
        Macro m(kMacroTypeBend);
        EXPECT_EQ(m.setParam(c.id, c.value), c.stored) << c.id << " " << c.value;
        // For id 655 only the return value is checked.
        if (c.id != 655) {
            EXPECT_EQ(m.getParam(c.id), c.stored) << c.id;
        }
    }
}

TEST(MacroSettings, RatioParams)
{
    Macro m(kMacroTypeBend);
    // A 3/2 is accepted; a zero denominator and a negative numerator are refused and leave 1.5 in
    // place. A parameter that is not a ratio has no field pointer, and whether kMacroSnapError
    // counts as a ratio depends on the second argument.
    m.setRatioParam(kMacroExpandRange, 3, 2);
    EXPECT_EQ(m.expandRange.num, 3);
    EXPECT_EQ(m.ratioParamPtr(kMacroExpandRange), &m.expandRange);
    m.setRatioParam(kMacroExpandRange, 1, 0);   // refused
    m.setRatioParam(kMacroExpandRange, -3, 2);  // refused
    EXPECT_EQ(m.expandRange.value(), 1.5);
    EXPECT_EQ(m.ratioParamPtr(kMacroPAdjPriority), nullptr);
    EXPECT_TRUE(isMacroRatioParam(kMacroSnapError, true));
    EXPECT_FALSE(isMacroRatioParam(kMacroSnapError, false));
}

TEST(MacroSettings, SetTypeFiltersMidiModes)
{
    Macro m(kMacroTypeBend);
    m.midiControl = 8;
    m.midiCC = 33;
    // Setting the same type keeps the MIDI control, and -1 only bypasses the macro, keeping its
    // type and settings.
    m.setType(kMacroTypeBend);
    EXPECT_EQ(m.midiControl, 8);
    m.setType(-1);
    EXPECT_TRUE(m.bypass);
    EXPECT_EQ(m.type, kMacroTypeBend);
    EXPECT_EQ(m.midiControl, 8);
    // A different type clears the bypass and sets the MIDI control and controller number back to
    // 0.
    m.setType(kMacroTypeTranspose);
    EXPECT_FALSE(m.bypass);
    EXPECT_EQ(m.midiControl, 0);
    EXPECT_EQ(m.midiCC, 0);
    m.setType(42);  // not a type
    EXPECT_EQ(m.type, kMacroTypeTranspose);
}

TEST(MacroSettings, IntervalEditing)
{
    // 6/2 comes back as 2/1, not 3/1, so intervals above 2/1 are brought down to it. 18/16 is
    // reduced to 9/8, and 1/1 is raised to just above unison with den 1.
    EXPECT_EQ(clampIntervalRatio(6, 2).num, 2);
    EXPECT_EQ(clampIntervalRatio(6, 2).den, 1);
    EXPECT_EQ(clampIntervalRatio(9, 8).num, 9);
    EXPECT_EQ(clampIntervalRatio(18, 16).den, 8);
    EXPECT_EQ(clampIntervalRatio(1, 1).num, 1.000005776243187);
    EXPECT_EQ(clampIntervalRatio(1, 1).den, 1);
    // 2/1 normalises to 1.0, and a negative ratio to a small positive value.
    EXPECT_DOUBLE_EQ(intervalToNormalised(Ratio{2, 1}), 1.0);
    EXPECT_DOUBLE_EQ(intervalToNormalised(Ratio{-1, 1}), 0.00040833668531399915);
    // The compound limit maps 5 to 5/11 and back to 5, and a full normalised prime limit gives
    // 1230. Random mode 1 normalises to 0.0.
    EXPECT_DOUBLE_EQ(macroParamToNormalised(kMacroSnapCompoundLimit, 5), 5.0 / 11.0);
    EXPECT_EQ(macroParamFromNormalised(kMacroSnapCompoundLimit, 5.0 / 11.0), 5);
    EXPECT_EQ(macroParamFromNormalised(kMacroSnapPrimeLimit, 1.0), 1230);
    EXPECT_EQ(macroParamToNormalised(kMacroRandomMode, 1), 0.0);
}

// A copy plays as its macro does: its random amounts are kept; the rest of
// the run-time state starts afresh.
TEST(MacroSettings, CopyKeepsSettingsAndRandomAmountsAndRestartsRunTimeState)
{
    // The copy keeps the step settings and random amounts, while transpose steps go back to 0,
    // drift to 1 and the adjuster step to -1.
    Macro m(kMacroTypeTranspose);
    m.stepMods.push_back({Ratio{9, 8}, {1, 2}});
    m.lastTransposeSteps = 5;
    m.driftFactor = 3.0;
    m.adjusterStep = 4;
    Macro copy(m);
    EXPECT_EQ(copy.stepMods[0].steps, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(copy.lastTransposeSteps.load(), 0);
    EXPECT_EQ(copy.driftFactor.load(), 1.0);
    EXPECT_EQ(copy.adjusterStep.load(), -1);
    EXPECT_EQ(valuesOf(copy), valuesOf(m));
}

// ---- Lists ----

TEST(MacroList, StoredForm)
{
    // An empty list writes only its version; the macros array and "parallel" appear once they are
    // set.
    Macros list(nullptr, kGlobalMacroParamOffset);
    EXPECT_EQ(compact(list.toJSON()), "{\"versionNumber\":109}");
    list.parallel = true;
    ASSERT_TRUE(list.insertNew(0, kMacroTypeBend));
    EXPECT_EQ(compact(list.toJSON()),
              "{\"macros\":[{\"randomMod\":{\"steps\":[]}}],\"parallel\":true,\"versionNumber\":109}");
}

TEST(MacroList, InsertBounds)
{
    // Positions 0 to count() are accepted: 2 is past the end of a one-macro list and -1 is below
    // it, so both are refused.
    Macros list(nullptr, kGlobalMacroParamOffset);
    ASSERT_TRUE(list.insertNew(0, kMacroTypeBend));
    EXPECT_FALSE(list.insertNew(2, kMacroTypeSwitch));
    EXPECT_FALSE(list.insertNew(-1, kMacroTypeSwitch));
    ASSERT_TRUE(list.insertNew(0, kMacroTypeSwitch));
    EXPECT_EQ(list.macros[0]->type, kMacroTypeSwitch);
    EXPECT_EQ(list.macros[1]->type, kMacroTypeBend);
    EXPECT_EQ(list.typeCounts[kMacroTypeSwitch], 1);
    while (list.count() < kNumMacros) ASSERT_TRUE(list.insertNew(list.count(), kMacroTypeBend));
    EXPECT_FALSE(list.insertNew(kNumMacros, kMacroTypeBend));  // a 147th would have no parameter
    // When the list is full, insert refuses the macro and leaves the unique_ptr still owning it.
    auto extra = std::make_unique<Macro>(kMacroTypeBend);
    EXPECT_FALSE(list.insert(0, extra));
    EXPECT_NE(extra, nullptr);  // the caller keeps a refused macro
    EXPECT_EQ(list.count(), kNumMacros);
}

TEST(MacroList, ReadingSkipsAdjustersForScales)
{
    // Read as a scale list, type 8 is left out and only the Switch remains. A global list keeps
    // both and counts one each of types 1 and 8.
    const char* text = R"({"macros":[{"type":8},{"type":1}]})";
    JsonPtr node = parse(text);
    Macros scaleList(nullptr, kScaleMacroParamOffset);
    ASSERT_TRUE(scaleList.fromJSON(node.get(), true, -1, -1));
    ASSERT_EQ(scaleList.count(), 1);
    EXPECT_EQ(scaleList.macros[0]->type, kMacroTypeSwitch);

    Macros global(nullptr, kGlobalMacroParamOffset);
    ASSERT_TRUE(global.fromJSON(node.get(), false, -1, -1));
    EXPECT_EQ(global.typeCounts, (std::vector<int32_t>{0, 1, 0, 0, 0, 0, 0, 0, 1, 0}));
    // A missing "parallel" reads as false.
    EXPECT_FALSE(global.parallel);
}

TEST(MacroList, ClearingParksTheOldMacros)
{
    // Reading a null tree empties the list, but the old macros are parked rather than freed, so
    // the pointer held stays valid until drainParkedMacros.
    Macros list(nullptr, kGlobalMacroParamOffset);
    list.insertNew(0, kMacroTypeExpandContract);
    Macro* held = list.macroAt(0);
    ASSERT_TRUE(list.fromJSON(nullptr, false, -1, -1));
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(held->type, kMacroTypeExpandContract);  // still alive while parked
    // An empty list answers macroAt with its bypassed default macro.
    EXPECT_EQ(list.macroAt(0), list.defaultMacro.get());
    EXPECT_TRUE(list.macroAt(0)->bypass);
    list.drainParkedMacros();
}

TEST(MacroList, RefusedInputLeavesTheListUnchanged)
{
    Macros list(nullptr, kGlobalMacroParamOffset);
    list.insertNew(0, kMacroTypeSwitch);
    // Refused: a top level that is not an object, "macros" that is not an array, types 12 and -1,
    // an element that is not an object, and a version that is not a number. Each refusal gives a
    // message and leaves the single Switch in place.
    const char* refused[] = {
        R"([1,2])",          R"({"macros":{"type":1}})", R"({"macros":[{"type":12}]})", R"({"macros":[{"type":-1}]})",
        R"({"macros":[3]})", R"({"versionNumber":"x"})"};
    for (const char* text : refused) {
        JsonPtr node = parse(text);
        std::string error;
        EXPECT_FALSE(list.fromJSON(node.get(), false, -1, -1, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
        ASSERT_EQ(list.count(), 1) << text;
        EXPECT_EQ(list.macros[0]->type, kMacroTypeSwitch);
    }
    // kNumMacros + 1 macros are refused with a message naming 147, and the list is left as it was.
    std::string tooMany = "{\"macros\":[";
    for (int i = 0; i <= kNumMacros; ++i) tooMany += i ? ",{}" : "{}";
    tooMany += "]}";
    JsonPtr node = parse(tooMany.c_str());
    std::string error;
    EXPECT_FALSE(list.fromJSON(node.get(), false, -1, -1, &error));
    EXPECT_NE(error.find("147"), std::string::npos) << error;
    EXPECT_EQ(list.count(), 1);
}

TEST(MacroList, CopiesAndLookups)
{
    Macros list(nullptr, kScaleMacroParamOffset);
    list.parallel = true;
    list.insertNew(0, kMacroTypeScaleMorph);
    list.insertNew(1, kMacroTypeRandomise);
    // The copy holds its own macros, with the same type counts, parameter offset and parallel
    // flag.
    Macros copy(list);
    EXPECT_EQ(copy.count(), 2);
    EXPECT_NE(copy.macros[0].get(), list.macros[0].get());
    EXPECT_EQ(copy.typeCounts, list.typeCounts);
    EXPECT_EQ(copy.paramOffset, kScaleMacroParamOffset);
    EXPECT_TRUE(copy.parallel);
    // macroAt clamps its index: -3 and NaN give the first macro and 99 the last.
    EXPECT_EQ(copy.macroAt(-3), copy.macros[0].get());
    EXPECT_EQ(copy.macroAt(NAN), copy.macros[0].get());
    EXPECT_EQ(copy.macroAt(99), copy.macros[1].get());
    EXPECT_TRUE(copy.hasMorphScaleMacro());
    copy.macros[0]->fixedScale = true;
    EXPECT_FALSE(copy.hasMorphScaleMacro());
    copy.macros[0]->fixedScale = false;
    copy.macros[0]->setType(-1);
    EXPECT_TRUE(copy.hasMorphScaleMacro());  // bypass is not looked at

    // An index past the end is ignored; a real removal also lowers that type's count.
    copy.removeAt(5);  // ignored
    copy.removeAt(0);
    EXPECT_EQ(copy.count(), 1);
    EXPECT_EQ(copy.typeCounts[kMacroTypeScaleMorph], 0);
    // A copied list has no default macro, so after clearing it macroAt(0) gives null.
    copy.clear(false);
    EXPECT_EQ(copy.macroAt(0), nullptr);  // a copied list has no default macro
    copy.drainParkedMacros();
}

// ---- Presets ----

std::string tempPath(const char* name)
{
    // The process id keeps files of runs in parallel apart.
    return std::string(::testing::TempDir()) + name + std::to_string(::getpid()) + kMacroPresetExtension;
}

TEST(MacroPresets, FileRoundTrip)
{
    Macros list(nullptr, kGlobalMacroParamOffset);
    // An adjuster and a Switch, with values 0.25 and 0.5 in list order.
    list.insertNew(0, kMacroTypePriorityAdjuster);
    list.insertNew(1, kMacroTypeSwitch);
    const std::string text = macroPresetText(list, {0.25, 0.5});
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\0');  // the text is followed by one NUL byte
    const std::string path = tempPath("roundtrip");
    PresetFileError fileError;
    ASSERT_TRUE(writeMacroPresetFile(path, list, {0.25, 0.5}, &fileError)) << fileError.message;

    MacroPreset preset;
    ASSERT_TRUE(readMacroPresetFile(path, preset, &fileError)) << fileError.message;
    std::string error;
    EXPECT_EQ(preset.values, (std::vector<double>{0.25, 0.5}));
    Macros global(nullptr, kGlobalMacroParamOffset);
    std::vector<double> values;
    // A global list takes both macros and both values.
    ASSERT_TRUE(loadMacroPreset(global, preset, false, 1, 12, &values, &error)) << error;
    EXPECT_EQ(global.count(), 2);
    EXPECT_EQ(values, (std::vector<double>{0.25, 0.5}));
    Macros scale(nullptr, kScaleMacroParamOffset);
    // A scale list drops the adjuster together with its value, keeping only the Switch's 0.5.
    ASSERT_TRUE(loadMacroPreset(scale, preset, true, 1, 12, &values, &error)) << error;
    ASSERT_EQ(scale.count(), 1);  // a scale takes no Priority adjuster
    EXPECT_EQ(scale.macros[0]->type, kMacroTypeSwitch);
    EXPECT_EQ(values, (std::vector<double>{0.5}));  // the Switch's own value
    std::remove(path.c_str());
}

// A preset written under a host's decimal-comma locale reads back whole.
TEST(MacroPresets, ACommaLocaleFileRoundTrips)
{
    CommaDecimalLocale locale;
    REQUIRE_COMMA_LOCALE(locale);
    Macros list(nullptr, kGlobalMacroParamOffset);
    list.insertNew(0, kMacroTypeBend);
    const std::string path = tempPath("comma");
    PresetFileError error;
    // 0.25 must come back as 0.25, not be cut off at a decimal comma.
    ASSERT_TRUE(writeMacroPresetFile(path, list, {0.25}, &error)) << error.message;
    MacroPreset preset;
    ASSERT_TRUE(readMacroPresetFile(path, preset, &error)) << error.message;
    EXPECT_EQ(preset.values, (std::vector<double>{0.25}));
    std::remove(path.c_str());
}

// A preset of more values than one within the size limit the product
// writes can hold is refused before it is parsed, with a message that says
// why.
TEST(MacroPresets, APresetOfTooManyValuesIsRefused)
{
    // Grows the text one ",0" at a time to just over two thirds of 16 MiB, about 5.6 million
    // values. The refusal must come before a tree is built, so preset.tree stays null.
    std::string text = R"({"macros":[{}],"padding":[0)";
    while (text.size() < (size_t(16) << 20) / 3 * 2 + 64) text += ",0";
    text += "]}";
    MacroPreset preset;
    std::string error;
    EXPECT_FALSE(parseMacroPreset(text, preset, &error));
    EXPECT_NE(error.find("values, more than the"), std::string::npos) << error;
    EXPECT_EQ(preset.tree, nullptr);
}

TEST(MacroPresets, BadPresetsAreRefused)
{
    Macros list(nullptr, kGlobalMacroParamOffset);
    list.insertNew(0, kMacroTypeSwitch);
    // Refused: empty text, a truncated array, type 99, macroVals that is not an array, and null.
    // Loading a refused preset also fails and leaves the single Switch in place.
    const char* refused[] = {"", "{\"macros\":[", "{\"macros\":[{\"type\":99}]}", "{\"macroVals\":3}", "null"};
    for (const char* text : refused) {
        MacroPreset preset;
        std::string error;
        EXPECT_FALSE(parseMacroPreset(text, preset, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
        EXPECT_FALSE(loadMacroPreset(list, preset, false, 1, 12, nullptr, &error));
        ASSERT_EQ(list.count(), 1);
        EXPECT_EQ(list.macros[0]->type, kMacroTypeSwitch);
    }
    MacroPreset preset;
    std::string error;
    // Values are held to 0 to 1: 7 becomes 1, -1 becomes 0, and "x" becomes 0.
    ASSERT_TRUE(parseMacroPreset("{\"macros\":[{}],\"macroVals\":[7,-1,\"x\",0.5]}", preset, &error)) << error;
    EXPECT_EQ(preset.values, (std::vector<double>{1.0, 0.0, 0.0, 0.5}));
    // A file that cannot be opened is the framework's file-access failure.
    PresetFileError fileError;
    // A missing file must count as a file-access failure carrying the framework's own message.
    EXPECT_FALSE(readMacroPresetFile(tempPath("missing"), preset, &fileError));
    EXPECT_TRUE(fileError.fileAccess);
    EXPECT_EQ(fileError.message, fileAccessErrorText(tempPath("missing").c_str(), false));

    // Nor a pipe of the chosen name, at once: opening it would wait for a
    // writer (one is let in after a generous bound, and the case fails).
    const std::string pipe = tempPath("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Reading runs on its own thread, so a reader blocked on the pipe is caught by the timeout
    // instead of holding up the test.
    auto read = std::async(std::launch::async, [&] {
        MacroPreset piped;
        PresetFileError pipeError;
        return !readMacroPresetFile(pipe, piped, &pipeError) && pipeError.fileAccess;
    });
    if (read.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "the reader waits on the pipe";
        ::close(::open(pipe.c_str(), O_WRONLY | O_NONBLOCK));
    }
    EXPECT_TRUE(read.get());
    std::remove(pipe.c_str());
}

// A Switch macro keeps one destination per step however often a preset
// repeats it: the last element for a step replaces the earlier ones.
TEST(MacroPresets, ARepeatedSwitchStepLoadsAsOneDestination)
{
    // Step 1 comes first, then 100000 repeats of step 0, and last a step 0 with a value of 5/4 at
    // index 0.
    std::string text = R"({"macros":[{"type":1,"discreteStepMods":[{"discreteStep":1},)";
    for (int i = 0; i < 100000; ++i) text += R"({"discreteStep":0},)";
    text += R"({"discreteStep":0,"discreteVals":[{"num":5,"den":4}]}]}],"macroVals":[0]})";
    MacroPreset preset;
    std::string error;
    ASSERT_TRUE(parseMacroPreset(text, preset, &error)) << error;
    Macros list(nullptr, kGlobalMacroParamOffset);
    ASSERT_TRUE(loadMacroPreset(list, preset, false, 1, 12, nullptr, &error)) << error;
    ASSERT_EQ(list.count(), 1);
    const Macro& macro = *list.macros[0];
    // Step 1 keeps its place at the front, and step 0 holds only the last element's values: index
    // 0 is 1.25, and index 1 is unset.
    ASSERT_EQ(macro.discreteStepMods.size(), 2u);
    EXPECT_EQ(macro.discreteStepMods[0].step, 1);
    EXPECT_EQ(macro.discreteStepMods[1].step, 0);
    EXPECT_DOUBLE_EQ(macro.stepValue(0, 0.0), 1.25);
    EXPECT_EQ(macro.discreteStepMods[1].values[1].num, -1.0);
}

// ---- Evaluation ----

class MacroEvaluation : public ::testing::Test {
protected:
    // engine is declared before list, so it exists when list takes its address.
    MacroTestEngine engine;
    Macros list{&engine, kGlobalMacroParamOffset};

    Macro& add(int32_t type)
    {
        list.insertNew(list.count(), type);
        return *list.macros.back();
    }
    // setValue sets macro m's parameter as a normalised value, setPlain as a plain one.
    void setValue(int m, double v) { engine.setNormalised(kGlobalMacroParamOffset + m, v); }
    void setPlain(int m, double p) { engine.plain[kGlobalMacroParamOffset + m] = p; }
    // A just major scale: six steps and the octave, where a rotation changes the intervals.
    void useJustMajorScale()
    {
        // octsize 7 covers the six ratios set here plus the 2/1 period as the seventh step.
        Scale& s = engine.scale();
        s.definition.octsize = 7;
        for (int i = 0; i < 6; ++i) s.definition.steps[static_cast<size_t>(i)].ratio = Ratio{justMajor[i], 1};
        s.definition.period = Ratio{2, 1};
    }
    static constexpr double justMajor[] = {9.0 / 8, 5.0 / 4, 4.0 / 3, 3.0 / 2, 5.0 / 3, 15.0 / 8};
};

TEST_F(MacroEvaluation, BendPolarity)
{
    Macro& bend = add(kMacroTypeBend);
    // At value 0.5 the 9/8 on step 2 gives its square root, half the interval on a log scale. Step
    // 3 and step -1 are not changed, which is reported as -1.
    bend.stepMods.push_back({Ratio{9, 8}, {2}});
    setValue(0, 0.5);
    EXPECT_NEAR(list.macroStepRatio(2, 0, 1, 1), std::sqrt(9.0 / 8.0), 1e-12);
    EXPECT_EQ(list.macroStepRatio(3, 0, 1, 1), -1.0);
    EXPECT_EQ(list.macroStepRatio(-1, 0, 1, 1), -1.0);
    // Operator 2 centres the bend: 0 gives 8/9, 1 gives 9/8, and 0.5 gives exactly 1.
    bend.macroOperator = 2;
    struct Case {
        double v, factor;
    } cases[] = {{0.0, 8.0 / 9.0}, {1.0, 9.0 / 8.0}};
    for (const Case& c : cases) {
        setValue(0, c.v);
        EXPECT_NEAR(list.macroStepRatio(2, 0, 1, 1), c.factor, 1e-12) << c.v;
    }
    setValue(0, 0.5);
    EXPECT_EQ(list.macroStepRatio(2, 0, 1, 1), 1.0);  // exactly
    bend.bypass = true;
    // A bypassed macro and a macro index that does not exist both give 1.
    EXPECT_EQ(list.macroStepRatio(2, 0, 1, 1), 1.0);
    EXPECT_EQ(list.macroStepRatio(2, 7, 1, 1), 1.0);  // no such macro
}

TEST_F(MacroEvaluation, SwitchSetsTheStep)
{
    // Step 2 has its own ratio of 6/5, and the Switch sets index 10 to 5/4.
    engine.scale().definition.steps[2].ratio = Ratio{6, 5};
    Macro& sw = add(kMacroTypeSwitch);
    DiscreteStepMod mod;
    mod.step = 2;
    mod.values.set(10, Ratio{5, 4});
    sw.discreteStepMods.push_back(mod);
    // Plain 10.2 selects index 10, and the result is the factor from 6/5 to 5/4, which is 25/24.
    setPlain(0, 10.2);
    EXPECT_NEAR(list.macroStepRatio(2, 0, 1, 1), 25.0 / 24.0, 1e-12);
    EXPECT_NEAR(list.switchStepRatio(2, nullptr, nullptr, nullptr), 25.0 / 24.0, 1e-12);
    // Index 11 is unset, so the step is left alone, reported as -1.
    setPlain(0, 11);  // an unset value
    EXPECT_EQ(list.macroStepRatio(2, 0, 1, 1), -1.0);
    EXPECT_EQ(list.switchStepRatio(2, nullptr, nullptr, nullptr), -1.0);
}

TEST_F(MacroEvaluation, ExpandContract)
{
    // On the default scale step i is tet(i + 1): step 6 is 700 cents. Expanding by 2/1 at full
    // value multiplies it by tet(i + 1) again, doubling its size in cents.
    Macro& expand = add(kMacroTypeExpandContract);
    expand.expandRange = Ratio{2, 1};
    setValue(0, 1.0);
    for (int i = 0; i < 12; ++i) EXPECT_NEAR(list.macroStepRatio(i, 0, 1, 1), tet(i + 1), 1e-9) << i;
    // With a 1/1 period nothing is expanded, and every step gives 1.
    engine.scale().definition.period = Ratio{1, 1};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(list.macroStepRatio(i, 0, 1, 1), 1.0) << i;
}

TEST_F(MacroEvaluation, TransposeOnEqualTemperament)
{
    // Plain 64 is the centre: 66 is up two steps (tet(2)), 52 is down one period (0.5), and 51 is
    // one semitone further down (tet(-13)). On equal steps only the reference moves, and no step
    // ratio changes.
    Macro& transpose = add(kMacroTypeTranspose);
    struct Case {
        double plain, factor;
    } cases[] = {{66, tet(2)}, {52, 0.5}, {51, tet(-13)}};
    for (const Case& c : cases) {
        setPlain(0, c.plain);
        EXPECT_NEAR(list.macroReferenceFactor(0, false, nullptr), c.factor, 1e-12) << c.plain;
        for (int i = 0; i < 12; ++i) EXPECT_EQ(list.macroStepRatio(i, 0, 1, 1), -1.0) << c.plain << " " << i;
    }
    // Type 1 moves no reference, and type 2 changes no step either.
    transpose.transposeType = 1;
    EXPECT_EQ(list.macroReferenceFactor(0, false, nullptr), -1.0);
    transpose.transposeType = 2;
    setPlain(0, 66);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(list.macroStepRatio(i, 0, 1, 1), -1.0);
}

TEST_F(MacroEvaluation, TransposeRotatesAScaleThatIsNotEqual)
{
    useJustMajorScale();
    add(kMacroTypeTranspose);
    // The returned factor times the old ratio gives the new one: step 0 becomes (5/4)/(9/8) = 10/9
    // and step 5 becomes 2/(9/8) = 16/9.
    setPlain(0, 65);  // re-rooted on the first step: the dorian mode
    EXPECT_NEAR(list.macroStepRatio(0, 0, 1, 1) * justMajor[0], (5.0 / 4) / (9.0 / 8), 1e-12);
    EXPECT_NEAR(list.macroStepRatio(5, 0, 1, 1) * justMajor[5], 2.0 / (9.0 / 8), 1e-12);
    EXPECT_EQ(list.macroStepRatio(6, 0, 1, 1), -1.0);  // the period stays
}

TEST_F(MacroEvaluation, TonicDriftAccumulatesOnAJustScale)
{
    useJustMajorScale();
    Macro& transpose = add(kMacroTypeTranspose);
    transpose.transposeType = 3;
    transpose.allowDrift = true;
    setPlain(0, 66);  // up two steps: o / l = (5/4) / (2 / (5/3))
    // The factor is (5/4)/(6/5) = 25/24.
    EXPECT_NEAR(list.macroReferenceFactor(0, false, nullptr), (5.0 / 4) / (2.0 / (5.0 / 3)), 1e-12);
    EXPECT_EQ(transpose.driftFactor.load(), 1.0);
    // Going back down two steps leaves the tonic 25/24 higher, and that amount becomes the drift.
    setPlain(0, 64);  // and back: the tonic has drifted by 25/24
    EXPECT_NEAR(list.macroReferenceFactor(0, false, nullptr), 25.0 / 24, 1e-12);
    EXPECT_NEAR(transpose.driftFactor.load(), 25.0 / 24, 1e-12);
    setPlain(0, 66);  // while the parameter is in a gesture the drift stays
    // During a gesture neither the drift nor the step count is updated.
    list.macroReferenceFactor(0, true, nullptr);
    EXPECT_NEAR(transpose.driftFactor.load(), 25.0 / 24, 1e-12);
    EXPECT_EQ(transpose.lastTransposeSteps.load(), 0);
}

TEST_F(MacroEvaluation, TransposeWithoutDriftReturnsToTheStartingTuning)
{
    useJustMajorScale();
    Macro& transpose = add(kMacroTypeTranspose);
    struct Case {
        int type;
        bool allowDrift;  // left on from a drifting type: types 0 and 4 ignore it
    } cases[] = {{0, true}, {4, true}, {2, false}};
    for (const Case& c : cases) {
        transpose.transposeType = c.type;
        transpose.allowDrift = c.allowDrift;
        setPlain(0, 66);  // up two steps: the interval to the third step
        EXPECT_NEAR(list.macroReferenceFactor(0, false, nullptr), 5.0 / 4, 1e-12) << c.type;
        setPlain(0, 64);  // and back to exactly where it started
        EXPECT_EQ(list.macroReferenceFactor(0, false, nullptr), 1.0) << c.type;
        EXPECT_EQ(transpose.driftFactor.load(), 1.0) << c.type;
    }
}

TEST_F(MacroEvaluation, ActiveSwitchKeepsTheProductDefined)
{
    add(kMacroTypeSwitch);
    // A Switch with no destinations still gives 1 for step 0, and so does the bypassed one.
    EXPECT_EQ(list.stepProduct(0, nullptr, nullptr, nullptr), 1.0);
    list.macros[0]->setType(-1);
    EXPECT_EQ(list.stepProduct(0, nullptr, nullptr, nullptr), 1.0);  // bypassed: takes part with 1
    add(kMacroTypeBend);
    list.macros[0]->setType(kMacroTypeBend);
    // After the first macro becomes a Bend, both macros are Bends with no destinations, so step 0
    // and the reference are unchanged (-1).
    EXPECT_EQ(list.stepProduct(0, nullptr, nullptr, nullptr), -1.0);  // no macro changes step 0
    EXPECT_EQ(list.referenceFactor(nullptr, nullptr, nullptr), -1.0);
}

TEST_F(MacroEvaluation, DriftReset)
{
    Macro& transpose = add(kMacroTypeTranspose);
    transpose.transposeType = 2;
    transpose.allowDrift = true;
    transpose.resetDriftTrigger = 1;
    // With the trigger set, 60 and 64 each fire a reset and bring the drift back to 1, while 65
    // does not fire. Once the trigger is 0, nothing fires.
    transpose.checkDriftReset(70);
    transpose.driftFactor = 2.0;
    EXPECT_TRUE(transpose.checkDriftReset(60));
    EXPECT_EQ(transpose.driftFactor.load(), 1.0);
    EXPECT_TRUE(transpose.checkDriftReset(64));
    EXPECT_FALSE(transpose.checkDriftReset(65));
    transpose.resetDriftTrigger = 0;
    EXPECT_FALSE(transpose.checkDriftReset(64));
}

TEST_F(MacroEvaluation, RandomiseTrigger)
{
    Macro& random = add(kMacroTypeRandomise);
    random.regenTrigger = 1;
    const auto before = valuesOf(random);
    // With regenTrigger 1, 0.01 does not fire and the amounts stay; 0.0 fires and draws new ones.
    EXPECT_FALSE(random.checkRandomiseTrigger(0.01));
    EXPECT_EQ(valuesOf(random), before);
    EXPECT_TRUE(random.checkRandomiseTrigger(0.0));
    EXPECT_NE(valuesOf(random), before);
}

TEST_F(MacroEvaluation, RandomiseModes)
{
    Macro& random = add(kMacroTypeRandomise);
    // At full value, step i is multiplied by 2 raised to its random amount. Mode 0 leaves step 11,
    // the period, at 1; mode 1 changes it too; mode 2 changes only the listed step 4.
    random.randomModAmount = Ratio{2, 1};
    setValue(0, 1.0);
    EXPECT_EQ(list.macroStepRatio(11, 0, 1, 1), 1.0);  // mode 0 leaves the period
    EXPECT_NEAR(list.macroStepRatio(3, 0, 1, 1), std::pow(2.0, random.randomValues[3].load()), 1e-12);
    random.randomMode = 1;
    EXPECT_NEAR(list.macroStepRatio(11, 0, 1, 1), std::pow(2.0, random.randomValues[11].load()), 1e-12);
    random.randomMode = 2;
    random.randomModSteps = {4};
    EXPECT_EQ(list.macroStepRatio(3, 0, 1, 1), 1.0);
    EXPECT_NE(list.macroStepRatio(4, 0, 1, 1), 1.0);
}

TEST_F(MacroEvaluation, ListProductsAndMarks)
{
    MacroChangedSteps changed;
    MacroChangedMacros marked;
    bool allMarked = false;
    // An empty list changes nothing and reports -1.
    EXPECT_EQ(list.stepProduct(2, &changed, &marked, &allMarked), -1.0);  // empty list
    Macro& bend = add(kMacroTypeBend);
    bend.stepMods.push_back({Ratio{9, 8}, {2}});
    add(kMacroTypeBend).setType(-1);  // bypassed: gives 1
    // Macro 2 sets a reference step of 3/2 and is played at plain 66, while macro 0 bends step 2
    // by 9/8 at full value.
    add(kMacroTypeRefFreqStep).refFreqStep = Ratio{3, 2};
    setValue(0, 1.0);
    setPlain(2, 66);
    marked.set(0);
    // Only the Bend changes step 2, so the product is 9/8, and just step 2 is marked as changed.
    EXPECT_NEAR(list.stepProduct(2, &changed, &marked, &allMarked), 9.0 / 8.0, 1e-12);
    EXPECT_TRUE(changed.test(2));
    EXPECT_EQ(changed.count(), 1u);
    EXPECT_EQ(list.stepProduct(3, &changed, &marked, &allMarked), 1.0);  // the bypassed macro's 1
    // The reference factor is 3/2 squared, 2.25. allMarked stays false while the macro giving it
    // is unmarked, and becomes true once macro 2 is marked.
    EXPECT_NEAR(list.referenceFactor(&changed, &marked, &allMarked), 2.25, 1e-12);
    EXPECT_FALSE(allMarked);  // the contributing macro was not marked
    marked.set(2);
    list.referenceFactor(&changed, &marked, &allMarked);
    EXPECT_TRUE(allMarked);
    EXPECT_TRUE(changed.all());
}

TEST_F(MacroEvaluation, MorphTables)
{
    // The target has three steps: 5/4, 3/2 and the 2/1 period.
    Scale target([this] { return engine.measure; }, &engine, kScaleMacroParamOffset, nullptr);
    target.definition.octsize = 3;
    target.definition.steps[0].ratio = Ratio{5, 4};
    target.definition.steps[1].ratio = Ratio{3, 2};
    target.definition.period = Ratio{2, 1};
    Macro& morph = add(kMacroTypeScaleMorph);
    morph.rebuildMorphTable(&engine.scale(), &target, std::vector<double>(13, 1.0));
    // In type 0 each step's factor is the target's ratio over the source's. For step 2 the
    // target's period 2/1 is used against tet(3), and from step 3 on the factor is 1.
    EXPECT_NEAR(morph.morphFactors[0], 1.25 / tet(1), 1e-12);
    EXPECT_NEAR(morph.morphFactors[2], 2.0 / tet(3), 1e-12);  // the target's period for its last step
    EXPECT_EQ(morph.morphFactors[3], 1.0);                    // beyond the target's steps
    setValue(0, 1.0);
    EXPECT_NEAR(list.macroStepRatio(0, 0, 1, 1), 1.25 / tet(1), 1e-9);

    // Type 1 works per key: the factor is the target's frequency over the source's for that key.
    // Entries up to index 200 exist and are 1 past the keys, and the step ratios are left at 1.
    morph.scaleMorphType = 1;
    engine.scale().definition.computeFrequencies();
    target.definition.computeFrequencies();
    morph.rebuildMorphTable(&engine.scale(), &target, std::vector<double>(128, 1.0));
    EXPECT_NEAR(morph.morphFactors[60], target.definition.freqs[60] / engine.scale().definition.freqs[60], 1e-12);
    EXPECT_EQ(morph.morphFactors[200], 1.0);
    EXPECT_NEAR(list.noteMorphFactor(61, nullptr, nullptr, nullptr), morph.morphFactors[61], 1e-9);
    EXPECT_EQ(list.macroStepRatio(0, 0, 1, 1), 1.0);
}

TEST_F(MacroEvaluation, SnapTables)
{
    Macro& snap = add(kMacroTypeSnapToRatio);
    // With prime limit 3, the twelve snapped ratios use only primes 2 and 3: step 6 at 700 cents
    // snaps to 3/2, and step 11 to 2.
    snap.primeLimit = 3;  // primes 2 and 3
    list.updateSnapTables(-1, nullptr);
    ASSERT_EQ(snap.snappedRatios.size(), 12u);
    EXPECT_EQ(snap.snappedRatios[6].num, 3);  // 700 cents → 3/2
    EXPECT_EQ(snap.snappedRatios[6].den, 2);
    EXPECT_EQ(snap.snappedRatios[11].num, 2);
    setValue(0, 1.0);
    // At full value step 6 moves by 1.5/tet(7), while step 11 is left alone in mode 0.
    EXPECT_NEAR(list.macroStepRatio(6, 0, 1, 1), 1.5 / tet(7), 1e-9);
    EXPECT_EQ(list.macroStepRatio(11, 0, 1, 1), -1.0);  // mode 0 leaves the period

    // A stored prime limit far beyond the table: the scan stops at its end
    // and the entries stay as they were.
    snap.primeLimit = 5000;
    snap.primeSettings.edit()[1228].enabled = false;
    snap.snappedRatios.clear();
    list.updateSnapTables(0, nullptr);
    ASSERT_EQ(snap.snappedRatios.size(), 12u);
    EXPECT_EQ(snap.snappedRatios[6].value(), 1.0);
    // The most negative stored limit reaches no entry at all.
    snap.primeLimit = INT32_MIN;
    list.updateSnapTables(0, nullptr);
    EXPECT_EQ(snap.snappedRatios[6].value(), 1.0);

    // Back at limit 3, step 6 is set to 5/4 and only that step is snapped again. 81/64 is the
    // nearest 3-limit ratio, about 22 cents above 5/4.
    snap.primeLimit = 3;
    list.updateSnapTables(0, nullptr);
    engine.scale().definition.steps[6].ratio = Ratio{1.25, 1};
    list.updateSnapStep(6, -1, nullptr);
    EXPECT_EQ(snap.snappedRatios[6].num, 81);  // 5/4 within 50 cents on primes 2, 3
    EXPECT_EQ(snap.snappedRatios[6].den, 64);

    // Once the macro is bypassed, rebuilding the tables empties its snap table.
    snap.setType(-1);
    list.updateSnapTables(-1, nullptr);
    EXPECT_TRUE(snap.snappedRatios.empty());
}

}  // namespace
