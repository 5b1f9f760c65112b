// The tuning publication: what reaches the library, in which order, the
// clamps, bypass and re-linking, coalescing of publication records, and the
// note filter.
#include "tests/master/engine/PlugTestSupport.h"

#include "Libraries/PlugBase/IdleTimer.h"
#include "master/engine/RareriPreferences.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace rareri;

namespace {

// Replaces the tuning library's function table with RecordingOrvix, whose static members log every
// master call by name and keep its last arguments, and checks what a Plug sends through it. A
// publish request sends the scale name, period ratio, map size, start key, reference key and note
// tunings in that order. Bypass sends a default 12-TET tuning once and then only the bypass state,
// while the plug's own table keeps changing. The frequency upper limit clamps only the library's
// copy. Parameterised runs check that like publish requests queued together reach the editor and
// the library once. The note-filter tests check the per-channel bit words built for unmapped keys
// and for control keys.
const auto* const home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

// A fake library that records every master call in order with the values.
struct RecordingOrvix {
    static inline std::vector<std::string> calls;
    static inline std::string name;
    static inline double period = 0.0;
    // The three signed-char arguments are stored as unsigned values in the order they arrive.
    static inline std::vector<int> sizes;  // map size, start key, reference key
    static inline std::array<double, kNumKeys> tunings{};
    static inline std::array<uint32_t, 64> filter{};
    static inline bool bypassedArgument = false;
    // Starts at 1 rather than null, so reading nullptr later shows RegisterMaster ran with the
    // plug's null host pointer.
    static inline const void* registeredWith = reinterpret_cast<const void*>(1);

    // Clears only the call log and the sizes; every other member keeps its last value.
    static void reset()
    {
        calls.clear();
        sizes.clear();
    }
    static OrvixFunctions table()
    {
        OrvixFunctions f;
        // Always reports that no master is present.
        f.hasMaster = [](const void*) { return false; };
        f.registerMaster = [](void* master) {
            calls.push_back("RegisterMaster");
            registeredWith = master;
        };
        f.deregisterMaster = [] { calls.push_back("DeregisterMaster"); };
        f.setScaleName = [](const char* n) {
            calls.push_back("SetScaleName");
            name = n;
        };
        f.setPeriodRatio = [](double p) {
            calls.push_back("SetPeriodRatio");
            period = p;
        };
        f.setMapSize = [](signed char v) {
            calls.push_back("SetMapSize");
            sizes.push_back(static_cast<uint8_t>(v));
        };
        f.setMapStartKey = [](signed char v) {
            calls.push_back("SetMapStartKey");
            sizes.push_back(static_cast<uint8_t>(v));
        };
        f.setRefKey = [](signed char v) {
            calls.push_back("SetRefKey");
            sizes.push_back(static_cast<uint8_t>(v));
        };
        f.setNoteTunings = [](const double* t) {
            calls.push_back("SetNoteTunings");
            std::copy(t, t + kNumKeys, tunings.begin());
        };
        f.setNoteFilter = [](const uint32_t* words) {
            calls.push_back("SetNoteFilter");
            std::copy(words, words + 64, filter.begin());
        };
        f.setMasterBypassed = [](bool on) {
            calls.push_back("SetMasterBypassed");
            bypassedArgument = on;
        };
        f.sendDump = [] { calls.push_back("SendDump"); };
        f.reinitialize = [] { calls.push_back("Reinitialize"); };
        return f;
    }
};

using Calls = std::vector<std::string>;
// The order a normal publish must follow. The default tuning sent under bypass adds SetNoteFilter
// before the tunings.
const Calls kTuningCalls{"SetScaleName",   "SetPeriodRatio", "SetMapSize",
                         "SetMapStartKey", "SetRefKey",      "SetNoteTunings"};
const Calls kDefaultTuningCalls{"SetScaleName", "SetPeriodRatio", "SetMapSize",    "SetMapStartKey",
                                "SetRefKey",    "SetNoteFilter",  "SetNoteTunings"};

Calls concat(Calls a, const Calls& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class PlugPublish : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Reset before construction and again after, so the calls made at construction never show
        // in a test's log.
        RecordingOrvix::reset();
        plug = std::make_unique<Plug>(nullptr);
        waitForWorker(*plug);
        ASSERT_TRUE(plug->masterRegistered.load());
        RecordingOrvix::reset();
    }
    // Writes the first frequencies of the active scale directly.
    void setFrequencies(std::initializer_list<double> values)
    {
        EDLHold hold(*plug);
        hold.waitForExclusive();
        ScaleHandle& active = plug->activeScale();
        std::lock_guard<Scale> lock(*active);
        size_t k = 0;
        for (double v : values) active->definition.freqs[k++] = v;
    }
    void setBypass(bool on)
    {
        plug->setParameter(kParamBypass, on ? 1.0f : 0.0f);  // posts the bypass record itself
        waitForWorker(*plug);
    }

    ScopedOrvixTable library{RecordingOrvix::table()};
    std::unique_ptr<Plug> plug;
};

TEST_F(PlugPublish, RegisteredMasterSendsTheScaleThenItsTunings)
{
    post(*plug, makePlainEntry(kEDLPublishRequest));
    EXPECT_EQ(RecordingOrvix::calls, kTuningCalls);
    EXPECT_EQ(RecordingOrvix::name, scaleName(*plug, 0));
    EXPECT_DOUBLE_EQ(RecordingOrvix::period, 2.0);
    EXPECT_EQ(RecordingOrvix::sizes, (std::vector<int>{12, 60, 60}));
}

// A limit and the four frequencies the library must receive for the inputs 0.5, NaN, 30000 and
// 440.
struct ClampCase {
    double limit;
    std::array<double, 4> library;
};

class PublishClamp : public PlugPublish, public ::testing::WithParamInterface<ClampCase> {};

TEST_P(PublishClamp, LibraryGetsTheClampedCopyTheTableKeepsTheValues)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    plug->frequencyUpperLimit = GetParam().limit;
    setFrequencies({0.5, nan, 30000.0, 440.0});
    post(*plug, makePlainEntry(kEDLPublishRequest));
    // 0.5 and NaN both reach the library as 1.0. 30000 is cut to the limit only in the 22050 case;
    // limits of 0, 1 and -5 leave it whole.
    for (size_t k = 0; k < 4; ++k) EXPECT_DOUBLE_EQ(RecordingOrvix::tunings[k], GetParam().library[k]) << k;
    // The plug's own table keeps every raw value, NaN included.
    const auto table = publishedTable(*plug);
    EXPECT_DOUBLE_EQ(table[0], 0.5);
    EXPECT_TRUE(std::isnan(table[1]));
    EXPECT_DOUBLE_EQ(table[2], 30000.0);
    EXPECT_DOUBLE_EQ(table[3], 440.0);
}

INSTANTIATE_TEST_SUITE_P(Limits, PublishClamp,
                         ::testing::Values(ClampCase{22050.0, {1.0, 1.0, 22050.0, 440.0}},
                                           ClampCase{0.0, {1.0, 1.0, 30000.0, 440.0}},
                                           ClampCase{1.0, {1.0, 1.0, 30000.0, 440.0}},
                                           ClampCase{-5.0, {1.0, 1.0, 30000.0, 440.0}}));

// "Off" lifts a limit that an earlier preference set: the library hears the
// step's own frequency again.
TEST_F(PlugPublish, UpperLimitSetBackToOffStopsClamping)
{
    VaneGlobalPreferences& preferences = rareriPreferences();
    setFrequencies({440.0, 30000.0});
    // applyGlobalPreferences posts a publish that the worker runs, so the library hears 20000
    // under "20" and 30000 again under "Off".
    for (const auto& [text, heard] : {std::pair{"20", 20000.0}, std::pair{"Off", 30000.0}}) {
        preferences.setString("Frequency Upper Limit", text);
        plug->applyGlobalPreferences();
        waitForWorker(*plug);
        EXPECT_DOUBLE_EQ(RecordingOrvix::tunings[1], heard) << text;
    }
    // Clears the preference so later tests read no limit.
    preferences.setJSON("Frequency Upper Limit", cJSON_CreateNull());
}

TEST_F(PlugPublish, BypassSendsTheDefaultTuningOnceAndThenOnlyTheState)
{
    setBypass(true);
    EXPECT_EQ(RecordingOrvix::calls, concat(kDefaultTuningCalls, {"SetMasterBypassed"}));
    EXPECT_EQ(RecordingOrvix::name, "12-TET");
    EXPECT_DOUBLE_EQ(RecordingOrvix::period, 2.0);
    EXPECT_EQ(RecordingOrvix::sizes, (std::vector<int>{12, 60, 60}));
    EXPECT_EQ(RecordingOrvix::filter, (std::array<uint32_t, 64>{}));
    EXPECT_NEAR(RecordingOrvix::tunings[69], 440.0, 1e-9);
    // The default tuning puts A at key 69 on 440 Hz, so key 60, nine steps below, gets 440 *
    // 2^(-9/12).
    EXPECT_NEAR(RecordingOrvix::tunings[60], 440.0 * std::pow(2.0, -9.0 / 12.0), 1e-9);
    EXPECT_TRUE(RecordingOrvix::bypassedArgument);

    RecordingOrvix::reset();
    // Bypass is already on, so only the state is sent again.
    setBypass(true);
    EXPECT_EQ(RecordingOrvix::calls, Calls{"SetMasterBypassed"});
    EXPECT_TRUE(RecordingOrvix::bypassedArgument);

    // While bypassed the table still changes for the synth and the editor.
    RecordingOrvix::reset();
    setFrequencies({123.0});
    post(*plug, makePlainEntry(kEDLPublishRequest));
    // The library hears nothing while bypassed, yet the table the synth and editor read takes the
    // new 123 Hz.
    EXPECT_TRUE(RecordingOrvix::calls.empty());
    EXPECT_DOUBLE_EQ(publishedTable(*plug)[0], 123.0);

    RecordingOrvix::reset();
    post(*plug, makePlainEntry(kEDLReinitialiseRequest));
    // Re-linking reinitialises the library, registers again, restores the bypass state and the
    // default tuning, then sends a dump.
    EXPECT_EQ(
        RecordingOrvix::calls,
        concat(concat({"Reinitialize", "RegisterMaster", "SetMasterBypassed"}, kDefaultTuningCalls), {"SendDump"}));
    EXPECT_EQ(RecordingOrvix::registeredWith, nullptr);
    EXPECT_TRUE(RecordingOrvix::bypassedArgument);

    RecordingOrvix::reset();
    setBypass(false);
    waitForWorker(*plug);
    // Leaving bypass sends the note filter and the state, then the full tuning of the active
    // scale.
    EXPECT_EQ(RecordingOrvix::calls, concat({"SetNoteFilter", "SetMasterBypassed"}, kTuningCalls));
}

// ---- Coalescing ----

struct CoalesceCase {
    // Kinds posted together in one batch, and the publish kinds the editor must receive
    // afterwards.
    std::vector<int32_t> queued;
    std::vector<int32_t> published;
};

class PublishCoalescing : public PlugPublish, public ::testing::WithParamInterface<CoalesceCase> {};

// Without idle time the editor queue keeps what the worker hands over.
void openEditorWithoutIdle(Plug& plug)
{
    // Taken off the idle timer, so nothing drains the editor queue. The static char stands in as a
    // window handle, and the first takeEditorKinds discards what the open itself queued.
    removeIdleInstance(&plug);
    static char window;
    plug.getEditor()->open(&window);
    takeEditorKinds(plug);
}

TEST_P(PublishCoalescing, ARunOfLikeRequestsPublishesOnce)
{
    openEditorWithoutIdle(*plug);
    {
        // The hold keeps the worker waiting until the whole batch is queued, so it handles the
        // requests as one run.
        EDLHold hold(*plug);
        hold.waitForExclusive();
        for (int32_t kind : GetParam().queued) plug->postEntry(makePlainEntry(kind));
    }
    waitForWorker(*plug);
    std::vector<int32_t> published;
    for (int32_t kind : takeEditorKinds(*plug))
        if (kind == kEDLPublishRequest || kind == kEDLForcedPublishRequest) published.push_back(kind);
    EXPECT_EQ(published, GetParam().published);
    int tunings = 0;
    for (const std::string& call : RecordingOrvix::calls) tunings += call == "SetNoteTunings";
    // The library must get one SetNoteTunings call for each publish the editor receives.
    EXPECT_EQ(tunings, static_cast<int>(GetParam().published.size()));
    plug->getEditor()->close();
}

constexpr int32_t k27 = kEDLPublishRequest;
constexpr int32_t k28 = kEDLForcedPublishRequest;

// Ten plain requests give one. A forced request absorbs a plain one queued before it, but not one
// after it. A stats request between two plain ones splits the run, so both publish.
INSTANTIATE_TEST_SUITE_P(Runs, PublishCoalescing,
                         ::testing::Values(CoalesceCase{std::vector<int32_t>(10, k27), {k27}},
                                           CoalesceCase{{k27, k28}, {k28}}, CoalesceCase{{k28, k27}, {k28, k27}},
                                           CoalesceCase{{k27, kEDLStatsRequest, k27}, {k27, k27}}));

TEST_F(PlugPublish, ForcedFlagTurnsTheNextPostIntoKind28)
{
    openEditorWithoutIdle(*plug);
    // Sets the forced flag, so the first postUpdateEntry posts a forced request and the second a
    // plain one.
    plug->rebuildMorphMacros(-1, -1);
    plug->postUpdateEntry();
    plug->postUpdateEntry();
    waitForWorker(*plug);
    std::vector<int32_t> published;
    for (int32_t kind : takeEditorKinds(*plug))
        if (kind == k27 || kind == k28) published.push_back(kind);
    EXPECT_EQ(published, (std::vector<int32_t>{k28, k27}));
    plug->getEditor()->close();
}

// ---- Note filter ----

// Sets the active scale's map: tonic 60, size 12, entry 1 unmapped.
void unmapEntry1(Plug& plug)
{
    EDLHold hold(plug);
    hold.waitForExclusive();
    ScaleHandle& active = plug.activeScale();
    std::lock_guard<Scale> lock(*active);
    // Entry 1 of the map from tonic 60 is key 61, so every key that is 1 mod 12 becomes unmapped.
    active->setMappingEntry(1, -1, true);
}

TEST_F(PlugPublish, UnmappedKeysAreFilteredOnEveryChannel)
{
    unmapEntry1(*plug);
    waitForWorker(*plug);
    plug->filterUnmappedNotes.store(true);
    RecordingOrvix::reset();
    post(*plug, makePlainEntry(kEDLNoteFilterRequest));
    ASSERT_EQ(RecordingOrvix::calls, Calls{"SetNoteFilter"});
    for (int c = 0; c < 16; ++c) {
        // Each channel has four 32-bit words covering keys 0–127, one bit per key. Keys 1, 13 and
        // 25 set bits 1, 13 and 25 of word 0, giving 0x02002002. Keys 37, 49 and 61 set bits 5, 17
        // and 29 of word 1, giving 0x20020020.
        const auto* words = &RecordingOrvix::filter[static_cast<size_t>(4 * c)];
        EXPECT_EQ(words[0], 0x02002002u) << c;
        EXPECT_EQ(words[1], 0x20020020u) << c;
        EXPECT_EQ(words[2], 0x00200200u) << c;
        EXPECT_EQ(words[3], 0x02002002u) << c;
    }
}

TEST(PlugNoteFilter, AHeldKeyThatBecomesAControlNoteIsReleasedOnceOnItsLowestChannel)
{
    ScopedOrvixTable library{OrvixFunctions{}};
    auto owned = std::make_unique<Plug>(nullptr);
    Plug& plug = *owned;
    waitForWorker(plug);
    std::vector<std::pair<int, int>> released;
    {
        EDLHold hold(plug);
        hold.waitForExclusive();
        // Assigned under the hold so the worker never reads the callback while it is being
        // replaced.
        plug.synthNoteOff = [&released](int channel, int key) { released.emplace_back(channel, key); };
    }
    plug.filterControlNotes.store(true);
    // Bits 3 and 5 mark key 62 as held on channels 3 and 5.
    plug.heldKeys[62].store((1u << 3) | (1u << 5));
    plug.heldNotes.push_back(62);
    // A Bend macro controlled by the note range 60..64 on any channel.
    auto insert = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, -1, 0);
    insert->type = kMacroTypeBend;
    post(plug, std::move(insert));
    {
        EDLHold hold(plug);
        hold.waitForExclusive();
        Macro& bend = *plug.macros.macros[0];
        bend.midiControl = 5;
        bend.midiCC = 60 | (64 << 8);
    }
    post(plug, makePlainEntry(kEDLNoteFilterRequest));
    // Key 62 falls in the controlling range 60..64, so it is released once, on channel 3, the
    // lower of its two channels.
    EXPECT_EQ(released, (std::vector<std::pair<int, int>>{{3, 62}}));
    EXPECT_TRUE(plug.heldNotes.empty());
    EXPECT_TRUE(plug.undoHistory.size() <= 1u);  // the release leaves no undo step of its own
    // Destroys the plug before released, which the callback captures by reference, goes out of
    // scope.
    owned.reset();
}

TEST(PlugNoteFilter, AStoredChannelPast15NamesNoChannel)
{
    ScopedOrvixTable library{OrvixFunctions{}};
    auto plug = std::make_unique<Plug>(nullptr);
    waitForWorker(*plug);
    plug->scaleSelectMidi[0].control = 5;
    // The channel byte in bits 16–23 holds 0x7F.
    plug->scaleSelectMidi[0].word = 60 | (61 << 8) | (0x7F << 16);  // channel 126
    auto insert = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, -1, 0);
    insert->type = kMacroTypeRandomise;
    post(*plug, std::move(insert));
    {
        EDLHold hold(*plug);
        hold.waitForExclusive();
        Macro& random = *plug->macros.macros[0];
        random.regenTrigger = 2;
        // A channel byte of 200 names no channel, so the Randomise trigger key adds no bit
        // anywhere.
        random.regenMidi = 70 | (200 << 16);
    }
    post(*plug, makePlainEntry(kEDLNoteFilterRequest));
    EXPECT_EQ(plug->controlNoteFilter, (std::array<uint32_t, 64>{}));
    // On channel 2 (stored as 3) the trigger key is set there only.
    {
        EDLHold hold(*plug);
        hold.waitForExclusive();
        plug->macros.macros[0]->regenMidi = 70 | (3 << 16);
    }
    post(*plug, makePlainEntry(kEDLNoteFilterRequest));
    std::array<uint32_t, 64> expected{};
    // Channel byte 3 is channel 2. Key 70 sits in word 70 / 32 = 2 of that channel's four, at bit
    // 70 - 64 = 6.
    expected[2 * 4 + 2] = 1u << (70 - 64);
    EXPECT_EQ(plug->controlNoteFilter, expected);
}

}  // namespace
