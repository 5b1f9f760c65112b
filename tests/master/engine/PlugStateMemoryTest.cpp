// The memory a state load takes is in proportion to what the state's macros
// hold: a small state of many bare Switch destinations, of many empty macros,
// or of many bare Randomise macros, loads within 100 MB. Every heap block is
// counted through the sanitizer allocator's hooks (the requested sizes), so
// the figure does not depend on the machine or on when pages are given back.
#include "bench/master/engine/SmallStates.h"
#include "tests/master/engine/PlugTestSupport.h"

#include <atomic>
#include <cstddef>

// The sanitizer runtime's allocator interface (its header comes with clang
// only).
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, size_t),
                                              void (*onFree)(const volatile void*));
size_t __sanitizer_get_allocated_size(const volatile void* block);
}

using namespace rareri;

namespace {

const auto* const home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

std::atomic<long long> heapBytes{0};
std::atomic<long long> heapPeak{0};

void onMalloc(const volatile void*, size_t size)
{
    const long long now = heapBytes.fetch_add(static_cast<long long>(size)) + static_cast<long long>(size);
    long long peak = heapPeak.load();
    while (now > peak && !heapPeak.compare_exchange_weak(peak, now)) {
    }
}

void onFree(const volatile void* block)
{
    heapBytes.fetch_sub(static_cast<long long>(__sanitizer_get_allocated_size(block)));
}

const bool hooked = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree) != 0;

// The most the heap held above its size at the start while plug loaded text.
long long peakOfLoad(Plug& plug, const std::string& text)
{
    std::string chunk = text;
    heapPeak.store(heapBytes.load());
    const long long start = heapBytes.load();
    EXPECT_NE(plug.setChunk(chunk.data(), static_cast<int32_t>(chunk.size() + 1), false), 0);
    plug.waitUntilIdle();
    return heapPeak.load() - start;
}

TEST(StateMemory, SmallStatesOfManyBareMacrosLoadWithin100MB)
{
    ASSERT_TRUE(hooked);
    constexpr long long kLimit = 100LL << 20;
    const struct {
        const char* name;
        std::string text;
        int scales, globalMacros, scaleMacros;
    } cases[] = {{"146 Switch macros of 2048 bare destinations", switchDestinationsState(), 1, kNumMacros, 0},
                 {"128 scales of 146 empty macros", emptyMacrosState(), 128, 0, kNumMacros},
                 {"146 bare Randomise macros in every place", bareRandomiseState(), 128, kNumMacros, kNumMacros}};
    for (const auto& c : cases) {
        auto plug = std::make_unique<Plug>(nullptr);
        plug->waitUntilIdle();
        const long long peak = peakOfLoad(*plug, c.text);
        EXPECT_LT(peak, kLimit) << c.name << ": " << peak / (1 << 20) << " MB";
        // The state was read, not refused.
        ASSERT_EQ(plug->scaleCount(), c.scales) << c.name;
        EXPECT_EQ(plug->macros.count(), c.globalMacros) << c.name;
        ScaleHandle& last = plug->scaleAt(plug->scaleCount() - 1);
        std::lock_guard<Scale> lock(*last);
        EXPECT_EQ(last->macros.count(), c.scaleMacros) << c.name;
        if (c.globalMacros > 0 && plug->macros.macros.back()->type == kMacroTypeSwitch) {
            EXPECT_EQ(plug->macros.macros.back()->discreteStepMods.size(), size_t(kMacroTableSize)) << c.name;
        }
    }
}

}  // namespace
