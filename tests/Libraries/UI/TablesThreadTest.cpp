// The lazy table's focus move from a thread other than the drawing one: it
// waits until a drawing pass has applied its scroll, ends its wait when the
// table leaves its parent, and gives up after its time limit when nothing
// draws.

#include <gtest/gtest.h>

#include "Libraries/UI/Widgets/Tables/nLazyTable.h"
#include "Libraries/UI/Widgets/Tables/nTableRow.h"
#include "Platform/kit/CRecordingContext.h"
#include "WidgetFixtures.h"

#include <atomic>
#include <thread>

namespace {

struct LazyTableThreads : ::testing::Test {
    LazyTableThreads() : frame(new CFrame(CRect(0, 0, 400, 600), nullptr, nullptr))
    {
        table =
            new nLazyTable(CRect(0, 0, 300, 240), frame, 1, nullptr, &editor, 24, 2, nullptr, 2049, false, 1, 0, 0, 0);
        table->addTextValueColumn(0, 8000, false, 0xffc0c0c0, 0xff808080, 0, 80, 0, true);
        frame->addView(table);
        table->setRowCount(2049);
        table->rebuild(false, true);
        draw();  // this thread draws from here on
    }
    ~LazyTableThreads() override { frame->forget(); }
    LazyTableThreads(const LazyTableThreads&) = delete;
    LazyTableThreads& operator=(const LazyTableThreads&) = delete;

    void draw()
    {
        context.clear();
        frame->drawRect(&context, frame->getViewSize());
    }
    CView* lastVisibleField() { return table->getRowViews()[9]->getCell(0); }

    CFrame* frame;
    nLazyTable* table;
    FakeEditor editor;
    CRecordingContext context;
};

}  // namespace

TEST_F(LazyTableThreads, AFocusMoveFromAnotherThreadWaitsForTheDrawingPass)
{
    CView* field = lastVisibleField();
    std::atomic<bool> done{false};
    bool moved = false;
    std::thread mover([&] {
        moved = table->advanceNextFocusView(field, false);
        done = true;
    });
    while (!done) draw();
    mover.join();
    EXPECT_TRUE(moved);
    auto* row = dynamic_cast<nTableRow*>(frame->getFocusView()->getParentView());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->getRowNumber(), 10);
}

TEST_F(LazyTableThreads, RemovingTheTableEndsTheWait)
{
    CView* field = lastVisibleField();
    table->remember();
    std::atomic<bool> done{false};
    std::thread mover([&] {
        table->advanceNextFocusView(field, false);
        done = true;
    });
    // Once the mover waits for its scroll, taking the table out wakes it.
    while (table->countFocusWaiters() == 0) std::this_thread::yield();
    frame->removeView(table, true);
    mover.join();
    EXPECT_TRUE(done);
    table->forget();
}

TEST_F(LazyTableThreads, WithoutADrawingPassTheWaitEndsAtItsLimit)
{
    CView* field = lastVisibleField();
    bool moved = true;
    std::thread mover([&] { moved = table->advanceNextFocusView(field, false); });
    mover.join();
    EXPECT_FALSE(moved);
    EXPECT_EQ(frame->getFocusView(), nullptr);
}
