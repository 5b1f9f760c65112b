#pragma once
// Counts what the audio thread must never do: allocate (every form of the
// global operator new) and wait for a lock (pthread_mutex_lock, which every
// standard mutex's lock() calls; try_lock is free). Only calls made on a
// thread inside a CountingScope are counted, so the host's other threads
// and the test's own set-up go free.
//
// Include this header in exactly one source file of a test executable: it
// replaces the global operator new and interposes pthread_mutex_lock. The
// executable must export its symbols (ENABLE_EXPORTS) when a plug-in it loads
// with dlopen is to be counted too. Not for ThreadSanitizer builds, which
// interpose the same lock function themselves.

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace audiothread {

inline thread_local bool counting = false;
inline std::atomic<long> allocations{0};
inline std::atomic<long> blockingLocks{0};

// Counts on this thread while alive.
struct CountingScope {
    CountingScope() { counting = true; }
    ~CountingScope() { counting = false; }
    CountingScope(const CountingScope&) = delete;
    CountingScope& operator=(const CountingScope&) = delete;
};

inline void reset()
{
    allocations.store(0);
    blockingLocks.store(0);
}

}  // namespace audiothread

void* operator new(std::size_t size)
{
    if (audiothread::counting) audiothread::allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// The other forms too: a sanitizer runtime answers them itself otherwise.
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    if (audiothread::counting) audiothread::allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
// Never inlined: at a delete expression the optimiser would otherwise see
// free() take what a new expression made, and warn of a mismatch.
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete[](void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

extern "C" int pthread_mutex_lock(pthread_mutex_t* mutex)
{
    using Lock = int (*)(pthread_mutex_t*);
    static const Lock real = reinterpret_cast<Lock>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
    if (audiothread::counting) audiothread::blockingLocks.fetch_add(1, std::memory_order_relaxed);
    return real(mutex);
}
