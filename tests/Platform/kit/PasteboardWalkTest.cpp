// The iteration over a large private drag offer: each item is reached once,
// with no gathering of the whole pasteboard per item.
#include "tests/support/HeapCounters.h"

#include "Platform/kit/CView.h"
#include "Platform/kit/PasteboardDragContainer.h"

#include <gtest/gtest.h>

namespace {

TEST(PasteboardDragContainer, LargePrivateOfferIsWalkedOnce)
{
    // The largest private offer a drop reads (1 MB) holds about 200,000
    // records of one byte each.
    constexpr int kRecords = 200000;
    Pasteboard pasteboard;
    pasteboard.items.resize(kRecords);
    for (int i = 0; i < kRecords; ++i) pasteboard.items[size_t(i)].privateData = std::vector<uint8_t>{uint8_t(i)};
    PasteboardDragContainer container(pasteboard, {kDragPrivate}, {});
    ASSERT_EQ(container.getCount(), kRecords);

    // Handing out an item copies its bytes into a buffer the container
    // keeps: after the first few, no call allocates.
    constexpr long kAllocations = 8;
    heap::HeapScope scope;
    int32_t size = 0, kind = 0;
    int handed = 0;
    for (void* data = container.first(size, kind); data; data = container.next(size, kind), ++handed) {
        ASSERT_EQ(kind, CDragContainer::kPrivate) << "item " << handed;
        ASSERT_EQ(size, 1) << "item " << handed;
        ASSERT_EQ(*static_cast<uint8_t*>(data), uint8_t(handed)) << "item " << handed;
        ASSERT_LE(heap::allocations, kAllocations) << "item " << handed << " gathered the pasteboard again";
    }
    EXPECT_EQ(handed, kRecords);
    EXPECT_EQ(kind, CDragContainer::kError);
}

}  // namespace
