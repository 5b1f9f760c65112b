// Threads that share the tuning segment through mappings of their own, as
// processes do: a master publishing tables and time information, clients
// refreshing their copies. Every copy a client takes is one whole table.

#include "libOrvix/SegmentFile.h"
#include "libOrvix/SharedTuning.h"
#include "tests/libOrvix/ScratchSegment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

TEST(SharedSegmentThreads, ClientsInOtherMappingsCopyWholeTables)
{
    ScratchSegment scratch;
    constexpr int kClients = 3;
    std::vector<TuningSegment*> mappings;
    for (int m = 0; m <= kClients; ++m) {
        mappings.push_back(attachTuningSegment(scratch.name).segment);
        ASSERT_NE(mappings.back(), nullptr);
    }
    SharedTuning master(*mappings[0], true, 1);
    double table[128];
    unsigned char time[TuningSegment::kTimeInfoBytes];
    const auto publish = [&](int round) {
        for (int key = 0; key < 128; ++key) table[key] = 100.0 + round + key;
        master.setTable(table);
        std::memset(time, 1 + round % 120, sizeof time);
        master.setTimeInfo(time, sizeof time);
    };
    publish(0);
    master.registerMaster();  // clients read from here on

    std::atomic<bool> done{false};
    std::atomic<int> torn{0}, copies{0};
    std::vector<std::thread> clients;
    for (int c = 1; c <= kClients; ++c) {
        clients.emplace_back([&, c] {
            SharedTuning client(*mappings[c], true, ProcessToken(100 + c));
            // Each table the master publishes is base + key for one base,
            // each time record one byte repeated. A read that finds no whole
            // table or record (the master writes without pause here) keeps
            // the last one, so checks start from the first table copied.
            unsigned char time[TuningSegment::kTimeInfoBytes] = {};
            const double* table = client.table();
            while (!done.load() && !(client.hasMaster() && table[1] - table[0] == 1.0)) {}
            while (!done.load()) {
                client.hasMaster();
                for (int key = 1; key < 128; ++key)
                    if (table[key] - table[0] != key) ++torn;
                client.readTimeInfo(time);
                for (unsigned char byte : time)
                    if (byte != time[0]) ++torn;
                ++copies;
            }
        });
    }
    // The master goes on until the clients have copied while it writes: a
    // busy machine may start them late.
    for (int round = 1; round < 3000 || copies.load() < 300; ++round) publish(round);
    done = true;
    for (auto& client : clients) client.join();
    for (TuningSegment* mapping : mappings) detachTuningSegment(mapping);
    EXPECT_EQ(torn.load(), 0);
    EXPECT_GT(copies.load(), 0);
}
