#pragma once
// Hands a table of 128 frequencies from one writer thread to the audio
// thread without a lock or an allocation: three fixed buffers, the writer
// fills its own and swaps it into the middle, the reader takes the middle
// when a fresh one waits there.

#include <array>
#include <atomic>
#include <cstdint>

class TableExchange {
public:
    static constexpr int kKeys = 128;
    using Table = std::array<double, kKeys>;

    explicit TableExchange(const Table& initial);

    // Writer: publishes a copy of table (128 values).
    void write(const double* table);
    // Reader: takes the newest written table, if any; true when it changed.
    bool adopt();
    // Reader: the table in use.
    const Table& current() const { return buffers[static_cast<size_t>(front)]; }

private:
    static constexpr uint32_t kFresh = 4;

    std::array<Table, 3> buffers{};
    std::atomic<uint32_t> middle{1};  // buffer index, with kFresh while unread
    int front = 0;                    // reader's buffer
    int back = 2;                     // writer's buffer
};
