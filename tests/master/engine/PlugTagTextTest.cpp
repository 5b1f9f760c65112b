// The value texts of the master editor's own tags: the number formats, one
// table of tags, and the bounds every text keeps.
#include "tests/master/engine/PlugTestSupport.h"

#include "master/engine/RareriPreferences.h"

#include "Libraries/PlugBase/IdleTimer.h"
#include "master/engine/TagTextFormat.h"
#include "tests/support/CommaLocale.h"

#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

using namespace rareri;

namespace {

// Registers a PrivateHome environment for the whole test binary. gtest owns the object, and the
// pointer is kept only so the call runs during static initialisation.
const auto* const home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

// ---- Formats ----

struct FormatCase {
    // Names the case in the failure message.
    const char* name;
    // A deferred call rather than a stored string, so the same case can be formatted again after
    // the locale changes.
    std::function<std::string()> text;
    std::string expected;
};

// Returns whatever copyTagText left up to the first NUL it wrote. The 'x' fill in a buffer larger
// than kTagTextSize makes any missing terminator or overlong write show up as extra characters in
// the result.
std::string cut(const std::string& text)
{
    char buffer[kTagTextSize + 8];
    std::memset(buffer, 'x', sizeof buffer);
    copyTagText(buffer, text);
    return buffer;
}

// The cents converter and both namings are built once; the cases capture them by reference.
TEST(TagTextFormats, WriteEachFormat)
{
    const LIMConvert cents;
    NoteNaming names, hex;
    // Only the format differs from the default naming, so key 60 reads "3Ch" here and "C3" with
    // the default.
    hex.format = kNoteFormatHex;
    // The precision argument picks the decimals: ratioText(1.25, 1, -1) gives "1.250" and a
    // precision of 2 gives "1.25". logText(1.5) in cents gives 701.96, and a precision of 1 rounds
    // it to 702.
    const FormatCase cases[] = {
        {"integer ratio", [] { return ratioText(3, 2, -1); }, "3/2"},
        {"real ratio", [] { return ratioText(1.25, 1, -1); }, "1.250"},
        {"real ratio, p=2", [] { return ratioText(1.25, 1, 2); }, "1.25"},
        {"term of 2^64", [] { return ratioText(18446744073709551616.0, 1, 0); }, "18446744073709551616"},
        {"log", [&] { return logText(1.5, cents, -1); }, "701.96"},
        {"log, p=1", [&] { return logText(1.5, cents, 1); }, "702"},
        // A drift just below 1/1 reads as no drift, not "-0.00".
        {"log rounding to zero", [&] { return logText(0.9999999, cents, -1); }, "0.00"},
        {"Hz whole", [] { return hertzText(440, -1); }, "440 Hz"},
        {"Hz fraction", [] { return hertzText(261.6256, -1); }, "261.63 Hz"},
        {"Hz rounding to whole", [] { return hertzText(439.999, -1); }, "440 Hz"},
        {"note name, no editor", [&] { return noteNumberText(60, names, -2); }, "C3"},
        {"note hex", [&] { return noteNumberText(60, hex, -2); }, "3Ch"},
        {"run and period",
         [] {
             // Indexes are shown from 1, so 0, 1 and 2 join into the run "1-3". Index 4, the last
             // of a count of 5, reads "Period".
             return stepListText({0, 1, 2, 4}, 5);
         },
         "1-3, Period"},
        {"apart",
         [] {
             return stepListText({0, 2}, 5);
         },
         "1, 3"},
        {"pair",
         [] {
             // Two neighbours stay listed apart as "1, 2", so it takes at least three indexes to
             // form a run.
             return stepListText({0, 1}, 5);
         },
         "1, 2"},
        {"none", [] { return stepListText({}, 5); }, "-"},
        {"cut at 255", [] { return cut(std::string(300, 'a')); }, std::string(255, 'a')},
        // 254 ASCII then a two-byte character: the character does not fit whole.
        {"cut before a character", [] { return cut(std::string(254, 'a') + "\xC3\xA9"); }, std::string(254, 'a')},
    };
    // The streamed name tells which case failed.
    for (const FormatCase& c : cases) EXPECT_EQ(c.text(), c.expected) << c.name;
    // The same under a host's decimal-comma locale.
    CommaDecimalLocale locale;
    // Every case runs again with a comma as the decimal sign, so a text built with
    // locale-dependent formatting would read "1,250" and fail.
    REQUIRE_COMMA_LOCALE(locale);
    for (const FormatCase& c : cases) EXPECT_EQ(c.text(), c.expected) << c.name;
}

// ---- Tags ----

class TagTexts : public ::testing::Test {
protected:
    // Makes a Plug with no host and removes it from the idle timer so no idle pass touches it
    // during a test. The test waits for the worker's start-up before reading. ReadAsTheTagSays
    // calls this again for each case, and the assignment destroys the previous instance.
    void SetUp() override
    {
        plug = std::make_unique<Plug>(nullptr);
        removeIdleInstance(plug.get());
        waitForWorker(*plug);
        // The editor object belongs to plug and must be read again after each new instance.
        editor = plug->editorObject();
    }
    std::string text(int tag)
    {
        // The "given" fill lets a tag that getDisplayText leaves untouched read back as "given",
        // as the automatic-map case expects.
        char buffer[kTagTextSize] = "given";
        plug->getDisplayText(tag, buffer, false, -1);
        return buffer;
    }

    // Declared before plug, so the empty function table exists before the instance is built and is
    // removed only after the instance is destroyed.
    ScopedOrvixTable noLibrary{OrvixFunctions{}};
    std::unique_ptr<Plug> plug;
    EditorLink* editor = nullptr;
};

struct TagCase {
    const char* name;
    // Runs on the fresh instance before its tag is read.
    std::function<void(Plug&, EditorLink&)> setUp;
    int tag;
    const char* expected;
};

using Ed = EditorLink::ContextTable;

// Holds the active Scale's own lock for the whole edit, so the definition and the live scale
// change together.
void editActive(Plug& plug, const std::function<void(ScaleDefinition&, Scale&)>& edit)
{
    ScaleHandle& active = plug.activeScale();
    std::lock_guard<Scale> lock(*active);
    edit(active->definition, *active);
}

// Inserts at position 0 of the global list under the list's mutex. A control of 4 with word 5
// reads "CC5/CC37", and a control of 5 with word 60 reads "NOTE (ANY)".
void addMacro(Plug& plug, int32_t type, int32_t control, int32_t word)
{
    std::lock_guard<std::mutex> lock(plug.macros.mutex);
    plug.macros.insertNew(0, type);
    plug.macros.macros[0]->midiControl = control;
    plug.macros.macros[0]->midiCC = word;
}

// A Bend with one step group {1, 2} and a Switch with one entry, both global.
void addLists(Plug& plug)
{
    std::lock_guard<std::mutex> lock(plug.macros.mutex);
    plug.macros.insertNew(0, kMacroTypeBend);
    // The step group holds indexes 0 and 1, which read "1, 2" at tag 650.
    plug.macros.macros[0]->stepMods.push_back(StepMod{Ratio{3, 2}, {0, 1}});
    plug.macros.macros[0]->discreteStepMods.emplace_back();
}

void holdChord(Plug& plug, std::vector<Ratio> chord)
{
    // The chord has no second member; the published object passes to heldChord.
    plug.heldChord.publish(std::make_unique<HeldChord>(HeldChord{std::move(chord), {}}));
}

// For the cases that read a fresh instance's defaults.
const auto nothing = [](Plug&, EditorLink&) {};

void mapTwice(Plug& plug)
{
    // Sort 2 is the mapping order that the two "by mapping" cases read at rows 5 and 3.
    editActive(plug, [](ScaleDefinition& d, Scale& s) { d.mapping[5] = 4, s.sort = 2; });
}

void setExportLocations(Plug&, EditorLink&)
{
    // Two locations; tags 80001 and 80002 read the second location and one past the end.
    rareriPreferences().setJSON("ExportLocations", cJSON_Parse(R"([{"path": "/music/a"}, {"path": "/music/b"}])"));
}

// Each case starts on a fresh instance. Tags in the thousands add a step or row to a base, for
// example 2000 plus the step for a step's ratio, as 2000 + 12 gives the period below.
const TagCase kTagCases[] = {
    {"period ratio", nothing, 571, "2/1"},
    {"period log", nothing, 572, "1200 cents"},
    {"interval of integer steps",
     [](Plug& p, EditorLink&) {
         // The two ratios set here give (5/4) / (9/8) = 10/9, the interval tag 11002 reads.
         editActive(p, [](ScaleDefinition& d, Scale&) { d.steps[0].ratio = {9, 8}, d.steps[1].ratio = {5, 4}; });
     },
     11002, "10/9"},
    {"tonic ratio", nothing, 2000, "1/1"},
    {"tonic log", nothing, 5000, "0.00"},
    {"tonic interval", nothing, 11000, "-"},
    {"14-bit CC", [](Plug& p, EditorLink& e) { addMacro(p, kMacroTypeBend, 4, 5), e.setContextRow(Ed::macroList, 0); }, 633,
     "CC5/CC37"},
    {"note on any channel",
     [](Plug& p, EditorLink& e) { addMacro(p, kMacroTypeBend, 5, 60), e.setContextRow(Ed::macroList, 0); }, 633,
     "NOTE (ANY)"},
    {"no Tenney limit", [](Plug& p, EditorLink& e) { addMacro(p, kMacroTypeSnapToRatio, 0, 0), e.selectedMacro = 0; },
     688, "OFF"},
    {"no reference", nothing, 736, "NONE"},
    {"tooltip on the tonic", [](Plug&, EditorLink& e) { e.graphTooltipStep = 0; }, 739, "TONIC"},
    {"tooltip on the period", [](Plug&, EditorLink& e) { e.graphTooltipStep = 12; }, 739, "PERIOD"},
    {"unmapped step", [](Plug& p, EditorLink&) { editActive(p, [](ScaleDefinition& d, Scale&) { d.mapping[3] = -1; }); },
     14003, "-"},
    {"keys of a step", nothing, 14001, "C#3"},
    // Ordered by mapping, with F3 playing step 4 as E3 does: a row names
    // the step's key among the mapped positions up to it.
    {"by mapping, the row's own key", [](Plug& p, EditorLink& e) { mapTwice(p), e.tuningTableSelectedIndex = 5; },
     14004, "F3"},
    {"by mapping, no key of the step up to the row",
     [](Plug& p, EditorLink& e) { mapTwice(p), e.tuningTableSelectedIndex = 3; }, 14004, "-"},
    {"step group", [](Plug& p, EditorLink& e) { addLists(p), e.selectedMacro = 0, e.setContextRow(Ed::macroStepList, 0); },
     650, "1, 2"},
    {"no chord held", nothing, 720, "-"},
    {"chord as intervals",
     [](Plug& p, EditorLink&) {
         // The 1/1 at the bottom is not listed; the other members are shown against it.
         holdChord(p, {{1, 1}, {5, 4}, {3, 2}});
     },
     720, "5/4, 3/2"},
    {"chord over a common denominator",
     [](Plug& p, EditorLink& e) {
         // Display mode 1 writes the chord as whole-number proportions, "4 : 5 : 6".
         holdChord(p, {{4, 1}, {5, 1}, {6, 1}}), e.chordDisplayMode = 1;
     },
     720, "4 : 5 : 6"},
    // Out of range: no row, a row past the table, values without a text.
    {"automatic map without a text",
     [](Plug& p, EditorLink&) { editActive(p, [](ScaleDefinition&, Scale& s) { s.autoMappingTag = 618; }); }, 613, "given"},
    {"statistics off", [](Plug& p, EditorLink&) { p.statsOff = true; }, 719, "-"},
    {"analyser answers -1", nothing, 716, "-"},
    {"macro list, no row", [](Plug& p, EditorLink&) { addMacro(p, kMacroTypeBend, 1, 0); }, 631, ""},
    {"macro list, row past",
     [](Plug& p, EditorLink& e) { addMacro(p, kMacroTypeBend, 1, 0), e.setContextRow(Ed::macroList, 1); }, 633, ""},
    {"adjustment, no row", nothing, 582, "-"},
    {"step list, no row", [](Plug& p, EditorLink&) { addLists(p); }, 650, "-"},
    {"step list, row past", [](Plug& p, EditorLink& e) { addLists(p), e.setContextRow(Ed::macroStepList, 1); }, 651, "-"},
    {"discrete list, row past", [](Plug& p, EditorLink& e) { addLists(p), e.setContextRow(Ed::macroDiscreteList, 1); }, 654,
     "-"},
    {"macro primes, no row", [](Plug& p, EditorLink&) { addLists(p); }, 705, "-"},
    {"setup primes, row past", [](Plug&, EditorLink& e) { e.setContextRow(Ed::setupPrimeTable, kPrimeSettingCount); }, 712,
     "-"},
    {"setup prime", [](Plug&, EditorLink& e) { e.setContextRow(Ed::setupPrimeTable, 1); }, 712, "3"},
    {"export location", setExportLocations, 80001, "/music/b"},
    {"export location past the list", setExportLocations, 80002, "-"},
};

// The fixture's SetUp has already run once; each loop pass builds another fresh instance, so no
// case sees another case's changes.
TEST_F(TagTexts, ReadAsTheTagSays)
{
    for (const TagCase& c : kTagCases) {
        SetUp();
        c.setUp(*plug, *editor);
        EXPECT_EQ(text(c.tag), c.expected) << c.name;
    }
}

// The graph tooltip over a step, then over that step's third harmonic, then
// gone: its step and harmonic indexes and the harmonic record follow.
TEST_F(TagTexts, TheGraphTooltipsIndexes)
{
    struct Shown {
        int step;
        EditorLink::GraphHarmonic harmonic;
        int stepIndex, harmonicIndex;
    };
    // A step alone gives its index and -1 for the harmonic. A harmonic record adds its index, 2. A
    // step of -1 gives -1 for both.
    const Shown cases[] = {
        {4, {}, 4, -1},
        {4, {2, 4, 3, 1, false}, 4, 2},
        {-1, {}, -1, -1},
    };
    for (const Shown& c : cases) {
        editor->graphTooltipStep.store(c.step);
        editor->setGraphTooltipHarmonic(c.harmonic);
        EXPECT_EQ(editor->graphTooltipIndex(false), c.stepIndex);
        EXPECT_EQ(editor->graphTooltipIndex(true), c.harmonicIndex);
    }
    // Clearing with an empty record must leave the defaults: -1 indexes, 1/1 and no subharmonic.
    editor->graphTooltipStep.store(4);
    editor->setGraphTooltipHarmonic({});
    const EditorLink::GraphHarmonic none = editor->graphTooltipHarmonic();
    EXPECT_EQ(std::tie(none.index, none.step, none.num, none.den, none.subharmonic),
              std::make_tuple(-1, -1, 1.0, 1.0, false))
        << "a tooltip over a step holds no harmonic";
}

// A text that combines what the engine publishes reads it all from one
// publication. Each case's two publications give the same text, and another
// one when mixed; one thread publishes them in turn while the text is read.
TEST_F(TagTexts, StepTextsReadOnePublication)
{
    using Share = std::pair<double, double>;
    struct Case {
        const char* name;
        int tag;
        double wholeA;
        Share shareA;
        double wholeB;
        Share shareB;
    };
    // Each pair puts the factor of 2 on opposite sides. In the frequency case, A has a whole
    // factor of 2 and a share of 1, and B has a whole of 1 and a share of 2, so both read the
    // same. A text taking the whole from one and the share from the other would show a factor of 1
    // or 4.
    const Case cases[] = {
        {"frequency: whole factor and adjustment", 8000 + 4, 2.0, {1.0, 1.0}, 1.0, {2.0, 1.0}},
        {"macro adjustment: global and scale share", 582, 1.0, {2.0, 1.0}, 1.0, {1.0, 2.0}},
    };
    // Row 4 is the step that tag 8000 + 4 reads.
    editor->setTuningTableContext(4);
    std::vector<Share> spare;
    // Gives every entry the same share. The vector is reused so each call only assigns into it.
    const auto publish = [&](double whole, Share share) {
        spare.assign(13, share);
        plug->publishStepAdjustments(spare, whole);
    };
    for (const Case& c : cases) {
        publish(c.wholeA, c.shareA);
        // B must read the same as A, or the race below proves nothing.
        const std::string expected = text(c.tag);
        publish(c.wholeB, c.shareB);
        ASSERT_EQ(text(c.tag), expected) << c.name;
        std::atomic<bool> reading{true};
        // Alternates A and B until the reader clears the flag.
        std::thread publisher([&] {
            for (bool a = true; reading.load(); a = !a) a ? publish(c.wholeA, c.shareA) : publish(c.wholeB, c.shareB);
        });
        int mixed = 0;
        // Any read that differs from the single-publication text counts as mixed.
        for (int i = 0; i < 200000; ++i) mixed += text(c.tag) != expected;
        reading = false;
        publisher.join();
        EXPECT_EQ(mixed, 0) << c.name;
    }
}

// Step 12 of the default 12-step scale is the period, so its ratio text must match the period tag.
TEST_F(TagTexts, PeriodStepReadsAsThePeriod) { EXPECT_EQ(text(2000 + 12), text(571)); }

TEST_F(TagTexts, KeysOfAOneStepScaleStayWithinTheBuffer)
{
    // With one step per period and all keys mapped to it, every key names the same step, so the
    // list of keys runs past the text size.
    editActive(*plug, [](ScaleDefinition& d, Scale&) {
        d.octsize = 1;
        d.mapsize = 128;
        d.mapping.assign(kNumKeys, 0);
    });
    // Sixteen '#' guard bytes past kTagTextSize show any write beyond the limit.
    char buffer[kTagTextSize + 16];
    std::memset(buffer, '#', sizeof buffer);
    plug->getDisplayText(14000, buffer, false, -1);
    // Cut at 255 characters, with the guard bytes untouched.
    EXPECT_EQ(std::strlen(buffer), 255u);
    EXPECT_EQ(std::string(buffer + kTagTextSize, 16), std::string(16, '#'));
}

TEST_F(TagTexts, ScaleMacroRatioOfAnUnknownScaleIsTheActiveScales)
{
    Ratio* own = nullptr;
    editActive(*plug, [&](ScaleDefinition&, Scale& active) {
        std::lock_guard<std::mutex> lock(active.macros.mutex);
        active.macros.insertNew(0, kMacroTypeRefFreqBend);
        // Taken inside the lock, since the macro list belongs to the active scale.
        own = active.macros.macros[0]->ratioParamPtr(kMacroRefFreqRange);
    });
    // With kNumMacros as the macro index, each of these scale arguments resolves to the active
    // scale's macro parameter.
    for (int scale : {-1, 0, 7, -5}) EXPECT_EQ(plug->macroRatioParam(kNumMacros, kMacroRefFreqRange, scale), own);
    // A parameter that holds no ratio gives null.
    EXPECT_EQ(plug->macroRatioParam(kNumMacros, kMacroPAdjPriority, -1), nullptr);
}

}  // namespace
