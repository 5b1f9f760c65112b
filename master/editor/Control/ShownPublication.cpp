/*
 * Compares the engine's published tuning table, step adjustments and reference factor bitwise with
 * the copy read last time, and keeps the new reading as the copy for the next comparison.
 */
#include "master/editor/Control/ShownPublication.h"

#include "master/engine/Plug.h"

#include <cstring>
#include <mutex>

namespace rareri {

namespace {

// Bitwise, so that an unmapped key's NaN equals itself.
bool sameBits(const void* a, const void* b, size_t bytes) { return bytes == 0 || std::memcmp(a, b, bytes) == 0; }

}  // namespace

bool ShownPublication::changed(Plug& plug)
{
    std::array<double, kNumKeys> nowTable{};
    plug.copyPublishedTuning(nowTable.data());
    std::vector<std::pair<double, double>> nowAdjustments;
    {
        // The adjustments are copied under their own lock and compared after it is released.
        std::lock_guard<std::recursive_mutex> lock(plug.stepAdjustments.mutex);
        nowAdjustments = plug.stepAdjustments.pairs;
    }
    const double nowFactor = plug.referenceFactor.load();
    // Before any reading (known false) the result is a change; the adjustment lists must match in
    // size before their bytes are compared.
    const bool same = known && sameBits(nowTable.data(), table.data(), sizeof table) &&
                      nowAdjustments.size() == adjustments.size() &&
                      sameBits(nowAdjustments.data(), adjustments.data(),
                               nowAdjustments.size() * sizeof(nowAdjustments[0])) &&
                      sameBits(&nowFactor, &referenceFactor, sizeof nowFactor);
    table = nowTable;
    adjustments = std::move(nowAdjustments);
    referenceFactor = nowFactor;
    known = true;
    return !same;
}

}  // namespace rareri
