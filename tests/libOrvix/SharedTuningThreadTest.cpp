// Readers on other threads never see a torn name or time record while the
// master publishes, and table reads never race with the in-place writes.

#include "libOrvix/Orvix.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

TEST(SharedTuningThreads, ReadersSeeWholeValuesWhileTheMasterPublishes)
{
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    // Every value the test publishes is uniform, so a mixed one is torn.
    Orvix_SetScaleName("zzz");
    // 88 bytes, the amount each reader compares, so the first record a reader finds is already
    // uniform.
    unsigned char uniform[88] = {};
    Orvix_SupplyTimeInfo(reinterpret_cast<const VstTimeInfo*>(uniform), sizeof uniform);

    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r) {
        readers.emplace_back([&] {
            // Fetched once: the master rewrites this array in place, so the pointer stays valid
            // and shows each new table.
            const double* table = Orvix_GetTuningTable();
            while (!done.load()) {
                const std::string name = Orvix_GetScaleName();
                if (!name.empty() && name.find_first_not_of(name[0]) != std::string::npos) ++torn;
                unsigned char record[88];
                std::memcpy(record, Orvix_GetTimeInfo(0), sizeof record);
                for (unsigned char byte : record)
                    if (byte != record[0]) ++torn;
                // The relaxed atomic_ref load keeps this read from racing with the in-place
                // writes; every published value is 100 + round, so any entry is positive.
                const double value = std::atomic_ref<const double>(table[64]).load(std::memory_order_relaxed);
                if (!(value > 0.0)) ++torn;
                // The answer is unused; the call only races the filter update below.
                Orvix_ShouldFilterNote(64, 3);
            }
        });
    }

    double tuning[128];
    uint32_t filter[64] = {};
    for (int round = 0; round < 2000; ++round) {
        const char letter = static_cast<char>('a' + round % 26);
        // Both length (1 to 200) and letter change each round, so a torn name would mix letters.
        Orvix_SetScaleName(std::string(1 + round % 200, letter).c_str());
        unsigned char record[88];
        std::memset(record, round % 251, sizeof record);
        Orvix_SupplyTimeInfo(reinterpret_cast<const VstTimeInfo*>(record), sizeof record);
        for (double& f : tuning) f = 100.0 + round;
        Orvix_SetNoteTunings(tuning);
        filter[12] = static_cast<uint32_t>(round);
        Orvix_SetNoteFilter(filter);
    }
    done = true;
    for (auto& reader : readers) reader.join();
    EXPECT_EQ(torn.load(), 0);
}
