// The master's state: round trip of the scale list, the hand-over to the
// edit worker, and the loads that must not wait for it.
#include "tests/master/engine/PlugTestSupport.h"

#include "Libraries/PlugBase/IdleTimer.h"
#include "Libraries/PlugBase/JsonText.h"
#include "Libraries/PlugBase/PlugBaseChunk.h"
#include "Libraries/PlugBase/SupportFiles.h"

#include "Platform/os/Alerts.h"
#include "master/engine/ViewlessEditor.h"
#include "tests/support/CommaLocale.h"

#include <atomic>
#include <cmath>
#include <algorithm>
#include <functional>
#include <optional>
#include <latch>
#include <semaphore>
#include <set>
#include <thread>

using namespace rareri;

namespace {

const auto* const home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

class PlugState : public ::testing::Test {
protected:
    ScopedOrvixTable noLibrary{OrvixFunctions{}};
};

std::unique_ptr<Plug> makePlugWithScales(std::initializer_list<const char*> names)
{
    auto plug = std::make_unique<Plug>(nullptr);
    plug->setCompressionLevel(0);
    int i = 0;
    for (const char* name : names) {
        if (i > 0) {
            auto insert = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kInsertDefault);
            insert->scale = i;
            post(*plug, std::move(insert));
        }
        post(*plug, std::make_unique<ScaleNameEDLEntry>(i, name));
        ++i;
    }
    return plug;
}

std::string stateText(Plug& plug)
{
    void* data = nullptr;
    const int32_t size = plug.getChunk(&data, false);
    return size > 0 ? std::string(static_cast<const char*>(data), static_cast<size_t>(size)) : std::string();
}

bool load(Plug& plug, std::string text)
{
    return plug.setChunk(text.data(), static_cast<int32_t>(text.size()), false) != 0;
}

TEST_F(PlugState, ScaleListRoundTrip)
{
    auto source = makePlugWithScales({"A", "B", "C"});
    source->setParameter(kParamScale, source->toNormalised(kParamScale, 2.0f));
    waitForWorker(*source);
    const std::string text = stateText(*source);
    ASSERT_FALSE(text.empty());

    auto target = makePlugWithScales({"X"});
    ASSERT_TRUE(load(*target, text));
    waitForWorker(*target);
    ASSERT_EQ(target->scaleCount(), 3);
    EXPECT_EQ(scaleName(*target, 0), "A");
    EXPECT_EQ(scaleName(*target, 2), "C");
    EXPECT_EQ(target->activeIndex.load(), 2);
    EXPECT_FALSE(target->loadingState.load());
}

// A host with a decimal-comma locale saves a state that loads back whole.
TEST_F(PlugState, ACommaLocaleStateLoadsBackWhole)
{
    CommaDecimalLocale locale;
    REQUIRE_COMMA_LOCALE(locale);
    auto source = makePlugWithScales({"A", "B"});
    post(*source, std::make_unique<RefFreqEDLEntry>(1, 432.25, true));
    waitForWorker(*source);
    const std::string text = stateText(*source);
    ASSERT_NE(text.find("432.25"), std::string::npos);

    auto target = makePlugWithScales({"X"});
    ASSERT_TRUE(load(*target, text));
    waitForWorker(*target);
    ASSERT_EQ(target->scaleCount(), 2);
    EXPECT_EQ(scaleName(*target, 1), "B");
    EXPECT_EQ(target->scaleAt(1)->definition.reffreq, 432.25);
    EXPECT_EQ(stateText(*target), text);
}

// Loads that cannot hand over to the worker go ahead at once.
TEST_F(PlugState, LoadsDirectlyWhenTheWorkerCannotTakeIt)
{
    auto source = makePlugWithScales({"A", "B"});
    const std::string text = stateText(*source);
    {
        auto held = makePlugWithScales({"X"});
        EDLHold hold(*held);
        hold.waitForExclusive();
        ASSERT_TRUE(load(*held, text));
        EXPECT_EQ(held->scaleCount(), 2);
    }
    auto stopped = makePlugWithScales({"X"});
    stopped->stopWorker();
    ASSERT_TRUE(load(*stopped, text));
    EXPECT_EQ(stopped->scaleCount(), 2);
}

// An editor that notes, each time it reads its keys from a state, whether
// the load was still going on (the edit worker parked).
class LoadWatchingEditor : public ViewlessEditor {
public:
    explicit LoadWatchingEditor(Plug& plug) : ViewlessEditor(&plug), plug(plug) {}
    void readEditorState(cJSON* /*tree*/) override { readsWhileLoading.push_back(plug.loadingState.load()); }
    Plug& plug;
    std::vector<bool> readsWhileLoading;
};

EditorLink* makeLoadWatchingEditor(Plug& plug)
{
    auto* editor = new LoadWatchingEditor(plug);
    plug.setEditor(editor);
    return editor;
}

// The editor reads its keys from a loaded state before the load ends, with
// the worker still parked, whether the load was handed over to the worker
// or went ahead at once under this thread's hold.
TEST_F(PlugState, TheEditorReadsItsKeysBeforeTheLoadEnds)
{
    auto source = makePlugWithScales({"A", "B"});
    const std::string text = stateText(*source);
    for (const bool held : {false, true}) {
        auto target = std::make_unique<Plug>(nullptr, &makeLoadWatchingEditor);
        auto& editor = dynamic_cast<LoadWatchingEditor&>(*target->editorObject());
        {
            std::optional<EDLHold> hold;
            if (held) hold.emplace(*target).waitForExclusive();
            ASSERT_TRUE(load(*target, text)) << held;
        }
        waitForWorker(*target);
        EXPECT_EQ(editor.readsWhileLoading, std::vector<bool>{true}) << held;
    }
}

TEST_F(PlugState, AtMost128ScalesAreReadAndTheRestReported)
{
    auto source = makePlugWithScales({"A"});
    cJSON* tree = cJSON_Parse(stateText(*source).c_str());
    ASSERT_NE(tree, nullptr);
    cJSON* scales = cJSON_GetObjectItem(tree, "scaleList");
    ASSERT_TRUE(cJSON_IsArray(scales));
    while (cJSON_GetArraySize(scales) < 130)
        cJSON_AddItemToArray(scales, cJSON_Duplicate(cJSON_GetArrayItem(scales, 0), true));
    const std::string text = printJSON(tree, false);
    cJSON_Delete(tree);
    auto target = makePlugWithScales({"X"});
    Alerts::getInstance().takeAll();
    ASSERT_TRUE(load(*target, text));
    EXPECT_EQ(target->scaleCount(), 128);
    const std::vector<Alert> shown = Alerts::getInstance().takeAll();
    ASSERT_EQ(shown.size(), 1u);  // the scales left out are reported
    EXPECT_NE(shown[0].message.find("holds 130 scales: only the first 128"), std::string::npos) << shown[0].message;
}

TEST_F(PlugState, AnUnreadableScaleLeavesTheListAlone)
{
    auto source = makePlugWithScales({"A", "B"});
    cJSON* tree = cJSON_Parse(stateText(*source).c_str());
    ASSERT_NE(tree, nullptr);
    cJSON_AddItemToArray(cJSON_GetObjectItem(tree, "scaleList"), cJSON_CreateNumber(5));
    const std::string text = printJSON(tree, false);
    cJSON_Delete(tree);
    auto target = makePlugWithScales({"X"});
    load(*target, text);
    ASSERT_EQ(target->scaleCount(), 1);
    EXPECT_EQ(scaleName(*target, 0), "X");
}

// A state with any unreadable part is refused whole: the parameters and the
// global macros of the rest of it are not taken either, and the user is told.
// A load into target (one scale "X", Synth Mode not 0) that is refused and
// changes nothing, with one alert whose text holds reason.
void expectRefusedWithAlert(Plug& target, const std::string& text, const std::string& reason)
{
    const float synthMode = target.getParameter(4);
    ASSERT_NE(synthMode, 0.0f);
    Alerts::getInstance().takeAll();
    EXPECT_FALSE(load(target, text));
    waitForWorker(target);
    EXPECT_EQ(target.getParameter(4), synthMode);
    ASSERT_EQ(target.scaleCount(), 1);
    EXPECT_EQ(scaleName(target, 0), "X");
    const std::vector<Alert> shown = Alerts::getInstance().takeAll();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].message.find(reason), std::string::npos) << shown[0].message;
}

TEST_F(PlugState, AnUnreadablePartRefusesTheWholeState)
{
    auto source = makePlugWithScales({"A", "B"});
    source->setParameter(4, 0.0f);
    const std::string good = stateText(*source);
    const auto spoilt = [&good](const char* key, cJSON* bad) {
        cJSON* tree = cJSON_Parse(good.c_str());
        cJSON* item = cJSON_GetObjectItem(tree, key);
        if (cJSON_IsArray(item))
            cJSON_AddItemToArray(item, bad);
        else
            cJSON_ReplaceItemInObject(tree, key, bad);
        std::string text = printJSON(tree, false);
        cJSON_Delete(tree);
        return text;
    };
    for (const std::string& text :
         {spoilt("scaleList", cJSON_CreateNumber(5)), spoilt("macros", cJSON_CreateNumber(5))}) {
        auto target = makePlugWithScales({"X"});
        expectRefusedWithAlert(*target, text, "it was not loaded");
    }
}

// A load made on the worker itself cannot hand over to the worker: here the
// host loads a state while it hears of the parameter an undo step replays.
Plug* automatedPlug = nullptr;
std::string automateLoadText;
std::atomic<bool> automateLoaded{false};

intptr_t loadOnAutomate(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    if (opcode == audioMasterAutomate && automatedPlug && !automateLoadText.empty()) {
        std::string text;
        text.swap(automateLoadText);
        automateLoaded = load(*automatedPlug, text);
    }
    return 0;
}

TEST_F(PlugState, ALoadOnTheWorkerThreadDoesNotWaitForItself)
{
    auto source = makePlugWithScales({"A", "B"});
    auto target = std::make_unique<Plug>(loadOnAutomate);
    waitForWorker(*target);
    target->beginEdit(4);
    target->setParameter(4, 0.0f);
    target->endEdit(4);
    waitForWorker(*target);
    automatedPlug = target.get();
    automateLoadText = stateText(*source);
    target->postEntry(std::make_unique<EDLEntry>(kEDLUndo, false));
    target->waitUntilIdle();
    target->stopWorker();
    automatedPlug = nullptr;
    EXPECT_TRUE(automateLoaded.load());
    EXPECT_EQ(target->scaleCount(), 2);
}

// A load made while the editor holds the worker waits for a record that was
// already being applied: the two never change the model side by side. The
// replayed record goes on only once the load waits for it (or, wrongly, ended).
std::binary_semaphore replayStarted{0};
std::binary_semaphore replayMayEnd{0};
std::atomic<bool> replayRunning{false};
std::atomic<bool> heldLoadDone{false};
std::atomic<bool> loadEndedDuringReplay{false};

intptr_t blockedReplay(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    if (opcode == audioMasterAutomate && !replayRunning.exchange(true)) {
        replayStarted.release();
        replayMayEnd.acquire();
        loadEndedDuringReplay = heldLoadDone.load();
    }
    return 0;
}

TEST_F(PlugState, AHeldLoadWaitsForTheRecordBeingApplied)
{
    auto source = makePlugWithScales({"A", "B"});
    const std::string text = stateText(*source);
    auto target = std::make_unique<Plug>(blockedReplay);
    waitForWorker(*target);
    target->beginEdit(4);
    target->setParameter(4, 0.0f);
    target->endEdit(4);
    waitForWorker(*target);
    replayRunning = false;
    target->postEntry(std::make_unique<EDLEntry>(kEDLUndo, false));
    replayStarted.acquire();
    bool loaded = false;
    std::thread loader([&] {
        EDLHold hold(*target);
        loaded = load(*target, text);
        heldLoadDone = true;
    });
    while (target->drainWaiterCount() == 0 && !heldLoadDone.load()) std::this_thread::yield();
    replayMayEnd.release();
    loader.join();
    waitForWorker(*target);
    EXPECT_TRUE(loaded);
    EXPECT_FALSE(loadEndedDuringReplay.load());
    EXPECT_EQ(target->scaleCount(), 2);
}

// An engine whose queue refuses the first hand-over of a load, as a full
// queue would; it counts the hand-overs posted.
class LoadRefusingPlug : public Plug {
public:
    using Plug::Plug;
    void postEntry(EDLEntryPtr&& entry) override
    {
        if (dynamic_cast<StateLoadEntry*>(entry.get())) {
            handOvers.release();
            if (refusals.exchange(0) > 0) {
                entry.reset();
                return;
            }
        }
        Plug::postEntry(std::move(entry));
    }
    std::atomic<int> refusals{0};
    std::counting_semaphore<8> handOvers{0};
};

// A load whose hand-over the queue refused does not run beside the record
// the worker is applying: it hands over again and waits for the worker.
TEST_F(PlugState, ALoadWhoseHandOverWasRefusedWaitsForTheWorker)
{
    auto source = makePlugWithScales({"A", "B"});
    const std::string text = stateText(*source);
    auto target = std::make_unique<LoadRefusingPlug>(blockedReplay);
    waitForWorker(*target);
    target->beginEdit(4);
    target->setParameter(4, 0.0f);
    target->endEdit(4);
    waitForWorker(*target);
    replayRunning = false;
    heldLoadDone = false;
    target->postEntry(std::make_unique<EDLEntry>(kEDLUndo, false));
    replayStarted.acquire();
    target->refusals = 1;
    bool loaded = false;
    std::thread loader([&] {
        loaded = load(*target, text);
        heldLoadDone = true;
        target->handOvers.release();
    });
    // The refused hand-over, then a second one or the end of the load.
    target->handOvers.acquire();
    target->handOvers.acquire();
    replayMayEnd.release();
    loader.join();
    waitForWorker(*target);
    EXPECT_TRUE(loaded);
    EXPECT_FALSE(loadEndedDuringReplay.load());
    EXPECT_EQ(target->scaleCount(), 2);
}

// Records queued before a load run before it; the load runs while the worker
// is parked, and records posted meanwhile run after it.
TEST_F(PlugState, LoadWaitsForQueuedEditsAndParksTheWorker)
{
    auto source = makePlugWithScales({"A", "B"});
    const std::string text = stateText(*source);
    auto target = makePlugWithScales({"X"});
    for (int i = 0; i < 20; ++i) target->postEntry(std::make_unique<StepsEDLEntry>(0, 5 + i));
    ASSERT_TRUE(load(*target, text));
    waitForWorker(*target);
    ASSERT_EQ(target->scaleCount(), 2);
    EXPECT_EQ(scaleName(*target, 0), "A");
    EXPECT_EQ(stepCount(*target, 0), 12);  // the edits went to the old scale
}

TEST_F(PlugState, TextThatIsNoJSONChangesNothingAndTheWorkerGoesOn)
{
    auto target = makePlugWithScales({"X"});
    EXPECT_FALSE(load(*target, "{\"scaleList\": [ not json"));
    EXPECT_FALSE(target->loadingState.load());
    post(*target, std::make_unique<ScaleNameEDLEntry>(0, "Renamed"));
    EXPECT_EQ(scaleName(*target, 0), "Renamed");
}

// Scales the load replaces may still be in the editor's hands: they wait in
// the retired queue for its idle step.
TEST_F(PlugState, ReplacedScalesAreRetiredNotFreed)
{
    auto source = makePlugWithScales({"A"});
    auto target = makePlugWithScales({"X", "Y", "Z"});
    removeIdleInstance(target.get());  // its editor's idle step would free them
    const size_t before = target->retiredScales.size();
    ScaleHandle& surplus = target->scaleAt(2);
    ASSERT_TRUE(load(*target, stateText(*source)));
    waitForWorker(*target);
    EXPECT_EQ(target->scaleCount(), 1);
    EXPECT_GE(target->retiredScales.size(), before + 3);
    std::lock_guard<Scale> lock(*surplus);  // still there to be read
    EXPECT_EQ(surplus->definition.name, "Z");
}

// A host save beside the worker's moves and removals writes the list as it
// stood between two of them: every saved state loads, naming each scale once.
TEST_F(PlugState, ASaveBesideListEditsWritesOneWholeList)
{
    const std::set<std::string> names = {"A", "B", "C", "D", "E", "F"};
    auto plug = makePlugWithScales({"A", "B", "C", "D", "E", "F"});
    std::latch started(2);
    std::atomic<bool> saving{true};
    std::thread editor([&] {
        started.arrive_and_wait();
        for (int k = 0; saving.load(); ++k) {
            if (k % 3 == 0) {
                auto move = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kMove);
                move->indices = {5, 0, 1, 2, 3, 4};
                post(*plug, std::move(move));
            } else if (k % 3 == 1) {
                auto remove = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kRemove);
                remove->indices = {k % 6};
                post(*plug, std::move(remove));
            } else {
                post(*plug, std::make_unique<EDLEntry>(kEDLUndo, false));
            }
        }
    });
    started.arrive_and_wait();
    std::vector<std::string> saved;
    for (int i = 0; i < 30; ++i) saved.push_back(stateText(*plug));
    saving = false;
    editor.join();
    auto target = makePlugWithScales({"X"});
    for (const std::string& text : saved) {
        ASSERT_TRUE(load(*target, text));
        waitForWorker(*target);
        std::set<std::string> seen;
        for (int i = 0; i < target->scaleCount(); ++i) seen.insert(scaleName(*target, i));
        EXPECT_EQ(seen.size(), static_cast<size_t>(target->scaleCount()));
        EXPECT_GE(target->scaleCount(), 5);
        EXPECT_TRUE(std::includes(names.begin(), names.end(), seen.begin(), seen.end()));
    }
}

TEST_F(PlugState, LoadsFromTwoThreadsBothFinish)
{
    auto source = makePlugWithScales({"A", "B", "C"});
    const std::string text = stateText(*source);
    auto target = makePlugWithScales({"X"});
    std::thread other([&] { load(*target, text); });
    load(*target, text);
    other.join();
    waitForWorker(*target);
    EXPECT_EQ(target->scaleCount(), 3);
}

TEST_F(PlugState, SavedDefaultStartsTheNextInstance)
{
    auto source = makePlugWithScales({"A", "B", "C"});
    const std::string path = supportFilePath(source.get(), "Default", true);
    ASSERT_FALSE(path.empty());
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_TRUE(writeDefaultStateFile(source.get(), path.c_str()));
    auto next = std::make_unique<Plug>(nullptr);
    std::filesystem::remove(path);
    waitForWorker(*next);
    EXPECT_EQ(next->scaleCount(), 3);
    EXPECT_EQ(scaleName(*next, 1), "B");
    EXPECT_STREQ(next->getDefaultStatePath(), path.c_str());
}


// A good state with one part changed by `spoil`.
std::string spoiltState(const std::string& good, const std::function<void(cJSON*)>& spoil)
{
    cJSON* tree = cJSON_Parse(good.c_str());
    spoil(tree);
    std::string text = printJSON(tree, false);
    cJSON_Delete(tree);
    return text;
}

cJSON* firstDefinition(cJSON* tree)
{
    return cJSON_GetObjectItem(cJSON_GetArrayItem(cJSON_GetObjectItem(tree, "scaleList"), 0), "scaleDef");
}

void setDefinitionItem(cJSON* tree, const char* key, cJSON* value)
{
    cJSON_ReplaceItemInObject(firstDefinition(tree), key, value);
}

void setStep(cJSON* tree, int slot, double num, double den)
{
    cJSON* step = cJSON_GetArrayItem(cJSON_GetObjectItem(firstDefinition(tree), "steps"), slot);
    cJSON_ReplaceItemInObject(step, "num", cJSON_CreateNumber(num));
    cJSON_ReplaceItemInObject(step, "den", cJSON_CreateNumber(den));
}

// Values no edit could have stored: the whole state is refused, as a damaged
// scale file is, the plug-in keeps what it had, and the user is told why.
TEST_F(PlugState, AStateWithValuesOutOfRangeIsRefusedWhole)
{
    auto source = makePlugWithScales({"A", "B"});
    source->setParameter(4, 0.0f);
    const std::string good = stateText(*source);
    const std::pair<const char*, std::function<void(cJSON*)>> damages[] = {
        {"reference frequency NaN (saved as null)", [](cJSON* t) { setDefinitionItem(t, "reffreq", cJSON_CreateNull()); }},
        {"reference frequency 0", [](cJSON* t) { setDefinitionItem(t, "reffreq", cJSON_CreateNumber(0)); }},
        {"step 0/0", [](cJSON* t) { setStep(t, 0, 0, 0); }},
        {"negative step", [](cJSON* t) { setStep(t, 1, -3, 2); }},
        {"period over 0", [](cJSON* t) { setDefinitionItem(t, "octscalediv", cJSON_CreateNumber(0)); }},
        {"negative period", [](cJSON* t) { setDefinitionItem(t, "octscale", cJSON_CreateNumber(-2)); }},
        {"step count 0", [](cJSON* t) { setDefinitionItem(t, "octsize", cJSON_CreateNumber(0)); }},
        {"map size 300", [](cJSON* t) { setDefinitionItem(t, "mapsize", cJSON_CreateNumber(300)); }},
        {"tonic key 200", [](cJSON* t) { setDefinitionItem(t, "tonickey", cJSON_CreateNumber(200)); }},
        {"word in the mapping",
         [](cJSON* t) {
             cJSON_ReplaceItemInArray(cJSON_GetObjectItem(firstDefinition(t), "mapping"), 3, cJSON_CreateString("x"));
         }},
        {"mapping beyond the steps",
         [](cJSON* t) {
             cJSON_ReplaceItemInArray(cJSON_GetObjectItem(firstDefinition(t), "mapping"), 3, cJSON_CreateNumber(500));
         }},
        {"active scale 2^40", [](cJSON* t) { cJSON_AddNumberToObject(t, "activeScale", 1099511627776.0); }},
        {"morph scale 2", [](cJSON* t) { cJSON_AddNumberToObject(t, "morphScale", 2); }},
        {"no scales", [](cJSON* t) { cJSON_ReplaceItemInObject(t, "scaleList", cJSON_CreateArray()); }},
    };
    for (const auto& [what, spoil] : damages) {
        auto target = makePlugWithScales({"X"});
        const float synthMode = target->getParameter(4);
        Alerts::getInstance().takeAll();
        EXPECT_FALSE(load(*target, spoiltState(good, spoil))) << what;
        waitForWorker(*target);
        EXPECT_EQ(target->getParameter(4), synthMode) << what;
        ASSERT_EQ(target->scaleCount(), 1) << what;
        EXPECT_EQ(scaleName(*target, 0), "X") << what;
        EXPECT_EQ(Alerts::getInstance().takeAll().size(), 1u) << what;
    }
}

// The reference scale is a view's choice: one that names no scale of the
// list is read as none, and the rest of the project loads.
TEST_F(PlugState, AReferenceIndexNamingNoScaleIsReadAsNone)
{
    auto source = makePlugWithScales({"A", "B"});
    const std::string good = stateText(*source);
    const std::pair<double, int> cases[] = {{5, -1}, {2, -1}, {-3, -1}, {0.5, -1}, {1e300, -1}, {1, 1}, {0, 0}};
    for (const auto& [stored, read] : cases) {
        auto target = makePlugWithScales({"X"});
        target->referenceIndex.store(0);
        const std::string text = spoiltState(
            good, [stored](cJSON* t) { cJSON_ReplaceItemInObject(t, "refScaleIndex", cJSON_CreateNumber(stored)); });
        EXPECT_TRUE(load(*target, text)) << stored;
        waitForWorker(*target);
        ASSERT_EQ(target->scaleCount(), 2) << stored;
        EXPECT_EQ(scaleName(*target, 1), "B") << stored;
        EXPECT_EQ(target->referenceIndex.load(), read) << stored;
    }
}

// A creator number this version does not have is read as the last creator,
// and the user is told.
TEST_F(PlugState, AnUnknownCreatorIsRepairedAndReported)
{
    auto source = makePlugWithScales({"A"});
    const std::string text = spoiltState(stateText(*source), [](cJSON* t) {
        cJSON* scale = cJSON_GetArrayItem(cJSON_GetObjectItem(t, "scaleList"), 0);
        cJSON_ReplaceItemInObject(scale, "scaleCreator", cJSON_CreateNumber(99));
    });
    Alerts::getInstance().takeAll();
    auto target = makePlugWithScales({"X"});
    ASSERT_TRUE(load(*target, text));
    waitForWorker(*target);
    EXPECT_EQ(scaleName(*target, 0), "A");
    const std::vector<Alert> shown = Alerts::getInstance().takeAll();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].message.find("creator 99 does not exist"), std::string::npos) << shown[0].message;
}

// The state of the MIDI client: none of the master's keys.
TEST_F(PlugState, AClientStateIsRefused)
{
    auto target = makePlugWithScales({"X"});
    EXPECT_FALSE(load(*target, R"({"presets":[{"name":"Client","parameters":{"kChanLo":0.5}}],"ab":[],)"
                               R"("versionNumber":109})"));
    waitForWorker(*target);
    ASSERT_EQ(target->scaleCount(), 1);
    EXPECT_EQ(scaleName(*target, 0), "X");
}

// Every stored field of a global macro comes back from a state as it went in.
TEST_F(PlugState, EveryMacroFieldRoundTripsThroughAState)
{
    std::string discrete = R"({"discreteStep":2,"discreteVals":[{"num":5,"den":4})";
    for (int k = 1; k < 9; ++k) discrete += R"(,{"num":-1})";
    discrete += ",{}]}";
    const std::string fields[] = {
        R"("bypass":true)",
        R"("type":4)",
        R"("operator":2)",
        R"("midiControl":3)",
        R"("midiCC":7)",
        R"("stepCC":9)",
        R"("stepMods":[{"steps":[1,2],"amountNum":9,"amountDen":8}])",
        R"("discreteStepMods":[)" + discrete + "]",
        R"("randomMod":{"steps":[3],"amountNum":3,"amountDen":2})",
        R"("regenTrigger":2)",
        R"("regenMidi":5)",
        R"("randomMode":1)",
        R"("refFreqRangeNum":3,"refFreqRangeDen":2)",
        R"("refFreqStepNum":5,"refFreqStepDen":4)",
        R"("scaleMorphType":1)",
        R"("scaleMorphMode":2)",
        R"("scaleMorphShiftNum":7,"scaleMorphShiftDen":4)",
        R"("type":4,"fixedScale":true,"scaleIndex":1)",
        R"("expandRangeNum":4,"expandRangeDen":3)",
        R"("collapseRangeNum":6,"collapseRangeDen":5)",
        R"("primeLimit":7)",
        R"("convertErrorNum":3,"convertErrorDen":2)",
        R"("tenneyHeight":8.5)",
        R"("compoundLimit":4)",
        R"("snapPrimes":{"1":{"minExponent":-2,"maxExponent":3,"enabled":false}})",
        R"("transposeType":1)",
        R"("modIntervals":true)",
        R"("allowDrift":true)",
        R"("resetDriftTrigger":2)",
        R"("resetDriftMidi":6)",
        R"("driftScale":1)",
        R"("type":8,"priority":2,"priorityNum":3,"adjusterRangeNum":9,"adjusterRangeDen":8)",
        R"("pickup":2,"adjusterTemporary":true)",
    };
    auto source = makePlugWithScales({"A", "B"});
    std::string macros = R"({"versionNumber":109,"macros":[)";
    for (const std::string& field : fields) macros += (macros.back() == '[' ? "{" : ",{") + field + "}";
    macros += "]}";
    const std::string text = spoiltState(stateText(*source), [&](cJSON* t) {
        cJSON_ReplaceItemInObject(t, "macros", cJSON_Parse(macros.c_str()));
    });
    auto target = makePlugWithScales({"X"});
    ASSERT_TRUE(load(*target, text));
    waitForWorker(*target);
    cJSON* saved = cJSON_Parse(stateText(*target).c_str());
    const cJSON* list = cJSON_GetObjectItem(cJSON_GetObjectItem(saved, "macros"), "macros");
    ASSERT_EQ(cJSON_GetArraySize(list), static_cast<int>(std::size(fields)));
    for (size_t i = 0; i < std::size(fields); ++i) {
        cJSON* given = cJSON_Parse(("{" + fields[i] + "}").c_str());
        const cJSON* back = cJSON_GetArrayItem(list, static_cast<int>(i));
        const cJSON* item = nullptr;
        cJSON_ArrayForEach(item, given)
        {
            EXPECT_TRUE(cJSON_Compare(item, cJSON_GetObjectItem(back, item->string), true))
                << fields[i] << " came back as " << printJSON(const_cast<cJSON*>(back), false);
        }
        cJSON_Delete(given);
    }
    cJSON_Delete(saved);
}

std::array<double, kNumKeys> publishAfresh(Plug& plug)
{
    plug.requestTuningUpdate(false, -2, -1, -1, false);
    post(plug, makePlainEntry(kEDLForcedPublishRequest));
    return publishedTable(plug);
}

// Equal to the precision with which a state keeps the scales.
bool sameTuning(const std::array<double, kNumKeys>& a, const std::array<double, kNumKeys>& b)
{
    for (size_t k = 0; k < a.size(); ++k)
        if (std::fabs(a[k] - b[k]) > b[k] * 1e-9) return false;
    return true;
}

// A Randomise macro off zero plays the amounts it was saved with, also from
// a state that holds them as values (as earlier versions wrote); a state
// without them draws new ones.
TEST_F(PlugState, ARandomiseMacroSoundsAsSaved)
{
    auto source = makePlugWithScales({"A"});
    const auto plain = publishAfresh(*source);
    auto insert = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, -1, 0);
    insert->type = kMacroTypeRandomise;
    post(*source, std::move(insert));
    {
        EDLHold hold(*source);
        hold.waitForExclusive();
        source->macros.macros[0]->randomModAmount = Ratio{9.0, 8.0};
    }
    source->setParameter(kGlobalMacroParamOffset, 0.5f);
    waitForWorker(*source);
    const auto saved = publishAfresh(*source);
    ASSERT_NE(saved[61], plain[61]) << "the macro detunes the steps";
    const std::string text = stateText(*source);
    const auto asStored = [&text](const std::function<void(cJSON*)>& change) {
        return spoiltState(text, [&change](cJSON* t) {
            change(cJSON_GetObjectItem(
                cJSON_GetArrayItem(cJSON_GetObjectItem(cJSON_GetObjectItem(t, "macros"), "macros"), 0), "randomMod"));
        });
    };
    Macro& played = *source->macros.macros[0];
    const struct {
        const char* name;
        std::string text;
        bool same;
    } cases[] = {
        {"as saved", text, true},
        {"as values", asStored([&played](cJSON* randomMod) {
             cJSON_DeleteItemFromObject(randomMod, "generator");
             cJSON* values = cJSON_AddArrayToObject(randomMod, "values");
             for (const auto& value : played.randomAmounts())
                 cJSON_AddItemToArray(values, cJSON_CreateNumber(value.load()));
         }),
         true},
        {"without", asStored([](cJSON* randomMod) { cJSON_DeleteItemFromObject(randomMod, "generator"); }), false},
    };
    for (const auto& c : cases) {
        auto target = makePlugWithScales({"X"});
        ASSERT_TRUE(load(*target, c.text)) << c.name;
        waitForWorker(*target);
        EXPECT_EQ(sameTuning(publishAfresh(*target), saved), c.same) << c.name;
    }
}

// A state holding a Randomise macro in every place of the global list and
// of fifteen scales' lists (2336 in all), all off zero, loads back with
// each macro's random amounts to the bit and the tuning it was saved with.
TEST_F(PlugState, AStateFullOfRandomiseMacrosLoadsBackExactly)
{
    auto source = makePlugWithScales({"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O"});
    source->setCompressionLevel(1);  // the form hosts get, read with its size limit
    const auto lists = [](Plug& plug) {
        std::vector<Macros*> all{&plug.macros};
        for (int i = 0; i < plug.scaleCount(); ++i) all.push_back(&plug.scaleAt(i)->macros);
        return all;
    };
    {
        EDLHold hold(*source);
        hold.waitForExclusive();
        for (Macros* list : lists(*source))
            for (int m = 0; m < kNumMacros; ++m) {
                list->insertNew(m, kMacroTypeRandomise);
                list->macros.back()->randomModAmount = Ratio{9.0, 8.0};
            }
    }
    for (int m = 0; m < kNumMacros; ++m) {
        source->setParameter(kGlobalMacroParamOffset + m, 0.75f);
        source->setParameter(kScaleMacroParamOffset + m, 0.25f);
    }
    waitForWorker(*source);
    const auto saved = publishAfresh(*source);
    const std::string text = stateText(*source);

    auto target = makePlugWithScales({"X"});
    ASSERT_TRUE(load(*target, text)) << text.size() << " bytes";
    waitForWorker(*target);
    EXPECT_TRUE(sameTuning(publishAfresh(*target), saved));
    const std::vector<Macros*> from = lists(*source);
    const std::vector<Macros*> back = lists(*target);
    ASSERT_EQ(back.size(), from.size());
    for (size_t l = 0; l < from.size(); ++l) {
        ASSERT_EQ(back[l]->count(), kNumMacros) << l;
        for (size_t m = 0; m < kNumMacros; ++m)
            for (size_t k = 0; k < kMacroTableSize; ++k)
                ASSERT_EQ(back[l]->macros[m]->randomAmounts()[k].load(), from[l]->macros[m]->randomAmounts()[k].load())
                    << "list " << l << ", macro " << m << ", entry " << k;
    }
}

// A Randomise macro read from a state judges the first change of its
// parameter against the value the state gave the parameter, in the global
// list and the active scale's: operator 2 moved across the middle redraws,
// moved on the saved side does not. The load itself keeps the saved table,
// also of a macro that redraws at zero and was saved at zero.
TEST_F(PlugState, ALoadedRandomiseMacroRedrawsOnTheFirstCrossingAfterTheLoad)
{
    struct Case {
        int32_t op;
        float saved;
        float next;
        bool redraws;
    };
    const Case cases[] = {{2, 0.7f, 0.3f, true}, {2, 0.7f, 0.9f, false}, {0, 0.0f, 0.4f, false}};
    const auto macroOf = [](Plug& plug, int list) -> Macro& {
        return *(list == -1 ? plug.macros : plug.scaleAt(0)->macros).macros[0];
    };
    for (const int list : {-1, 0})
        for (const Case& c : cases) {
            const int32_t parameter = list == -1 ? kGlobalMacroParamOffset : kScaleMacroParamOffset;
            const std::string name = "list " + std::to_string(list) + " operator " + std::to_string(c.op) + " from " +
                                     std::to_string(c.saved) + " to " + std::to_string(c.next);
            auto source = makePlugWithScales({"A"});
            auto insert = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, list, 0);
            insert->type = kMacroTypeRandomise;
            post(*source, std::move(insert));
            {
                EDLHold hold(*source);
                hold.waitForExclusive();
                macroOf(*source, list).macroOperator = c.op;
                macroOf(*source, list).regenTrigger = 1;
            }
            source->setParameter(parameter, c.saved);
            waitForWorker(*source);
            auto target = makePlugWithScales({"X"});
            ASSERT_TRUE(load(*target, stateText(*source))) << name;
            waitForWorker(*target);
            Macro& saved = macroOf(*source, list);
            Macro& macro = macroOf(*target, list);
            for (size_t k = 0; k < kMacroTableSize; ++k)
                ASSERT_EQ(macro.randomAmounts()[k].load(), saved.randomAmounts()[k].load()) << name << ", entry " << k;
            target->setParameter(parameter, c.next);
            waitForWorker(*target);
            EXPECT_EQ(macro.randomAmounts()[0].load() != saved.randomAmounts()[0].load(), c.redraws) << name;
        }
}

// A state of Switch macros whose destinations cover all 2048 steps, each
// destination with a few of its 128 values set, stays within the state text
// limit and loads back with every destination as saved. A destination writes
// its values up to its last set one: a third of these set the last value of
// all and write all 128, the rest fewer (about 66.7 MB of text in all).
TEST_F(PlugState, AStateOfSwitchMacrosOnEveryStepLoadsBackIdentical)
{
    constexpr int kSwitchMacros = 12;
    auto source = makePlugWithScales({"A"});
    source->setCompressionLevel(1);  // the form hosts get, read with its size limit
    {
        EDLHold hold(*source);
        hold.waitForExclusive();
        for (int m = 0; m < kSwitchMacros; ++m) {
            source->macros.insertNew(m, kMacroTypeSwitch);
            Macro& macro = *source->macros.macros.back();
            for (int step = 0; step < kMacroTableSize; ++step) {
                DiscreteStepMod& mod = macro.discreteStepMods.emplace_back();
                mod.step = step;
                mod.values.set(static_cast<size_t>((step + m) % kSwitchValueCount), Ratio{step + 2.0, step + 1.0});
                if (step % 3 == 0) mod.values.set(127, Ratio{1.0, 1.0});
                if (step % 5 == 0) mod.values.set(64, Ratio{1.75, 1.0});
            }
        }
    }
    const std::string text = stateText(*source);

    auto target = makePlugWithScales({"X"});
    ASSERT_TRUE(load(*target, text)) << text.size() << " bytes";
    waitForWorker(*target);
    ASSERT_EQ(target->macros.count(), kSwitchMacros);
    for (size_t m = 0; m < kSwitchMacros; ++m) {
        const auto& from = source->macros.macros[m]->discreteStepMods;
        const auto& back = target->macros.macros[m]->discreteStepMods;
        ASSERT_EQ(back.size(), from.size()) << m;
        for (size_t e = 0; e < from.size(); ++e) {
            ASSERT_EQ(back[e].step, from[e].step) << m << " " << e;
            for (size_t k = 0; k < kSwitchValueCount; ++k)
                ASSERT_TRUE(back[e].values[k].num == from[e].values[k].num &&
                            back[e].values[k].den == from[e].values[k].den)
                    << "macro " << m << ", step " << e << ", value " << k;
        }
    }
    target->setCompressionLevel(1);
    EXPECT_TRUE(stateText(*target) == text) << "saved again, the state is the same";
}

// Parsed, a state's values cost about 100 bytes each: a text of more values
// than a state can hold is refused before it is parsed, with its reason, and
// changes nothing, while the largest state the product writes (128 scales of
// 2047 steps with a Randomise macro in every place, made here from one such
// scale) still loads.
TEST_F(PlugState, AStateOfMoreValuesThanAStateHoldsIsRefusedAndTheLargestLoads)
{
    auto source = makePlugWithScales({"A"});
    post(*source, std::make_unique<StepsEDLEntry>(0, 2047, true));
    {
        EDLHold hold(*source);
        hold.waitForExclusive();
        for (Macros* list : {&source->macros, &source->scaleAt(0)->macros})
            for (int m = 0; m < kNumMacros; ++m) {
                list->insertNew(m, kMacroTypeRandomise);
                list->macros.back()->randomModAmount = Ratio{9.0, 8.0};
            }
    }
    source->setParameter(4, 0.0f);
    waitForWorker(*source);
    const std::string one = stateText(*source);
    std::string largest;
    {
        cJSON* tree = cJSON_Parse(one.c_str());
        cJSON* list = cJSON_GetObjectItem(tree, "scaleList");
        for (int i = 1; i < PlugScaleList::kCapacity; ++i)
            cJSON_AddItemToArray(list, cJSON_Duplicate(list->child, true));
        largest = printJSON(tree, true);
        cJSON_Delete(tree);
    }
    ASSERT_GT(largest.size(), size_t(30) << 20);
    std::string padded = "{\"padding\":[";
    for (size_t i = 1; i < kMaxStateValues; ++i) padded += "0,";
    padded += "0]," + one.substr(1);

    auto target = makePlugWithScales({"X"});
    expectRefusedWithAlert(*target, padded,
                           "more than the " + std::to_string(kMaxStateValues) + " a state can hold: it was not loaded");

    ASSERT_TRUE(load(*target, largest));
    waitForWorker(*target);
    EXPECT_EQ(target->scaleCount(), PlugScaleList::kCapacity);
    EXPECT_EQ(target->scaleAt(PlugScaleList::kCapacity - 1)->macros.count(), kNumMacros);
}

}  // namespace

// A state without a scale list keeps the scales and reads everything else.
TEST_F(PlugState, AStateWithoutAScaleListKeepsTheScales)
{
    auto source = makePlugWithScales({"A"});
    source->setParameter(4, 0.0f);
    const std::string text =
        spoiltState(stateText(*source), [](cJSON* t) { cJSON_DeleteItemFromObject(t, "scaleList"); });
    auto target = makePlugWithScales({"X", "Y"});
    ASSERT_NE(target->getParameter(4), 0.0f);
    EXPECT_TRUE(load(*target, text));
    waitForWorker(*target);
    EXPECT_EQ(target->getParameter(4), 0.0f);
    ASSERT_EQ(target->scaleCount(), 2);
    EXPECT_EQ(scaleName(*target, 0), "X");
    EXPECT_EQ(scaleName(*target, 1), "Y");
}

// An empty scale list would leave the master without a scale: the state is
// refused, the current scales stay, and the user is told why.
TEST_F(PlugState, AnEmptyScaleListKeepsTheScalesAndSaysSo)
{
    auto source = makePlugWithScales({"A"});
    const std::string text = spoiltState(stateText(*source), [](cJSON* t) {
        cJSON_ReplaceItemInObject(t, "scaleList", cJSON_CreateArray());
    });
    Alerts::getInstance().takeAll();
    auto target = makePlugWithScales({"X", "Y"});
    EXPECT_FALSE(load(*target, text));
    waitForWorker(*target);
    ASSERT_EQ(target->scaleCount(), 2);
    EXPECT_EQ(scaleName(*target, 0), "X");
    const std::vector<Alert> shown = Alerts::getInstance().takeAll();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].message.find("holds no scales"), std::string::npos) << shown[0].message;
}
