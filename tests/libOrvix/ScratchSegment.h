#pragma once
// A shared-memory name of the test's own, removed when the test ends, so
// that parallel tests never meet in one segment.

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <string>

struct ScratchSegment {
    ScratchSegment()
    {
        static std::atomic<int> made{0};
        name = "/orvix-test-" + std::to_string(getpid()) + "-" + std::to_string(made++);
        shm_unlink(name.c_str());
    }
    ~ScratchSegment() { shm_unlink(name.c_str()); }
    ScratchSegment(const ScratchSegment&) = delete;
    ScratchSegment& operator=(const ScratchSegment&) = delete;

    std::string name;
};
