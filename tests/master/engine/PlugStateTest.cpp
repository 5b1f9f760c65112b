// The master's state: round trip of the scale list, the hand-over to the
// edit worker, and the loads that must not wait for it.
#include "tests/master/engine/PlugTestSupport.h"

#include "Libraries/PlugBase/IdleTimer.h"
#include "Libraries/PlugBase/JsonText.h"
#include "Libraries/PlugBase/SupportFiles.h"

#include <atomic>
#include <semaphore>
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

TEST_F(PlugState, AtMost128ScalesAreRead)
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
    ASSERT_TRUE(load(*target, text));
    EXPECT_EQ(target->scaleCount(), 128);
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
// global macros of the rest of it are not taken either.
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
        const float synthMode = target->getParameter(4);
        ASSERT_NE(synthMode, 0.0f);
        EXPECT_FALSE(load(*target, text));
        waitForWorker(*target);
        EXPECT_EQ(target->getParameter(4), synthMode);
        ASSERT_EQ(target->scaleCount(), 1);
        EXPECT_EQ(scaleName(*target, 0), "X");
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

}  // namespace
