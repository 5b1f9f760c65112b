// Macros shared between threads: the parameter thread's triggers against the
// edit worker's evaluation, list edits against the editor's lookups, and the
// worker's snap tables against the editor's copies of whole macros, the
// list edits against copies of the whole scale, and a state load's list
// against its readers.

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>

#include <cJSON.h>

#include "master/model/Macros.h"
#include "master/model/Scale.h"

using namespace rareri;

namespace {

class ThreadTestEngine : public EngineServices {
public:
    ThreadTestEngine()
    {
        active.reset(new Scale([this] { return measure; }, this, kScaleMacroParamOffset, nullptr));
    }
    void scaleChanged(Scale*) override {}
    void updateScaleStats(Scale*) override {}
    int macroKeyOffset(bool, bool, Macros*) override { return 0; }
    LockedAccessPtr<Scale>& activeScale() override { return active; }
    int getVendorVersion() override { return 109; }
    double parameterValue(int64_t) override { return 1.0; }
    double parameterPlainValue(int64_t) override { return 127.0; }
    LIMConvert intervalMeasure() override { return measure; }

    LIMConvert measure;
    LockedAccessPtr<Scale> active;
};

TEST(MacroThreads, TriggersWhileTheWorkerEvaluates)
{
    ThreadTestEngine engine;
    Macros list(&engine, kGlobalMacroParamOffset);
    list.insertNew(0, kMacroTypeRandomise);
    list.insertNew(1, kMacroTypeTranspose);
    Macro& random = *list.macros[0];
    random.regenTrigger = 1;
    random.randomModAmount = Ratio{2, 1};
    Macro& transpose = *list.macros[1];
    transpose.transposeType = 2;
    transpose.allowDrift = true;
    transpose.resetDriftTrigger = 1;

    std::atomic<bool> done{false};
    std::thread parameterThread([&] {
        for (int k = 0; k < 200; ++k) {
            random.checkRandomiseTrigger(k % 2 ? 0.0 : 0.3);
            transpose.checkDriftReset(k % 2 ? 60 : 70);
        }
        done = true;
    });
    while (!done) {
        for (int i = 0; i < 12; ++i) {
            const double f = list.stepProduct(i, nullptr, nullptr, nullptr);
            ASSERT_TRUE(f > 0.49 && f < 2.01) << f;
        }
        list.macroReferenceFactor(1, false, nullptr);
    }
    parameterThread.join();
}

// A save, and a copy taking over the random amounts, each read one whole
// table with the generator state it was drawn from while the parameter
// thread's trigger redraws it: such a table is stored as that state alone,
// a torn one (a state with values of another draw) as values.
TEST(MacroThreads, ASaveAndACopyReadOneWholeRandomTable)
{
    Macro random(kMacroTypeRandomise);
    random.regenTrigger = 1;
    const auto wholeTable = [](const Macro& macro) {
        cJSON* saved = macro.toJSON();
        const bool whole = cJSON_GetObjectItem(cJSON_GetObjectItem(saved, "randomMod"), "generator") != nullptr;
        cJSON_Delete(saved);
        return whole;
    };
    std::latch started(2);
    std::atomic<bool> done{false};
    std::thread parameterThread([&] {
        started.arrive_and_wait();
        for (int k = 0; !done; ++k) random.checkRandomiseTrigger(k % 2 ? 0.0 : 0.3);
    });
    started.arrive_and_wait();
    int tornSaves = 0, tornCopies = 0;
    for (int k = 0; k < 100; ++k) {
        tornSaves += wholeTable(random) ? 0 : 1;
        Macro copy(random);
        tornCopies += wholeTable(copy) ? 0 : 1;
    }
    done = true;
    parameterThread.join();
    EXPECT_EQ(tornSaves, 0);
    EXPECT_EQ(tornCopies, 0);
}

TEST(MacroThreads, ListEditsWhileTheEditorLooksUp)
{
    Macros list(nullptr, kGlobalMacroParamOffset);
    list.insertNew(0, kMacroTypeBend);
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int k = 0; k < 500; ++k) {
            std::lock_guard<std::mutex> lock(list.mutex);  // the engine holds the list around edits
            if (k % 2)
                list.removeAt(0);
            else
                list.insertNew(0, kMacroTypeSwitch);
        }
        done = true;
    });
    while (!done) {
        const Macro* macro = list.macroAt(0);
        ASSERT_NE(macro, nullptr);
        ASSERT_TRUE(macro->type == kMacroTypeBend || macro->type == kMacroTypeSwitch);
        list.drainParkedMacros();  // the editor's idle, after it let go of the macro
    }
    worker.join();
}

TEST(MacroThreads, SnapTablesWhileTheEditorCopiesTheMacro)
{
    ThreadTestEngine engine;
    Macros list(&engine, kGlobalMacroParamOffset);
    list.insertNew(0, kMacroTypeSnapToRatio);
    list.macros[0]->primeLimit = 3;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int k = 0; k < 100; ++k) {
            {
                // The active scale gains and loses steps: the table is resized.
                std::lock_guard<Scale> lock(*engine.active);
                engine.active->setNumSteps(12 + k % 8);
            }
            list.updateSnapTables(-1, nullptr);
            list.updateSnapStep(3, -1, nullptr);
        }
        done = true;
    });
    while (!done) {
        std::lock_guard<std::mutex> lock(list.mutex);  // as the editor copies a macro
        const Macro copy(*list.macros[0]);
        EXPECT_LE(copy.snappedRatios.size(), 19u);
    }
    worker.join();
}

// A save or an export copies the whole scale under the scale lock while the
// worker edits the scale's macro list under the list's mutex only.
TEST(MacroThreads, ListEditsWhileAReaderCopiesTheScale)
{
    ThreadTestEngine engine;
    Scale& scale = *engine.active;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int k = 0; k < 500; ++k) {
            std::lock_guard<std::mutex> lock(scale.macros.mutex);
            if (k % 2)
                scale.macros.removeAt(0);
            else
                scale.macros.insertNew(0, kMacroTypeBend);
        }
        done = true;
    });
    do {
        std::lock_guard<Scale> lock(scale);
        const Scale copy(scale);
        EXPECT_LE(copy.macros.count(), 1);
    } while (!done);
    worker.join();
}

// A state load replaces the list while its readers (the editor's lookups,
// the publication) take its mutex: they see the old list or the new one,
// never none.
TEST(MacroThreads, ALoadedListReplacesTheOldOneWhole)
{
    Macros list(nullptr, kGlobalMacroParamOffset);
    list.insertNew(0, kMacroTypeBend);
    list.insertNew(1, kMacroTypeSwitch);
    cJSON* stored = list.toJSON();
    std::latch started(2);
    std::atomic<bool> done{false};
    std::thread loader([&] {
        started.arrive_and_wait();
        for (int k = 0; k < 500; ++k) EXPECT_TRUE(list.fromJSON(stored, false, -1, -1));
        done = true;
    });
    started.arrive_and_wait();
    int emptySeen = 0;
    while (!done) {
        // Tried again and again rather than waited for: a waiting reader
        // mostly wakes after the loader took the mutex back, and so would
        // miss a gap between two of its holds.
        std::unique_lock<std::mutex> lock(list.mutex, std::try_to_lock);
        if (lock.owns_lock() && list.count() != 2) ++emptySeen;
    }
    loader.join();
    cJSON_Delete(stored);
    list.drainParkedMacros();
    EXPECT_EQ(emptySeen, 0);
}

}  // namespace
