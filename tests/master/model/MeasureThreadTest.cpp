// The effect's interval measure is written by the editor while the edit
// worker reads it: every reader must see one whole measure, never a mix.

#include "master/model/LIMConvert.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace rareri;

namespace {

TEST(SharedIntervalMeasure, ReadersSeeWholeMeasures)
{
    SharedIntervalMeasure shared;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 0; i < 5000; ++i) {
            shared.set(i % 2 ? LIMConvert("commas", 1, 81, 80) : LIMConvert("cents", 1200, 2, 1));
        }
        done = true;
    });
    int mixed = 0;
    while (!done) {
        const LIMConvert m = shared.get();
        const bool cents = m.unitName == "cents" && m.unitsPerPeriod == 1200 && m.periodValue == 2.0;
        const bool commas = m.unitName == "commas" && m.unitsPerPeriod == 1 && m.periodNum == 81;
        if (!cents && !commas) ++mixed;
    }
    writer.join();
    EXPECT_EQ(mixed, 0);
}

}  // namespace
