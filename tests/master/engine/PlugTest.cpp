// The master effect: a new instance, registration with the tuning library,
// the apply frame, already-applied records, scale and list operations.
#include "tests/master/engine/PlugTestSupport.h"

#include "Libraries/PlugBase/IdleTimer.h"
#include "Platform/os/Folders.h"
#include "master/engine/RareriEditorTags.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <sys/stat.h>
#include <fstream>
#include <functional>
#include <limits>
#include <semaphore>
#include <thread>

using namespace rareri;

namespace {

// Registers the PrivateHome environment once for this binary; gtest takes ownership.
const auto* const home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

// Each test runs with no tuning library unless it installs its own fake.
class PlugTest : public ::testing::Test {
protected:
    // An empty function table stands for a missing tuning library for the whole test.
    ScopedOrvixTable noLibrary{OrvixFunctions{}};
};

// Null host.
std::unique_ptr<Plug> makePlug() { return std::make_unique<Plug>(nullptr); }

// Dereferences the handle without locking; callers lock where they read definition fields.
Scale& scale0(Plug& plug) { return *plug.scaleAt(0); }

// The tuning as published now.
std::array<double, kNumKeys> publishNow(Plug& plug)
{
    // The forced publish record makes the worker publish even when a plain request would be folded
    // into an earlier one. The table read afterwards is the current tuning.
    plug.requestTuningUpdate(false, -2, -1, -1, false);
    post(plug, makePlainEntry(kEDLForcedPublishRequest));
    return publishedTable(plug);
}

// Scale 0 gets a Randomise macro, set off zero: its random amounts are heard.
void addRandomiseOffZero(Plug& plug)
{
    // List 0 is scale 0's own macro list; -1 is the global list, as the other tests use them.
    auto randomise = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, 0, 0);
    randomise->type = kMacroTypeRandomise;
    post(plug, std::move(randomise));
    {
        // With the worker held off, the macro can be written directly.
        EDLHold hold(plug);
        hold.waitForExclusive();
        scale0(plug).macros.macros[0]->randomModAmount = Ratio{9.0, 8.0};
    }
    // Moves the scale macro parameter away from zero so the random amount detunes the steps.
    plug.setParameter(kScaleMacroParamOffset, 0.75f);
}

// ---- A new instance ----

TEST_F(PlugTest, NewInstanceHoldsOneScaleAndAnswersTheFallback)
{
    auto plug = makePlug();
    EXPECT_EQ(plug->scaleCount(), 1);
    EXPECT_EQ(plug->activeIndex.load(), 0);
    EXPECT_EQ(plug->morphIndex.load(), 0);
    EXPECT_EQ(plug->referenceIndex.load(), -1);
    // Out-of-range indexes in both directions (1 for a one-scale list, and -1) answer the fallback
    // handle rather than a real scale.
    ScaleHandle* fallback = &plug->fallback();
    EXPECT_NE(&plug->scaleAt(0), fallback);
    EXPECT_EQ(&plug->scaleAt(1), fallback);
    EXPECT_EQ(&plug->scaleAt(-1), fallback);
    // A reference index of -1 means no reference, and so does one equal to the scale count. The
    // index -2 below means the morph scale.
    EXPECT_EQ(&plug->referenceScale(), fallback);
    plug->referenceIndex.store(plug->scaleCount());
    EXPECT_EQ(&plug->referenceScale(), fallback);
    plug->referenceIndex.store(-2);
    EXPECT_EQ(&plug->referenceScale(), &plug->morphScale());
    EXPECT_NE(&plug->referenceScale(), fallback);
    // While the list is being replaced, the active scale answers the fallback.
    plug->listBeingReplaced.store(true);
    EXPECT_EQ(&plug->activeScale(), fallback);
    plug->listBeingReplaced.store(false);
    EXPECT_NE(&plug->activeScale(), fallback);
}

// The product's folders are made for the user and the user's group.
TEST_F(PlugTest, TheUserFoldersAreMadeWritableForTheGroup)
{
    // One folder per process id, so parallel runs do not share it.
    const std::string data = std::filesystem::temp_directory_path() / ("orvix-folders-" + std::to_string(::getpid()));
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    // A zero mask during construction makes the modes checked below the ones the code asks for,
    // not ones narrowed by the process mask.
    const mode_t savedMask = ::umask(0);
    makePlug();
    ::umask(savedMask);
    // Read while XDG_DATA_HOME still points at the temporary folder.
    const std::string presets = userProductPresetsFolder("Orvix Rareri");
    ::unsetenv("XDG_DATA_HOME");
    for (const std::string& folder : {data + "/Halvane/Orvix Rareri", presets + "Scales"}) {
        struct stat info {};
        ASSERT_EQ(::stat(folder.c_str(), &info), 0) << folder;
        EXPECT_EQ(info.st_mode & 0777, 0775u) << folder;
    }
    std::filesystem::remove_all(data);
}

TEST_F(PlugTest, IdentityAndCapabilities)
{
    auto plug = makePlug();
    char text[kPlugTextSize];
    ASSERT_TRUE(plug->getProductString(text));
    EXPECT_STREQ(text, "Orvix Rareri");
    ASSERT_TRUE(plug->getVendorString(text));
    EXPECT_STREQ(text, "Halvane");
    EXPECT_EQ(plug->getVendorVersion(), 109);
    EXPECT_EQ(plug->getProductCode(), 0x4F52564D);  // 'ORVM'
    char bypass[] = "bypass";
    char other[] = "offline";
    EXPECT_EQ(plug->canDo(bypass), 1);
    EXPECT_EQ(plug->canDo(other), 0);
    // Packs four characters into an int with the first in the top byte.
    const auto code = [](const char* c) { return (c[0] << 24) | (c[1] << 16) | (c[2] << 8) | c[3]; };
    // Only the "KYRR" selector is answered here; any other falls through to the PlugBaseEDL
    // answer.
    EXPECT_EQ(plug->vendorSpecific(code("KYRR"), code("pitc"), nullptr, 0), 1);
    EXPECT_EQ(plug->vendorSpecific(code("KYRX"), code("pitc"), nullptr, 0),
              plug->PlugBaseEDL::vendorSpecific(code("KYRX"), code("pitc"), nullptr, 0));
    EXPECT_TRUE(plug->setBypass(true));
    EXPECT_EQ(plug->getParameter(kParamBypass), 1.0f);
    // Three units, and the global macro parameters sit in unit 2.
    EXPECT_EQ(plug->getNumUnits(), 3);
    EXPECT_EQ(plug->getParameterUnit(kGlobalMacroParamOffset), 2);
}

TEST_F(PlugTest, VelocitySensitivityShowsOnePercentSign)
{
    auto plug = makePlug();
    // Converts a plain value to the normalised one, so the cases give values as the user sees
    // them.
    const auto text = [&](int32_t index, float plain) {
        char buffer[kPlugTextSize] = {};
        plug->getParameterText(index, buffer, false, -1, plug->toNormalised(index, plain));
        return std::string(buffer);
    };
    EXPECT_EQ(text(7, 0), "OFF");  // Synth Vel Sense
    EXPECT_EQ(text(7, 100), "100%");
}

TEST_F(PlugTest, SampleRateOfZeroChangesNothing)
{
    auto plug = makePlug();
    waitForWorker(*plug);
    const float before = plug->getSampleRate();
    // A rate of zero is ignored: the rate stays and nothing is queued for the worker.
    plug->setSampleRate(0.0f);
    EXPECT_EQ(plug->getSampleRate(), before);
    EXPECT_EQ(plug->entryQueue.size_approx(), 0u);
}

// ---- Registration with the tuning library ----

TEST(PlugRegistration, WithAFakeLibrary)
{
    // library says whether a function table is installed and hasMaster whether the fake reports an
    // existing master. The remaining fields are the expected call counts and the expected
    // registered flag.
    struct Case {
        const char* name;
        bool library;
        bool hasMaster;
        int registers;
        int deregisters;
        bool registered;
    };
    // With no library the instance makes no call and still reports itself registered; with a
    // master already present it neither registers nor deregisters.
    const Case cases[] = {
        {"no master yet", true, false, 1, 1, true},
        {"a master exists", true, true, 0, 0, false},
        {"library missing", false, false, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset for every case, so the counters count only that case.
        FakeOrvix::reset(c.hasMaster);
        ScopedOrvixTable table(c.library ? FakeOrvix::table() : OrvixFunctions{});
        auto plug = makePlug();
        EXPECT_EQ(plug->masterRegistered.load(), c.registered);
        EXPECT_EQ(FakeOrvix::registerCalls, c.registers);
        if (c.registers) {
            // Each registration passes null.
            EXPECT_EQ(FakeOrvix::registeredWith, nullptr);
        }
        EXPECT_EQ(FakeOrvix::deregisterCalls, 0);
        // The destructor deregisters only an instance that registered.
        plug.reset();
        EXPECT_EQ(FakeOrvix::deregisterCalls, c.deregisters);
    }
}

// A re-link the worker is applying while the instance goes registers again
// after the destructor deregistered: that registration is taken back too.
// The re-link goes on only once the destructor has deregistered.
std::binary_semaphore relinkStarted{0};
// Both semaphores start empty, so each acquire waits for its matching release.
std::binary_semaphore firstDeregistered{0};

TEST(PlugRegistration, ARelinkDuringTeardownLeavesNoRegistration)
{
    FakeOrvix::reset(false);
    OrvixFunctions functions = FakeOrvix::table();
    // The worker signals that the re-link has begun, then blocks until the destructor's first
    // deregistration. The re-link's registration therefore lands after teardown started.
    functions.reinitialize = [] {
        relinkStarted.release();
        firstDeregistered.acquire();
    };
    // Counts every deregistration, and the first one lets the blocked re-link go on.
    functions.deregisterMaster = [] {
        if (++FakeOrvix::deregisterCalls == 1) firstDeregistered.release();
    };
    ScopedOrvixTable table(functions);
    auto plug = makePlug();
    waitForWorker(*plug);
    plug->postEntry(makePlainEntry(kEDLReinitialiseRequest));
    // Destruction starts only once the worker is inside the re-link.
    relinkStarted.acquire();
    plug.reset();
    // One registration at construction and one from the re-link; each is taken back.
    EXPECT_EQ(FakeOrvix::registerCalls, 2);
    EXPECT_EQ(FakeOrvix::deregisterCalls, 2);
}

TEST(PlugRegistration, MissingHasMasterCountsAsNoMaster)
{
    FakeOrvix::reset(true);
    OrvixFunctions f = FakeOrvix::table();
    // With no hasMaster function, the fake's existing master goes unseen and the instance
    // registers.
    f.hasMaster = nullptr;
    ScopedOrvixTable table(f);
    auto plug = makePlug();
    EXPECT_TRUE(plug->masterRegistered.load());
    EXPECT_EQ(FakeOrvix::registerCalls, 1);
}

TEST(PlugRegistration, StatusQueriesAnswerZeroWhenMissing)
{
    ScopedOrvixTable table{OrvixFunctions{}};
    EXPECT_EQ(callGetNumOrvixClients(), 0);
    EXPECT_EQ(callGetNumMidiClients(), 0);
    EXPECT_FALSE(callHasIPC());
    EXPECT_FALSE(callHasMaster(nullptr));
}

// The registered master publishes on the worker; bypass goes to the library.
TEST(PlugRegistration, RegisteredMasterPublishesAndReportsBypass)
{
    FakeOrvix::reset(false);
    ScopedOrvixTable table(FakeOrvix::table());
    auto plug = makePlug();
    waitForWorker(*plug);
    // The start-up publication reaches the library at least once.
    EXPECT_GE(FakeOrvix::tuningCalls, 1);
    FakeOrvix::bypassCalls = 0;
    plug->setParameter(kParamBypass, 1.0f);  // the parameter alone asks for the bypass record
    waitForWorker(*plug);
    EXPECT_TRUE(plug->bypassed.load());
    EXPECT_EQ(FakeOrvix::bypassCalls, 1);
    const int tunings = FakeOrvix::tuningCalls;
    // Bypassed, a publish request sends no tuning.
    post(*plug, makePlainEntry(kEDLPublishRequest));
    EXPECT_EQ(FakeOrvix::tuningCalls, tunings);  // bypassed: nothing sent
}

TEST(PlugRegistration, ARunOfPublishRequestsPublishesOnce)
{
    FakeOrvix::reset(false);
    ScopedOrvixTable table(FakeOrvix::table());
    auto plug = makePlug();
    waitForWorker(*plug);
    struct Case {
        std::vector<int32_t> kinds;
        int publications;
    };
    // Posted together, ten plain requests publish once, and a forced request after a plain one
    // adds nothing. A forced request followed by a plain one publishes twice.
    for (const Case& c : {Case{std::vector<int32_t>(10, kEDLPublishRequest), 1},
                          Case{{kEDLPublishRequest, kEDLForcedPublishRequest}, 1},
                          Case{{kEDLForcedPublishRequest, kEDLPublishRequest}, 2}}) {
        const int before = FakeOrvix::tuningCalls;
        {
            // The hold keeps the worker away until every record in the run is queued.
            EDLHold hold(*plug);
            hold.waitForExclusive();
            for (int32_t kind : c.kinds) plug->postEntry(makePlainEntry(kind));
        }
        waitForWorker(*plug);
        EXPECT_EQ(FakeOrvix::tuningCalls - before, c.publications) << c.kinds.size();
    }
}

TEST(PlugRegistration, AnEditorChangeOfTheActiveScaleIsPublished)
{
    FakeOrvix::reset(false);
    ScopedOrvixTable table(FakeOrvix::table());
    auto plug = makePlug();
    waitForWorker(*plug);
    const int before = FakeOrvix::tuningCalls;
    {
        EDLHold hold(*plug);
        hold.waitForExclusive();
        Scale& active = *plug->activeScale();
        std::lock_guard<Scale> lock(active);
        // Changes the live scale directly, not through a record; the worker must still notice and
        // publish once.
        active.setRefFreq(true, 300.0);
    }
    waitForWorker(*plug);
    EXPECT_EQ(FakeOrvix::tuningCalls, before + 1);
    // Key 60 is the default reference key, so it now sounds at the new 300 Hz.
    EXPECT_NEAR(publishedTable(*plug)[60], 300.0, 1e-9);
}

// A ratio for a step past the last slot changes nothing, is undone with
// 1/1 and still republishes the active scale.
TEST(PlugRegistration, ARatioPastTheLastStepRecordsOneOverOneAndPublishes)
{
    FakeOrvix::reset(false);
    ScopedOrvixTable table(FakeOrvix::table());
    auto plug = makePlug();
    waitForWorker(*plug);
    // Empties the histories so the size checks count only this record.
    plug->clearHistories();
    const auto before = publishedTable(*plug);
    const int tunings = FakeOrvix::tuningCalls;
    // kMaxStepsPerPeriod is one past the last slot.
    post(*plug, std::make_unique<RatioEDLEntry>(0, 3.0, 2.0, true, kMaxStepsPerPeriod));
    EXPECT_EQ(FakeOrvix::tuningCalls, tunings + 1);
    EXPECT_EQ(publishedTable(*plug), before);
    ASSERT_EQ(plug->undoHistory.size(), 1u);
    const auto& undo = static_cast<const RatioEDLEntry&>(*plug->undoHistory.back());
    EXPECT_EQ(undo.step, kMaxStepsPerPeriod);
    EXPECT_EQ(std::make_pair(undo.num, undo.den), std::make_pair(1.0, 1.0));
    EXPECT_TRUE(undo.update);
    // A negative step adds nothing to the history, unlike the step past the end.
    post(*plug, std::make_unique<RatioEDLEntry>(0, 3.0, 2.0, true, -1));
    EXPECT_EQ(plug->undoHistory.size(), 1u);  // a negative step stays refused
}

TEST(PlugRegistration, RenamingTheActiveScaleWhileBypassedCallsNoLibrary)
{
    FakeOrvix::reset(false);
    ScopedOrvixTable table(FakeOrvix::table());
    auto plug = makePlug();
    waitForWorker(*plug);
    // Renaming the active scale while not bypassed sends one dump to the library.
    post(*plug, std::make_unique<ScaleNameEDLEntry>(0, "shown"));
    EXPECT_EQ(FakeOrvix::dumpCalls, 1);
    const int names = FakeOrvix::nameCalls;
    // The bypass record itself sends one name, that of the default tuning.
    plug->setParameter(kParamBypass, 1.0f);
    post(*plug, makePlainEntry(kEDLBypassRequest));
    const int namesAfterBypass = FakeOrvix::nameCalls;  // the default tuning's name
    EXPECT_EQ(namesAfterBypass, names + 1);
    // The name is stored, yet no call reaches the library while bypassed.
    post(*plug, std::make_unique<ScaleNameEDLEntry>(0, "hidden"));
    EXPECT_EQ(scaleName(*plug, 0), "hidden");
    EXPECT_EQ(FakeOrvix::nameCalls, namesAfterBypass);
    EXPECT_EQ(FakeOrvix::dumpCalls, 1);
}

// ---- Records the editor has already applied ----

struct AppliedCase {
    const char* name;
    // Puts the live state in the edited value before the record arrives.
    std::function<void(Plug&)> editorChange;
    std::function<EDLEntryPtr()> record;  // carries the previous value, update/apply clear
    // Reads the value under test after the worker is done.
    std::function<double(Plug&)> read;
    double previous;
    double edited;
};

// The update (or apply) flag of the records that carry one.
bool updateOrApplyFlag(const EDLEntry& e)
{
    // Records of any other kind carry no such flag and read false.
    if (auto* steps = dynamic_cast<const StepsEDLEntry*>(&e)) return steps->update;
    if (auto* map = dynamic_cast<const MapEDLEntry*>(&e)) return map->update;
    if (auto* freq = dynamic_cast<const RefFreqEDLEntry*>(&e)) return freq->update;
    if (auto* key = dynamic_cast<const RefKeyEDLEntry*>(&e)) return key->update;
    if (auto* param = dynamic_cast<const MacroParamEDLEntry*>(&e)) return param->apply;
    return false;
}

// Built on PlugTest, so every case also runs without a library.
class AlreadyApplied : public PlugTest, public ::testing::WithParamInterface<AppliedCase> {};

TEST_P(AlreadyApplied, IsStoredForUndoAndChangesNothing)
{
    const AppliedCase& c = GetParam();
    auto plug = makePlug();
    // A Snap to ratio macro for the macro-setting case.
    auto insert = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, -1, 0);
    insert->type = kMacroTypeSnapToRatio;
    post(*plug, std::move(insert));
    plug->clearHistories();
    // A static object gives open a non-null parent address that lasts for the whole run.
    static char window;
    plug->getEditor()->open(&window);
    // Drains the editor's queue so the check below sees only kinds sent after this point.
    takeEditorKinds(*plug);
    {
        EDLHold hold(*plug);
        hold.waitForExclusive();
        // The edit and its record happen under one hold, so the worker first sees the record with
        // the state already edited.
        c.editorChange(*plug);
        plug->postEntry(c.record());
    }
    waitForWorker(*plug);
    // Each c.record() call builds a new record; this one only supplies the kind.
    const int32_t kind = c.record()->kind;
    // The record carried the previous value with update clear, so it did not set that value back.
    EXPECT_DOUBLE_EQ(c.read(*plug), c.edited);
    ASSERT_EQ(plug->undoHistory.size(), 1u);
    EDLEntry& stored = *plug->undoHistory.back();
    EXPECT_EQ(stored.kind, kind);
    // The stored copy has the flag set, so undo really applies the previous value.
    EXPECT_TRUE(updateOrApplyFlag(stored));
    // A macro setting comes back to the editor that shows its list anyway.
    if (kind != kEDLMacroParam) {
        // An already-applied record is not echoed back to the editor that made it.
        for (int32_t k : takeEditorKinds(*plug)) EXPECT_NE(k, kind);
    }

    post(*plug, std::make_unique<EDLEntry>(kEDLUndo, false));
    EXPECT_DOUBLE_EQ(c.read(*plug), c.previous);
    post(*plug, std::make_unique<EDLEntry>(kEDLRedo, false));
    EXPECT_DOUBLE_EQ(c.read(*plug), c.edited);
}

// In each case the editor sets the second number and the record carries the first. For example,
// the steps case sets 7 steps while the record carries 12, and undo must bring back 12.
INSTANTIATE_TEST_SUITE_P(
    Kinds, AlreadyApplied,
    ::testing::Values(AppliedCase{"steps", [](Plug& p) { scale0(p).setNumSteps(7); },
                                  [] { return EDLEntryPtr(new StepsEDLEntry(0, 12, false)); },
                                  [](Plug& p) { return double(stepCount(p, 0)); }, 12, 7},
                      AppliedCase{"map", [](Plug& p) { scale0(p).setMapSize(7); },
                                  [] { return EDLEntryPtr(new MapEDLEntry(0, 12, 60, false)); },
                                  [](Plug& p) {
                                      std::lock_guard<Scale> lock(scale0(p));
                                      return double(scale0(p).definition.mapsize);
                                  },
                                  12, 7},
                      AppliedCase{"refFreq", [](Plug& p) { scale0(p).setRefFreq(true, 300.0); },
                                  [] { return EDLEntryPtr(new RefFreqEDLEntry(0, kDefaultRefFreq, false)); },
                                  [](Plug& p) {
                                      std::lock_guard<Scale> lock(scale0(p));
                                      return scale0(p).definition.reffreq;
                                  },
                                  kDefaultRefFreq, 300.0},
                      AppliedCase{"refKey", [](Plug& p) { scale0(p).setRefKey(62, true); },
                                  [] { return EDLEntryPtr(new RefKeyEDLEntry(0, 60, false)); },
                                  [](Plug& p) {
                                      std::lock_guard<Scale> lock(scale0(p));
                                      return double(scale0(p).definition.refkey);
                                  },
                                  60, 62},
                      AppliedCase{"macroParam", [](Plug& p) { p.macros.macroAt(0)->setParam(kMacroSnapPrimeLimit, 7); },
                                  [] {
                                      auto e = std::make_unique<MacroParamEDLEntry>(-1, 0, kMacroSnapPrimeLimit, 5.0);
                                      e->apply = false;
                                      return EDLEntryPtr(std::move(e));
                                  },
                                  [](Plug& p) { return p.macros.macroAt(0)->getParam(kMacroSnapPrimeLimit); }, 5, 7}),
    [](const ::testing::TestParamInfo<AppliedCase>& info) { return std::string(info.param.name); });

// ---- Records with no effect at all ----

TEST_F(PlugTest, RecordsWithoutEffect)
{
    auto plug = makePlug();
    waitForWorker(*plug);
    static char window;
    plug->getEditor()->open(&window);
    takeEditorKinds(*plug);
    // Applies directly under an exclusive hold. A record without effect must leave no inverse and
    // must leave ownership of the entry with the caller.
    auto probe = [&](EDLEntryPtr entry) {
        EDLEntryList inverse;
        EDLHold hold(*plug);
        hold.waitForExclusive();
        const bool present = entry != nullptr;
        plug->applyEntry(entry, inverse);
        EXPECT_TRUE(inverse.empty());
        EXPECT_EQ(entry != nullptr, present);  // still the caller's
    };
    // These kinds, a null entry, records for a scale one past the list, and creator changes on two
    // tags outside the tag range must each do nothing.
    for (int32_t kind : {0, 32, 39, 40, 48, 49, 59}) probe(std::make_unique<EDLEntry>(kind));
    probe(nullptr);
    probe(std::make_unique<StepsEDLEntry>(plug->scaleCount(), 5));
    probe(std::make_unique<ScaleNameEDLEntry>(plug->scaleCount(), "x"));
    for (int32_t tag : {std::numeric_limits<int32_t>::min(), 99999})
        probe(std::make_unique<ScaleCreatorEDLEntry>(ScaleCreatorEDLEntry::kParamChange, 0, tag));
    // Nothing changed: still 12 steps, one scale, and no record sent to the editor.
    EXPECT_EQ(stepCount(*plug, 0), 12);
    EXPECT_EQ(plug->scaleCount(), 1);
    EXPECT_TRUE(takeEditorKinds(*plug).empty());
}

TEST_F(PlugTest, NothingAppliesOnceTheWorkerStopped)
{
    auto plug = makePlug();
    // After the stop, records applied directly change nothing and leave no inverse.
    plug->stopWorker();
    EDLEntryList inverse;
    EDLEntryPtr steps = std::make_unique<StepsEDLEntry>(0, 5);
    plug->applyEntry(steps, inverse);
    EDLEntryPtr insert = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kInsertDefault);
    static_cast<ScaleListEDLEntry&>(*insert).scale = 0;
    plug->applyEntry(insert, inverse);
    bool parked = false;
    EDLEntryPtr load = std::make_unique<LoadFromJSONEDLEntry>(&parked);
    plug->applyEntry(load, inverse);  // returns at once, the flag untouched
    EXPECT_FALSE(parked);
    EXPECT_TRUE(inverse.empty());
    EXPECT_EQ(stepCount(*plug, 0), 12);
    EXPECT_EQ(plug->scaleCount(), 1);
}

// ---- Scale and list operations ----

TEST_F(PlugTest, ScaleOperationsRefuseBadArguments)
{
    auto plug = makePlug();
    waitForWorker(*plug);
    EDLHold hold(*plug);
    hold.waitForExclusive();
    Scale& s = scale0(*plug);
    std::lock_guard<Scale> lock(s);
    // 0 and 2049 are refused and 12 is kept, so the step count stays 12 through all three.
    for (int n : {0, 2049, 12}) {
        s.setNumSteps(n);
        EXPECT_EQ(s.definition.octsize, 12) << n;
    }
    struct FreqCase {
        double in;
        double out;
    };
    // In order: 0.0001 is raised to 0.001 and 440 is kept. -5 is refused, leaving the 440 just
    // set, and NaN becomes 0.001.
    for (const FreqCase& c : {FreqCase{0.0001, 0.001}, FreqCase{440.0, 440.0}, FreqCase{-5.0, 440.0},
                              FreqCase{std::numeric_limits<double>::quiet_NaN(), 0.001}}) {
        s.setRefFreq(true, c.in);
        EXPECT_DOUBLE_EQ(s.definition.reffreq, c.out) << c.in;
    }
    const std::vector<int> mapping = s.definition.mapping;
    // A mapping of 127 entries is refused whole.
    s.setMapping(std::vector<int>(127, 0), true);
    EXPECT_EQ(s.definition.mapping, mapping);
    s.setTonicKey(128, true);
    EXPECT_EQ(s.definition.tonickey, 60);
    // An entry at index mapsize is one past the end and is refused.
    s.setMappingEntry(s.definition.mapsize, 0, true);
    EXPECT_EQ(s.definition.mapping, mapping);
    // A step equal to the step count, 12, is stored as -1, unmapped.
    s.setMappingEntry(1, 12, true);
    EXPECT_EQ(s.definition.mapping[1], -1);
    {
        std::lock_guard<std::mutex> macroLock(plug->macros.mutex);
        plug->macros.insertNew(0, kMacroTypeBend);
        // Index 1 is past the end of a one-macro list, so the removal is refused.
        plug->macros.removeAt(1);
        EXPECT_EQ(plug->macros.count(), 1);
    }
    // 817 names no table. The macro table answers only for macro 0, the one Bend inserted above; 1
    // and -1 give null.
    EXPECT_EQ(plug->primeTable(817, 0), nullptr);
    EXPECT_EQ(plug->primeTable(kGUISetupPrimeTable, 0), &plug->primeSettings);
    EXPECT_NE(plug->primeTable(kGUIMacroPrimeTable, 0), nullptr);
    EXPECT_EQ(plug->primeTable(kGUIMacroPrimeTable, 1), nullptr);
    EXPECT_EQ(plug->primeTable(kGUIMacroPrimeTable, -1), nullptr);
    // Only global macro 0 exists, so macro 1 gives null.
    EXPECT_EQ(plug->macroRatioParam(1, kMacroRefFreqRange, -1), nullptr);
    EXPECT_NE(plug->macroRatioParam(0, kMacroRefFreqRange, -1), nullptr);
}

// Three scales named A, B, C, active 0, histories empty.
void makeThreeScales(Plug& plug)
{
    // Default scales at positions 1 and 2 follow scale 0.
    for (int position : {1, 2}) {
        auto insert = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kInsertDefault);
        insert->scale = position;
        post(plug, std::move(insert));
    }
    const char* names[] = {"A", "B", "C"};
    for (int i = 0; i < 3; ++i) post(plug, std::make_unique<ScaleNameEDLEntry>(i, names[i]));
    // The second argument 0 selects the active scale; a later test uses 1 for the morph scale.
    auto select = std::make_unique<ScaleEDLEntry>(0, 0);
    select->force = true;
    post(plug, std::move(select));
    plug.clearHistories();
}

TEST_F(PlugTest, MoveReordersAndKeepsTheActiveScale)
{
    auto plug = makePlug();
    makeThreeScales(*plug);
    ASSERT_EQ(plug->scaleCount(), 3);
    auto move = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kMove);
    // New position i takes old scale indices[i], giving C, A, B. Active scale A moves from 0 to 1.
    // The undo record {1, 2, 0} lists where each old scale now sits.
    move->indices = {2, 0, 1};
    post(*plug, std::move(move));
    EXPECT_EQ(scaleName(*plug, 0), "C");
    EXPECT_EQ(scaleName(*plug, 1), "A");
    EXPECT_EQ(scaleName(*plug, 2), "B");
    EXPECT_EQ(plug->activeIndex.load(), 1);
    // The Scale parameter is brought in line on idle, not by the move itself.
    plug->idle();  // the Scale parameter follows the moved scale
    waitForWorker(*plug);
    EXPECT_FLOAT_EQ(plug->getPlain(kParamScale), 1.0f);
    ASSERT_EQ(plug->undoHistory.size(), 1u);
    auto* undo = dynamic_cast<ScaleListEDLEntry*>(plug->undoHistory.back().get());
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(undo->action, ScaleListEDLEntry::kMove);
    EXPECT_EQ(undo->indices, (std::vector<int32_t>{1, 2, 0}));

    post(*plug, std::make_unique<EDLEntry>(kEDLUndo, false));
    EXPECT_EQ(scaleName(*plug, 0), "A");
    EXPECT_EQ(plug->activeIndex.load(), 0);
}

TEST_F(PlugTest, BadMovesChangeNothing)
{
    auto plug = makePlug();
    makeThreeScales(*plug);
    for (const std::vector<int32_t>& order : {std::vector<int32_t>{}, std::vector<int32_t>{0, 1},
                                              std::vector<int32_t>{0, 0, 1}, std::vector<int32_t>{0, 1, 3}}) {
        auto move = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kMove);
        move->indices = order;
        post(*plug, std::move(move));
    }
    EXPECT_EQ(scaleName(*plug, 0), "A");
    EXPECT_TRUE(plug->undoHistory.empty());
}

// A macro names its morph target and drift scale by list position: the
// positions follow a move and an insert as the morph index does, and an undo
// takes them back with the scales.
TEST_F(PlugTest, MacroScalePositionsFollowMovesAndInsertsThroughUndoAndRedo)
{
    auto plug = makePlug();
    makeThreeScales(*plug);
    // The same morph macro goes into the global list and into scale 0's list.
    for (int32_t list : {-1, 0}) {
        auto insert = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, list, 0);
        insert->type = kMacroTypeScaleMorph;
        post(*plug, std::move(insert));
        post(*plug, std::make_unique<MacroParamEDLEntry>(list, 0, kMacroScaleMorphFixedScale, 1.0));
        post(*plug, std::make_unique<MacroParamEDLEntry>(list, 0, kMacroScaleMorphScale, 2.0));  // "C"
    }
    // The drift scale is set only on the global macro.
    post(*plug, std::make_unique<MacroParamEDLEntry>(-1, 0, kMacroTransposeDriftScale, 1.0));  // "B"
    plug->clearHistories();
    // The global macro's target and drift scale, and the target of the
    // macro that scale "A" holds, as names.
    const auto named = [&] {
        const Macro& global = *plug->macros.macroAt(0);
        for (int i = 0; i < plug->scaleCount(); ++i)
            if (scaleName(*plug, i) == "A")
                return scaleName(*plug, global.scaleIndex) + scaleName(*plug, global.driftScale) +
                       scaleName(*plug, plug->scaleAt(i)->macros.macroAt(0)->scaleIndex);
        return std::string("no A");
    };
    ASSERT_EQ(named(), "CBC");
    const auto step = [&](int32_t kind) { post(*plug, std::make_unique<EDLEntry>(kind, false)); };

    auto move = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kMove);
    move->indices = {2, 0, 1};  // C, A, B
    post(*plug, std::move(move));
    // C moved to position 0, so the global target index follows it from 2 to 0.
    EXPECT_EQ(plug->macros.macroAt(0)->scaleIndex, 0);
    EXPECT_EQ(named(), "CBC") << "after the move";
    step(kEDLUndo);
    EXPECT_EQ(plug->macros.macroAt(0)->scaleIndex, 2);
    EXPECT_EQ(named(), "CBC") << "after its undo";
    step(kEDLRedo);
    EXPECT_EQ(named(), "CBC") << "after its redo";
    // Back to A, B, C before the insert.
    step(kEDLUndo);

    auto insert = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kInsertDefault);
    insert->scale = 0;
    post(*plug, std::move(insert));
    // The insert at 0 pushes C to position 3.
    EXPECT_EQ(plug->macros.macroAt(0)->scaleIndex, 3);
    EXPECT_EQ(named(), "CBC") << "after the insert";
    step(kEDLUndo);
    EXPECT_EQ(plug->scaleCount(), 3);
    EXPECT_EQ(named(), "CBC") << "after its undo";
    step(kEDLRedo);
    EXPECT_EQ(named(), "CBC") << "after its redo";
}

TEST_F(PlugTest, RemoveMovesTheIndexesDownAndUndoPutsTheScalesBack)
{
    auto plug = makePlug();
    makeThreeScales(*plug);
    auto insert = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kInsertDefault);
    // D at position 3 becomes active, B (position 1) the morph scale and, below, the reference.
    insert->scale = 3;
    post(*plug, std::move(insert));
    post(*plug, std::make_unique<ScaleNameEDLEntry>(3, "D"));
    auto active = std::make_unique<ScaleEDLEntry>(3, 0);
    post(*plug, std::move(active));
    auto morph = std::make_unique<ScaleEDLEntry>(1, 1);
    post(*plug, std::move(morph));
    plug->referenceIndex.store(1);
    plug->clearHistories();

    auto remove = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kRemove);
    // Removing B and D leaves A and C. The active index moves to C at 1 and morph to 0. The
    // reference loses its scale and becomes -1.
    remove->indices = {1, 3};
    post(*plug, std::move(remove));
    ASSERT_EQ(plug->scaleCount(), 2);
    EXPECT_EQ(scaleName(*plug, 0), "A");
    EXPECT_EQ(scaleName(*plug, 1), "C");
    EXPECT_EQ(plug->activeIndex.load(), 1);
    EXPECT_EQ(plug->morphIndex.load(), 0);
    EXPECT_EQ(plug->referenceIndex.load(), -1);

    post(*plug, std::make_unique<EDLEntry>(kEDLUndo, false));
    ASSERT_EQ(plug->scaleCount(), 4);
    EXPECT_EQ(scaleName(*plug, 1), "B");
    EXPECT_EQ(scaleName(*plug, 3), "D");
    EXPECT_EQ(plug->activeIndex.load(), 3);
    EXPECT_EQ(plug->referenceIndex.load(), 1);  // the reference comes back with its scale
}

TEST_F(PlugTest, RemovingEveryScaleKeepsTheFirstNamed)
{
    // Out-of-range and repeated indexes do not count towards "every scale".
    for (const std::vector<int32_t>& indices :
         {std::vector<int32_t>{2, 0, 1}, std::vector<int32_t>{7, -1, 2, 0, 1}, std::vector<int32_t>{2, 2, 0, 1, 1}}) {
        auto plug = makePlug();
        makeThreeScales(*plug);
        auto remove = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kRemove);
        remove->indices = indices;
        post(*plug, std::move(remove));
        ASSERT_EQ(plug->scaleCount(), 1);
        // In each list the first valid index is 2, so C is the scale kept.
        EXPECT_EQ(scaleName(*plug, 0), "C");
        EXPECT_EQ(plug->activeIndex.load(), 0);
    }
}

TEST_F(PlugTest, RemoveWithASelectionPastTheListKeepsAValidActiveScale)
{
    auto plug = makePlug();
    makeThreeScales(*plug);
    post(*plug, std::make_unique<ScaleEDLEntry>(2, 0));
    auto remove = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kRemove);
    remove->indices = {2};
    // A selection of 9 is past the two scales left; the active scale falls on B at 1.
    remove->scale = 9;
    post(*plug, std::move(remove));
    ASSERT_EQ(plug->scaleCount(), 2);
    EXPECT_EQ(plug->activeIndex.load(), 1);
    EXPECT_EQ(scaleName(*plug, plug->activeIndex.load()), "B");
}

TEST_F(PlugTest, AnInsertSelectingNoScaleKeepsTheActiveScale)
{
    auto plug = makePlug();
    makeThreeScales(*plug);
    post(*plug, std::make_unique<ScaleEDLEntry>(1, 0));
    auto remove = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kRemove);
    remove->indices = {0};
    post(*plug, std::move(remove));
    ASSERT_EQ(plug->activeIndex.load(), 0);
    // The undo of a removal is an insert record. Its selection is set past the list so the undo
    // must keep the active scale by itself. B moves from 0 back to 1 and stays active.
    auto& undo = dynamic_cast<ScaleListEDLEntry&>(*plug->undoHistory.back());
    ASSERT_EQ(undo.action, ScaleListEDLEntry::kInsert);
    undo.selection = {99};
    post(*plug, std::make_unique<EDLEntry>(kEDLUndo, false));
    ASSERT_EQ(plug->scaleCount(), 3);
    EXPECT_EQ(plug->activeIndex.load(), 1);
    EXPECT_EQ(scaleName(*plug, plug->activeIndex.load()), "B");
}

TEST_F(PlugTest, TheListHoldsAtMost128Scales)
{
    auto plug = makePlug();
    // Queued without waiting each time; a single wait follows.
    for (int i = 1; i < PlugScaleList::kCapacity; ++i) {
        auto insert = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kInsertDefault);
        insert->scale = i;
        plug->postEntry(std::move(insert));
    }
    waitForWorker(*plug);
    ASSERT_EQ(plug->scaleCount(), 128);
    plug->idle();  // the Scale parameter follows the last inserted scale
    waitForWorker(*plug);
    EXPECT_FLOAT_EQ(plug->getPlain(kParamScale), 127.0f);
    const size_t undoSteps = plug->undoHistory.size();
    // A 129th insert is refused: the count, the undo history and the active scale stay.
    auto insert = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kInsertDefault);
    insert->scale = 0;
    post(*plug, std::move(insert));
    EXPECT_EQ(plug->scaleCount(), 128);
    EXPECT_EQ(plug->undoHistory.size(), undoSteps);
    EXPECT_EQ(plug->activeIndex.load(), 127);
}

TEST_F(PlugTest, InsertFilesSkipsAnUnreadableSource)
{
    auto plug = makePlug();
    auto insert = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kInsertFiles);
    // The unreadable middle source is skipped, so two scales land at 1 and 2. The undo removes
    // just those two.
    insert->indices = {1, 2, 2};
    insert->files = {"defaultCreator", "/nonexistent/missing.scl", "defaultCreator"};
    post(*plug, std::move(insert));
    EXPECT_EQ(plug->scaleCount(), 3);
    EXPECT_EQ(plug->activeIndex.load(), 1);
    auto* undo = dynamic_cast<ScaleListEDLEntry*>(plug->undoHistory.front().get());
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(undo->action, ScaleListEDLEntry::kRemoveFiles);
    EXPECT_EQ(undo->indices, (std::vector<int32_t>{1, 2}));
    post(*plug, std::make_unique<EDLEntry>(kEDLUndo, false));
    EXPECT_EQ(plug->scaleCount(), 1);
    EXPECT_EQ(plug->activeIndex.load(), 0);
}

// The undo gives the scale back as it sounded: its Randomise macro plays the
// random amounts it played before the load.
TEST_F(PlugTest, LoadReadsAFileAndUndoPutsTheOldScaleBack)
{
    auto plug = makePlug();
    addRandomiseOffZero(*plug);
    const auto heard = publishNow(*plug);
    ASSERT_NE(heard[61], 440.0 * std::pow(2.0, -8.0 / 12.0)) << "the macro detunes the steps";
    plug->clearHistories();
    // Written under HOME so the file stays in this run's home folder.
    const std::string file = std::string(std::getenv("HOME")) + "/fifth.scl";
    {
        std::ofstream out(file);
        // A Scala file with two steps, 3/2 and the 2/1 period.
        out << "! fifth.scl\nfifth\n2\n 3/2\n 2/1\n";
    }
    auto bad = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kLoad);
    bad->scale = 0;
    bad->files = {"/nonexistent/missing.scl"};
    // A load that cannot read its file records nothing.
    post(*plug, std::move(bad));
    EXPECT_TRUE(plug->undoHistory.empty());
    auto load = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kLoad);
    load->scale = 0;
    load->files = {file};
    post(*plug, std::move(load));
    ASSERT_EQ(stepCount(*plug, 0), 2);
    post(*plug, std::make_unique<EDLEntry>(kEDLUndo, false));
    EXPECT_EQ(stepCount(*plug, 0), 12);
    // The undo must give back the same published table, random amounts included.
    EXPECT_EQ(publishNow(*plug), heard);
    post(*plug, std::make_unique<EDLEntry>(kEDLRedo, false));
    EXPECT_EQ(stepCount(*plug, 0), 2);
}

TEST_F(PlugTest, RatioRecordOnThePeriodAndBeyondTheSteps)
{
    auto plug = makePlug();
    // Step 11 of the 12-step scale is the period slot, so 3/1 becomes the period.
    post(*plug, std::make_unique<RatioEDLEntry>(0, 3, 1, true, 11));
    {
        std::lock_guard<Scale> lock(scale0(*plug));
        EXPECT_DOUBLE_EQ(scale0(*plug).definition.period.value(), 3.0);
    }
    // Step 2047 is beyond the steps, and its undo record carries 1/1.
    post(*plug, std::make_unique<RatioEDLEntry>(0, 5, 4, true, 2047));
    auto* undo = dynamic_cast<RatioEDLEntry*>(plug->undoHistory.back().get());
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(undo->num, 1.0);
    EXPECT_EQ(undo->den, 1.0);
    post(*plug, std::make_unique<EDLEntry>(kEDLUndo, false));
    // Two undos: first the step past the end, then the period back to 2/1.
    post(*plug, std::make_unique<EDLEntry>(kEDLUndo, false));
    std::lock_guard<Scale> lock(scale0(*plug));
    EXPECT_DOUBLE_EQ(scale0(*plug).definition.period.value(), 2.0);
}

TEST_F(PlugTest, ResetAndItsUndoRestoreTheWholeScale)
{
    auto plug = makePlug();
    post(*plug, std::make_unique<StepsEDLEntry>(0, 5));
    post(*plug, std::make_unique<ScaleNameEDLEntry>(0, "five"));
    // Saving makes the current definition the one a reset returns to.
    {
        EDLHold hold(*plug);
        hold.waitForExclusive();
        std::lock_guard<Scale> lock(scale0(*plug));
        scale0(*plug).savedDefinition = scale0(*plug).definition;
    }
    post(*plug, std::make_unique<StepsEDLEntry>(0, 9));
    // The reset returns to the saved 5 steps; its undo gives back the 9 steps and keeps the name.
    post(*plug, std::make_unique<ResetEDLEntry>(ResetEDLEntry::kTable, 0, nullptr));
    EXPECT_EQ(stepCount(*plug, 0), 5);
    post(*plug, std::make_unique<EDLEntry>(kEDLUndo, false));
    EXPECT_EQ(stepCount(*plug, 0), 9);
    EXPECT_EQ(scaleName(*plug, 0), "five");
    post(*plug, std::make_unique<EDLEntry>(kEDLRedo, false));
    EXPECT_EQ(stepCount(*plug, 0), 5);
}

// The undo of a reset gives the scale back as it sounded: its Randomise macro
// plays the random amounts it played before.
TEST_F(PlugTest, UndoOfAResetKeepsTheRandomAmountsHeard)
{
    // Every reset action must keep what the Randomise macro played.
    for (int32_t action : {ResetEDLEntry::kTable, ResetEDLEntry::kMapping, ResetEDLEntry::kAll}) {
        SCOPED_TRACE(ResetEDLEntry::actionName(action));
        auto plug = makePlug();
        addRandomiseOffZero(*plug);
        const auto heard = publishNow(*plug);
        ASSERT_NE(heard[61], 440.0 * std::pow(2.0, -8.0 / 12.0)) << "the macro detunes the steps";
        post(*plug, std::make_unique<ResetEDLEntry>(action, 0, nullptr));
        post(*plug, std::make_unique<EDLEntry>(kEDLUndo, false));
        EXPECT_EQ(publishNow(*plug), heard);
    }
}

// A period or step edit of the reference scale reaches the editor before the
// notice that the reference changed.
TEST_F(PlugTest, PeriodAndRatioEditsReachTheEditorBeforeTheReferenceNotice)
{
    auto plug = makePlug();
    waitForWorker(*plug);
    removeIdleInstance(plug.get());  // the editor's idle would empty its queue
    plug->referenceIndex.store(0);
    static char window;
    plug->getEditor()->open(&window);
    takeEditorKinds(*plug);
    auto editAndNotice = [&](int32_t kind) {
        std::vector<int32_t> kinds = takeEditorKinds(*plug);
        // Keeps only the edit and the reference notice, so the check sees their order alone.
        std::erase_if(kinds, [&](int32_t k) { return k != kind && k != kEDLReferenceChangedNotice; });
        return kinds;
    };
    post(*plug, std::make_unique<PeriodEDLEntry>(0, 3.0, 1.0));
    EXPECT_EQ(editAndNotice(kEDLPeriod), (std::vector<int32_t>{kEDLPeriod, kEDLReferenceChangedNotice}));
    post(*plug, std::make_unique<RatioEDLEntry>(0, 5.0, 4.0, true, 2));
    EXPECT_EQ(editAndNotice(kEDLRatio), (std::vector<int32_t>{kEDLRatio, kEDLReferenceChangedNotice}));
    plug->getEditor()->close();
}

TEST_F(PlugTest, RefKeyOnAnUnmappedKeyRecordsNothing)
{
    auto plug = makePlug();
    {
        EDLHold hold(*plug);
        hold.waitForExclusive();
        std::lock_guard<Scale> lock(scale0(*plug));
        // Unmaps key position 1 directly, under a hold and the scale lock.
        scale0(*plug).setMappingEntry(1, -1, true);
    }
    // Key 61 is the unmapped key, so no reference key is recorded.
    post(*plug, std::make_unique<RefKeyEDLEntry>(0, 61));
    EXPECT_TRUE(plug->undoHistory.empty());
    post(*plug, std::make_unique<MapEDLEntry>(0, -1, -1));
    ASSERT_EQ(plug->undoHistory.size(), 1u);  // the inverse is kept even without a change
}

TEST_F(PlugTest, MacroListRemoveAndUndoRestoreMacrosAndValues)
{
    auto plug = makePlug();
    for (int i = 0; i < 4; ++i) {
        auto insert = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, -1, i);
        // Positions 0 to 3 hold Bend, Randomise, Transpose, Bend.
        insert->type = i == 2 ? kMacroTypeTranspose : i == 1 ? kMacroTypeRandomise : kMacroTypeBend;
        post(*plug, std::move(insert));
    }
    // Kept to check that undo brings back the same random value and does not draw a new one.
    const double randomAmount = plug->macros.macroAt(1)->randomValues[5].load();
    EXPECT_FLOAT_EQ(plug->getPlain(kGlobalMacroParamOffset + 2), 64.0f);
    // Sets the last macro's parameter. After positions 1 and 2 go, that macro sits at 1 and its
    // value moves with it to offset + 1.
    plug->setParameter(kGlobalMacroParamOffset + 3, 0.75f);
    auto remove = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kRemove, -1, 0);
    remove->indices = {1, 2};
    post(*plug, std::move(remove));
    EXPECT_EQ(plug->macros.count(), 2);
    EXPECT_FLOAT_EQ(plug->getParameter(kGlobalMacroParamOffset + 1), 0.75f);
    post(*plug, std::make_unique<EDLEntry>(kEDLUndo, false));
    ASSERT_EQ(plug->macros.count(), 4);
    EXPECT_EQ(plug->macros.macroAt(2)->type, kMacroTypeTranspose);
    EXPECT_EQ(plug->macros.macroAt(1)->randomValues[5].load(), randomAmount);
    // After undo the value is back at offset + 3.
    EXPECT_FLOAT_EQ(plug->getParameter(kGlobalMacroParamOffset + 3), 0.75f);
}

// A removed macro comes back from undo as it sounded: a Transpose macro
// keeps the drift it gathered.
TEST_F(PlugTest, UndoOfARemovalKeepsTheDriftOfATransposeMacro)
{
    auto plug = makePlug();
    auto insert = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, -1, 0);
    insert->type = kMacroTypeTranspose;
    post(*plug, std::move(insert));
    const auto plain = publishNow(*plug);
    {
        EDLHold hold(*plug);
        hold.waitForExclusive();
        Macro& transpose = *plug->macros.macros[0];
        // Written directly while the worker is held off.
        transpose.transposeType = 3;
        transpose.allowDrift = true;
        transpose.driftFactor = 1.25;  // gathered by earlier moves, now back at the middle
    }
    const auto drifted = publishNow(*plug);
    ASSERT_NE(drifted[60], plain[60]);
    auto remove = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kRemove, -1, 0);
    remove->indices = {0};
    post(*plug, std::move(remove));
    post(*plug, std::make_unique<EDLEntry>(kEDLUndo, false));
    ASSERT_EQ(plug->macros.count(), 1);
    EXPECT_EQ(publishNow(*plug), drifted);
}

// Choosing "Rank 3 PB" takes the scale's values as they are (both MULTs 1,
// a block of one point: the period alone) and is undone by the choice of the
// creator before, one plain record.
TEST_F(PlugTest, ChoosingRank3PBKeepsTheValuesAndRecordsTheChoiceAlone)
{
    auto plug = makePlug();
    using C = ScaleCreatorEDLEntry;
    // Reads creator parameters 4 and 5, the two MULTs, under the scale lock.
    const auto mults = [&] {
        ScaleHandle& handle = plug->scaleAt(0);
        std::lock_guard<Scale> lock(*handle);
        const ScaleCreator* creator = plug->scaleCreators().creator(kRank3PBCreator);
        return std::make_pair(creator->parameterValue(handle, 4).intValue, creator->parameterValue(handle, 5).intValue);
    };
    // Enters creator mode first, so the later selection is recorded against the creator in use.
    post(*plug, std::make_unique<C>(C::kEnterScaleCreator, 0, -1));
    const int before = plug->scaleAt(0)->creatorIndex;
    ASSERT_NE(before, kRank3PBCreator);
    post(*plug, std::make_unique<C>(C::kCreatorSelect, 0, kRank3PBCreator));
    EXPECT_EQ(mults(), std::make_pair(1, 1));
    EXPECT_EQ(stepCount(*plug, 0), 1);
    auto* undo = dynamic_cast<C*>(plug->undoHistory.back().get());
    ASSERT_NE(undo, nullptr) << "one creator record, no group";
    EXPECT_EQ(undo->action, C::kCreatorSelect);
    EXPECT_EQ(undo->index, before);
    post(*plug, std::make_unique<EDLEntry>(kEDLUndo, false));
    EXPECT_EQ(plug->scaleAt(0)->creatorIndex, before);
    EXPECT_EQ(mults(), std::make_pair(1, 1));
}

// Enter creator mode, change a parameter, Cancel; each undo then steps back
// through the pairs: into creator mode again (the parameter as changed), the
// parameter back, and out of creator mode.
TEST_F(PlugTest, UndoAfterACancelledCreatorStepsBackThroughEachPair)
{
    auto plug = makePlug();
    using C = ScaleCreatorEDLEntry;
    post(*plug, std::make_unique<StepsEDLEntry>(0, 5));
    post(*plug, std::make_unique<C>(C::kCreatorSelect, 0, kRank1Creator));
    // Creator tags are 100000 + 1000 × creator + entry, with entry 0 for the divisions.
    const int divisionsTag = 100000 + 1000 * kRank1Creator;
    struct State {
        bool cached;
        int cachedSteps;  // the cache's step count, or -1 without a cache
        int divisions;
        int steps;
        bool operator==(const State&) const = default;
    };
    // Waits for the worker, then reads the cache and the definition under the scale lock.
    const auto state = [&] {
        waitForWorker(*plug);
        ScaleHandle& handle = plug->scaleAt(0);
        std::lock_guard<Scale> lock(*handle);
        const int divisions = plug->scaleCreators().creator(kRank1Creator)->parameterValue(handle, 0).intValue;
        return State{handle->scaleCache != nullptr, handle->scaleCache ? handle->scaleCache->octsize : -1, divisions,
                     handle->definition.octsize};
    };
    post(*plug, std::make_unique<C>(C::kEnterScaleCreator, 0, -1));
    // Creator mode keeps the 5-step scale in the cache while the definition takes the creator's 12
    // divisions.
    EXPECT_EQ(state(), (State{true, 5, 12, 12}));
    auto change = std::make_unique<C>(C::kParamChange, 0, divisionsTag);
    change->paramVal1 = 19;
    post(*plug, std::move(change));
    EXPECT_EQ(state(), (State{true, 5, 19, 19}));
    post(*plug, std::make_unique<C>(C::kExitScaleCreatorCancel, 0, -1));
    // Cancel puts the 5 steps back and drops the cache. The divisions keep 19.
    EXPECT_EQ(state(), (State{false, -1, 19, 5}));

    const State afterEachUndo[] = {
        {true, 5, 19, 19},  // creator mode again, from the restored definition
        {true, 5, 12, 12},  // the parameter's old value
        {false, -1, 12, 5}, // creator mode left
    };
    for (const State& expected : afterEachUndo) {
        post(*plug, std::make_unique<EDLEntry>(kEDLUndo, false));
        EXPECT_EQ(state(), expected);
    }
}

// A creator value beyond its type's range is held at the parameter's end,
// not cast as it is; one that is no number changes nothing.
TEST_F(PlugTest, CreatorValuesOutOfRangeAreClampedAndNoNumberChangesNothing)
{
    auto plug = makePlug();
    using C = ScaleCreatorEDLEntry;
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        int creator, entry;
        double typed, stored;
    } cases[] = {
        {kRank1Creator, 0, 17, 17},         {kRank1Creator, 0, 5e9, 2048},     {kRank1Creator, 0, -5e9, 1},
        {kRank1Creator, 0, inf, 2048},      {kRank1Creator, 0, -inf, 1},       {kRank1Creator, 0, nan, 1},
        {kRank3PBCreator, 2, 0.25, 0.25},   {kRank3PBCreator, 2, 5e39, 0.4999}, {kRank3PBCreator, 2, -inf, -0.4999},
        {kRank3PBCreator, 2, nan, -0.4999},
    };
    int selected = -1;
    for (const Case& c : cases) {
        // Selects a creator only when the case's creator differs from the last one.
        if (c.creator != selected) post(*plug, std::make_unique<C>(C::kCreatorSelect, 0, selected = c.creator));
        auto change = std::make_unique<C>(C::kParamChange, 0, 100000 + 1000 * c.creator + c.entry);
        change->paramVal1 = c.typed;
        post(*plug, std::move(change));
        ScaleHandle& handle = plug->scaleAt(0);
        std::lock_guard<Scale> lock(*handle);
        const CreatorValue v = plug->scaleCreators().creator(c.creator)->parameterValue(handle, c.entry);
        // Rank 1 values are whole numbers and the Rank 3 PB entry holds a float, so each is
        // compared in its own field.
        EXPECT_FLOAT_EQ(c.creator == kRank1Creator ? float(v.intValue) : v.floatValue, float(c.stored))
            << c.creator << " " << c.typed;
    }
}

// The scale is analysed only for an open editor on the graphs' page; a
// change elsewhere leaves the analysis stale until that page asks for it.
TEST_F(PlugTest, TheStatisticsAreAnalysedOnlyForTheGraphsPage)
{
    auto plug = makePlug();
    EditorLink& link = *plug->editorObject();
    const auto maxVariety = [&] {
        char text[kTagTextSize] = "";
        plug->getDisplayText(kMaxVariety, text, false, -1);
        return std::string(text);
    };
    waitForWorker(*plug);
    // Without an editor the value stays "0" and the analysis is marked stale.
    EXPECT_EQ(maxVariety(), "0") << "analysed without an editor";
    EXPECT_EQ(link.statsStale.load(), 1);
    static char window;
    plug->getEditor()->open(&window);
    link.page.store(0);
    // On another page, a step edit only marks the analysis stale again.
    link.statsStale.store(0);
    post(*plug, std::make_unique<StepsEDLEntry>(0, 5));
    EXPECT_EQ(maxVariety(), "0") << "analysed for another page";
    EXPECT_EQ(link.statsStale.load(), 1);
    link.page.store(2);
    post(*plug, makePlainEntry(kEDLStatsRequest));
    // The analysis runs in the background, so the value is polled for up to 20 seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (maxVariety() == "0" && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    EXPECT_NE(maxVariety(), "0") << "no analysis on the graphs' page";
    plug->getEditor()->close();
}

TEST_F(PlugTest, PrimeTableResetIsUndoneAsOneStep)
{
    auto plug = makePlug();
    auto insert = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, -1, 0);
    insert->type = kMacroTypeSnapToRatio;
    post(*plug, std::move(insert));
    post(*plug, std::make_unique<ResetPrimeTableEDLEntry>(kGUIMacroPrimeTable, -1, 0));
    const size_t steps = plug->undoHistory.size();  // all cells default: nothing recorded
    auto disable = std::make_unique<PrimeTableParamEDLEntry>(kGUIMacroPrimeTable, 704, -1, 0);
    // Disables cell 0; the next record sets cell 1's lower bound to -1. That makes two undo steps.
    disable->paramChanges = {{0, 0.0}};
    post(*plug, std::move(disable));
    auto bounds = std::make_unique<PrimeTableParamEDLEntry>(kGUIMacroPrimeTable, 706, -1, 0);
    bounds->paramChanges = {{1, -1.0}};
    post(*plug, std::move(bounds));
    EXPECT_EQ(plug->undoHistory.size(), steps + 2);
    // The reset puts both cells back to their defaults, and one undo restores both changes.
    post(*plug, std::make_unique<ResetPrimeTableEDLEntry>(kGUIMacroPrimeTable, -1, 0));
    PrimeSettings& table = *plug->primeTable(kGUIMacroPrimeTable, 0);
    EXPECT_TRUE(table[0].enabled);
    EXPECT_EQ(table[1].minExponent, 0);
    post(*plug, std::make_unique<EDLEntry>(kEDLUndo, false));
    EXPECT_FALSE(table[0].enabled);
    EXPECT_EQ(table[1].minExponent, -1);
}

TEST_F(PlugTest, ScaleSelectControllerThatCollidesWithItsStepWordIsKept)
{
    auto plug = makePlug();
    // Upper step pair on controller 20 (enabled), lower pair disabled.
    post(*plug, std::make_unique<ScaleSelectMidiEDLEntry>(false, 3, 7, (20 << 24) | (1 << 16) | 0x80));
    ASSERT_EQ(plug->scaleSelectMidi[0].control, 3);
    ASSERT_EQ(plug->scaleSelectMidi[0].word, 7);
    const size_t steps = plug->undoHistory.size();
    // A word of 20 collides with the upper step controller, so the word stays 7 and nothing is
    // recorded.
    post(*plug, std::make_unique<ScaleSelectMidiEDLEntry>(false, 3, 20, plug->scaleSelectMidi[0].stepWord));
    EXPECT_EQ(plug->scaleSelectMidi[0].word, 7);
    EXPECT_EQ(plug->undoHistory.size(), steps);
    // Undo takes back the first setting, leaving control 0.
    post(*plug, std::make_unique<EDLEntry>(kEDLUndo, false));
    EXPECT_EQ(plug->scaleSelectMidi[0].control, 0);
    // Increment on CC 20 value 127, then Decrement on CC 20 while its value is unset:
    // the pairs differ in the disable bit, so the step word is taken and recorded.
    const int32_t apart = int32_t(0x147F14FFu);
    const size_t before = plug->undoHistory.size();
    post(*plug, std::make_unique<ScaleSelectMidiEDLEntry>(false, 0, 0, apart));
    EXPECT_EQ(plug->scaleSelectMidi[0].stepWord, apart);
    EXPECT_EQ(plug->undoHistory.size(), before + 1);
}

}  // namespace
