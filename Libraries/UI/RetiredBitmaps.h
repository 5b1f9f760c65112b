#pragma once
// Every CDIB carries a serial number that no other bitmap of the process
// ever gets, so caches keyed by it can never mistake a new bitmap for a freed
// one at the same address. When a bitmap goes, its serial is handed to every
// open RetiredBitmaps queue; a texture cache drains its queue on the drawing
// thread and deletes the textures of bitmaps that are gone.

#include <cstdint>
#include <mutex>
#include <vector>

class RetiredBitmaps {
public:
    RetiredBitmaps();
    ~RetiredBitmaps();
    RetiredBitmaps(const RetiredBitmaps&) = delete;
    RetiredBitmaps& operator=(const RetiredBitmaps&) = delete;

    // The serials retired since the last call.
    std::vector<uint64_t> drain();

    // A serial for a new bitmap (never 0, never repeated).
    static uint64_t nextSerial();
    // Called by the bitmap's destructor.
    static void retire(uint64_t serial);

private:
    std::mutex mutex;
    std::vector<uint64_t> pending;
};
