// The tuning table's readers of its rows (the step a row shows, the rows of
// a step, the selected steps) on one thread while another thread's drawing
// pass rebuilds the rows: they read under the row map's own lock, also while
// they hold the scale lock that the drawing pass takes under the table mutex.
#include "master/editor/TuningTable/TuningTable.h"

#include "Platform/kit/CFrame.h"
#include "master/model/Scale.h"
#include "tests/master/editor/FindView.h"
#include "tests/master/editor/OpenMasterEditor.h"
#include "tests/master/engine/PlugTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <latch>
#include <thread>

using namespace rareri;

namespace {

const auto* const home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

struct RowsThreads : ::testing::Test, OpenMasterEditor {
    void SetUp() override { ASSERT_TRUE(openEditor()); }
    void TearDown() override { closeEditor(); }
};

// A deadlock cannot be undone: a step that does not end in time fails
// naming itself, and ends the run.
void awaitStep(std::future<void>& done, const char* step)
{
    if (done.wait_for(std::chrono::seconds(60)) == std::future_status::ready) return;
    ADD_FAILURE() << step << " did not end: a deadlock";
    std::fflush(stdout);
    std::_Exit(1);
}

}  // namespace

TEST_F(RowsThreads, ReadersMeetNoRebuildHalfDone)
{
    auto* table = findView<TuningTable>(editor().getFrame());
    ASSERT_NE(table, nullptr);
    table->rebuild(false, true);
    table->selectOnlyStep(3);
    constexpr int kRounds = 200;
    std::latch started(2);
    std::thread drawing([&] {
        started.arrive_and_wait();
        // Kept and not kept: the rows are written again either way.
        for (int round = 0; round < kRounds; ++round) table->rebuild(round % 2 == 0, true);
    });
    started.arrive_and_wait();
    int rowsOfTheStep = 0;
    for (int round = 0; round < kRounds; ++round) {
        EXPECT_EQ(table->stepOfRow(3), 3);
        rowsOfTheStep += int(table->rowsOfStep(3).size());
        for (int step : table->selectedSteps()) EXPECT_EQ(step, 3);
        table->isStepSelected(3);
    }
    drawing.join();
    EXPECT_EQ(rowsOfTheStep, kRounds);
}

TEST_F(RowsThreads, AReaderHoldingTheScaleLockMeetsNoDeadlockWithTheDrawingPass)
{
    auto* table = findView<TuningTable>(editor().getFrame());
    ASSERT_NE(table, nullptr);
    table->rebuild(false, true);
    table->selectOnlyStep(3);
    ScaleHandle& scale = plug->activeScale();
    std::latch scaleHeld(1);
    // The rebuild takes the table mutex, then waits for the scale lock.
    std::packaged_task<void()> drawingPass([&] {
        scaleHeld.wait();
        table->rebuild(true, true);
    });
    std::packaged_task<void()> reader([&] {
        std::lock_guard<Scale> lock(*scale);
        scaleHeld.count_down();
        // Until the drawing pass holds the table mutex.
        while (table->tryLock()) table->unlock();
        EXPECT_EQ(table->selectedSteps(), std::vector<int>{3});
        EXPECT_TRUE(table->isStepSelected(3));
        EXPECT_EQ(table->stepOfRow(3), 3);
    });
    std::future<void> drawn = drawingPass.get_future(), read = reader.get_future();
    std::thread drawing(std::move(drawingPass)), reading(std::move(reader));
    awaitStep(read, "the reads under the scale lock");
    awaitStep(drawn, "the drawing pass's rebuild");
    drawing.join();
    reading.join();
}
