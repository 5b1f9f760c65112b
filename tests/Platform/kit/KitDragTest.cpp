/*
 * Checks how a frame hands drags to its views and how it starts a drag of its own. DragFixture
 * builds a frame that holds a container with a "table" target, plus a separate "keys" target
 * below. Each DropTarget answers a fixed drop result and logs enter, move, leave and drop, so the
 * tests can compare the order of the calls. EmptyDrag is a container with no items, since the
 * targets only log and never read it. The last tests check the drag source the frame keeps while
 * its own drag runs, and the entries a CDropSource copies.
 */
#include "KitFixtures.h"

#include "Platform/kit/CDragContainer.h"
#include "Platform/kit/CDropSource.h"
#include "Platform/kit/CFrame.h"
#include "Platform/kit/HeadlessFrameBackend.h"

#include <gtest/gtest.h>

namespace {

class EmptyDrag : public CDragContainer {
public:
    // first() delegates to next(), which always reports no item: size 0, kind kError, null data.
    void* first(int32_t& size, int32_t& kind) override { return next(size, kind); }
    void* next(int32_t& size, int32_t& kind) override
    {
        size = 0;
        kind = kError;
        return nullptr;
    }
    int32_t getType(int32_t) const override { return kError; }
    int32_t getCount() const override { return 0; }
};

// A drop target that answers a fixed kind and logs what reaches it.
class DropTarget : public CView {
public:
    // log is held by reference, so the fixture declares its log before the targets that bind to
    // it.
    DropTarget(const CRect& r, int32_t answer, std::vector<std::string>& log, std::string name)
        : CView(r), answer(answer), log(log), name(name)
    {}
    int32_t onDragEnter(CDragContainer*, const CPoint& p) override
    {
        log.push_back(name + " enter " + std::to_string(int(p.x)));
        return answer;
    }
    int32_t onDragMove(CDragContainer*, const CPoint&) override
    {
        log.push_back(name + " move");
        return answer;
    }
    void onDragLeave(CDragContainer*, const CPoint&) override { log.push_back(name + " leave"); }
    bool onDrop(CDragContainer*, const CPoint&) override
    {
        log.push_back(name + " drop");
        return true;
    }
    std::vector<int32_t> getAcceptedDragTypes() override { return {kDragFile}; }

    int32_t answer;
    std::vector<std::string>& log;
    std::string name;
};

struct DragFixture : ::testing::Test {
    LoggingEditor editor;
    CFrame* frame = new CFrame({0, 0, 400, 300}, nullptr, &editor);
    std::vector<std::string> log;
    EmptyDrag drag;
    CViewContainer* box = new CViewContainer({100, 0, 300, 100});
    // Drop results: table answers kDropMove, keys answers kDropCopy.
    DropTarget* table = new DropTarget({0, 0, 100, 100}, kDropMove, log, "table");
    DropTarget* keys = new DropTarget({0, 200, 100, 300}, kDropCopy, log, "keys");

    DragFixture()
    {
        // The table sits at the container's own origin, which puts it at frame x 100..200, y
        // 0..100.
        box->addView(table);
        frame->addView(box);
        frame->addView(keys);
    }
    ~DragFixture() override { frame->forget(); }
};

TEST_F(DragFixture, DropsGoToTheViewUnderThePointerWithEnterAndLeaveBetweenViews)
{
    // (150, 50) falls on the table; it logs x 50, the point in the container's coordinates.
    EXPECT_EQ(frame->onDragEnter(&drag, {150, 50}), kDropMove);
    EXPECT_EQ(frame->onDragMove(&drag, {160, 50}), kDropMove);
    // Crossing to keys makes table leave before keys enter.
    EXPECT_EQ(frame->onDragMove(&drag, {50, 250}), kDropCopy);
    // Leaving keys for empty space sends keys its leave and refuses the drop.
    EXPECT_EQ(frame->onDragMove(&drag, {350, 250}), kDropRefused);  // empty space
    EXPECT_EQ(frame->onDragMove(&drag, {50, 260}), kDropCopy);
    EXPECT_TRUE(frame->onDrop(&drag, {50, 260}));
    EXPECT_EQ(log, (std::vector<std::string>{"table enter 50", "table move", "table leave", "keys enter 50",
                                             "keys leave", "keys enter 50", "keys drop"}));
}

TEST_F(DragFixture, AnInactiveFrameRefusesDrops)
{
    // With drops off, no target hears anything.
    frame->setDropActive(false);
    EXPECT_EQ(frame->onDragEnter(&drag, {50, 250}), kDropRefused);
    EXPECT_FALSE(frame->onDrop(&drag, {50, 250}));
    EXPECT_TRUE(log.empty());
}

TEST_F(DragFixture, DragsStartedHereHoldTheirDataUntilTheEnd)
{
    auto* backend = static_cast<HeadlessFrameBackend*>(frame->getBackend());
    // Without a source no drag starts.
    EXPECT_EQ(frame->doDrag(nullptr, {}, nullptr), -1);

    auto* source = new CDropSource;
    source->add("abc", 3, CDropSource::kText);
    backend->buttonHeld = false;
    // 0 means no drag was started and no source was kept.
    EXPECT_EQ(frame->doDrag(source, {}, nullptr), 0);  // no button held: nothing starts
    EXPECT_EQ(frame->getCurrentDragSource(), nullptr);

    backend->buttonHeld = true;
    frame->setDropDelegate(table);
    // The drag starts through the table as drop delegate; -1 means the result is not known yet.
    EXPECT_EQ(table->doDrag(source, {4, 5}), -1);  // the result comes at the end
    source->forget();
    ASSERT_EQ(backend->drags.size(), 1u);
    EXPECT_EQ(backend->drags[0].offset, (CPoint{4, 5}));
    EXPECT_EQ(frame->getAcceptedDragTypes(), (std::vector<int32_t>{kDragFile}));
    // The frame still holds the source after the test forgot its own reference.
    EXPECT_EQ(frame->getCurrentDragSource()->getCount(), 1);

    // Ending the drag stores the result and clears both the source and the delegate; the accepted
    // types then come back to the frame's own list.
    frame->dragEnded(2);
    EXPECT_EQ(frame->getDragResult(), 2);
    EXPECT_EQ(frame->getCurrentDragSource(), nullptr);
    EXPECT_EQ(frame->getDropDelegate(), nullptr);
    EXPECT_EQ(frame->getAcceptedDragTypes(), (std::vector<int32_t>{kDragText, kDragFile, kDragPrivate}));
}

TEST(CDropSource, EntriesCopyTheirBytesAndMarkTheirKinds)
{
    CDropSource source;
    char bytes[] = "xyz";
    // A size of zero or less is refused and marks nothing.
    EXPECT_FALSE(source.add(bytes, 0, CDropSource::kText));
    EXPECT_FALSE(source.add(bytes, -4, CDropSource::kText));
    EXPECT_FALSE(source.hasOtherEntry);
    EXPECT_TRUE(source.add(bytes, 3, CDropSource::kPrivate));
    EXPECT_TRUE(source.hasPrivateEntry);
    EXPECT_FALSE(source.hasOtherEntry);
    // Only the raw-data entry keeps a file name; the text entry below drops its own.
    EXPECT_TRUE(source.add(bytes, 3, CDropSource::kRawData, "out.mid"));
    EXPECT_TRUE(source.add(bytes, 3, CDropSource::kText, "ignored"));
    // Changing the caller's bytes after add() leaves the stored entry as "xyz", since add() copied
    // them.
    bytes[0] = 'q';
    EXPECT_TRUE(source.hasOtherEntry);
    ASSERT_EQ(source.getCount(), 3);
    EXPECT_EQ(source.getEntries()[0].data, (std::vector<uint8_t>{'x', 'y', 'z'}));
    EXPECT_EQ(source.getEntries()[1].fileName, "out.mid");
    EXPECT_EQ(source.getEntries()[2].fileName, "");
}

}  // namespace
