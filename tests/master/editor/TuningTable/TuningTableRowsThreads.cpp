// The tuning table's readers of its rows (the step a row shows, the rows of
// a step, the selected steps) on one thread while another thread's drawing
// pass rebuilds the rows: they read under the table's mutex, and the
// refresh's own selection notice reads them with the mutex held.
#include "master/editor/TuningTable/TuningTable.h"

#include "Platform/kit/CFrame.h"
#include "tests/master/editor/FindView.h"
#include "tests/master/editor/OpenMasterEditor.h"
#include "tests/master/engine/PlugTestSupport.h"

#include <gtest/gtest.h>

#include <latch>
#include <thread>

using namespace rareri;

namespace {

const auto* const home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

struct RowsThreads : ::testing::Test, OpenMasterEditor {
    void SetUp() override { ASSERT_TRUE(openEditor()); }
    void TearDown() override { closeEditor(); }
};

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
