#pragma once
// Counts the heap use of the code under test: the number of allocations and
// the peak of the bytes held, through every form of the global operator new
// and delete; a limit makes an allocation past it fail, as when memory runs
// out. Only calls made on a thread inside a HeapScope are counted, so the
// test's own set-up goes free.
//
// Include this header in exactly one source file of a test executable: it
// replaces the global operator new and delete. Not for ThreadSanitizer
// builds, whose runtime answers the same operators.

#include <malloc.h>

#include <cstddef>
#include <cstdlib>
#include <new>

namespace heap {

inline thread_local bool counting = false;
inline thread_local long allocations = 0;
inline thread_local long long held = 0;
inline thread_local long long peak = 0;
inline thread_local long long limit = 0;  // bytes held at most; 0: none

// Counts on this thread while alive, from zero; with a limit, an allocation
// that would hold more fails.
struct HeapScope {
    explicit HeapScope(long long limitBytes = 0)
    {
        allocations = 0;
        held = peak = 0;
        limit = limitBytes;
        counting = true;
    }
    ~HeapScope() { counting = false; }
    HeapScope(const HeapScope&) = delete;
    HeapScope& operator=(const HeapScope&) = delete;
};

inline void* allocate(std::size_t size)
{
    if (counting && limit > 0 && held + (long long)size > limit) return nullptr;
    void* p = std::malloc(size ? size : 1);
    if (p && counting) {
        ++allocations;
        held += (long long)malloc_usable_size(p);
        if (held > peak) peak = held;
    }
    return p;
}

inline void release(void* p)
{
    // A block made before the scope and freed inside it lowers the count
    // too: the scope starts before the code makes what it frees.
    if (p && counting) held -= (long long)malloc_usable_size(p);
    std::free(p);
}

}  // namespace heap

void* operator new(std::size_t size)
{
    if (void* p = heap::allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return heap::allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return heap::allocate(size); }
// Never inlined: at a delete expression the optimiser would otherwise see
// free() take what a new expression made, and warn of a mismatch.
__attribute__((noinline)) void operator delete(void* p) noexcept { heap::release(p); }
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { heap::release(p); }
__attribute__((noinline)) void operator delete[](void* p) noexcept { heap::release(p); }
__attribute__((noinline)) void operator delete[](void* p, std::size_t) noexcept { heap::release(p); }
