#include "client/editor/BendRangeSnap.h"

#include "client/engine/TuningClient.h"

#include <algorithm>
#include <cmath>

namespace midiclient {

namespace {

// All channels: the master's one tuning.
constexpr int kAnyChannel = 255;

}  // namespace

ScaleMapping scaleMappingOf(TuningClient* client)
{
    ScaleMapping mapping;
    mapping.startKey = clientMapStartKey(client);
    mapping.size = clientMapSize(client);
    mapping.periodRatio = clientPeriodRatio(client);
    mapping.retuning = [client](int key) { return clientRetuningInSemitones(client, key, kAnyChannel); };
    mapping.filtered = [client](int key) { return clientShouldFilterNote(client, key, kAnyChannel); };
    return mapping;
}

std::vector<double> scaleIntervals(const ScaleMapping& mapping)
{
    std::vector<double> intervals;
    const int d = mapping.startKey;
    const int n = mapping.size;
    if (d < 0 || d > 127 || n <= 0) return intervals;
    const double r0 = mapping.retuning(d);
    auto add = [&intervals](double interval) {
        if (std::isfinite(interval)) intervals.push_back(interval);
    };
    for (int i = 1; i <= n && d + i <= 127; ++i)
        if (!mapping.filtered(d + i)) add(std::fabs(i + mapping.retuning(d + i) - r0));
    if (127 - d < n) {
        // The steps past key 127 are found an octave (period) below.
        const double period = 12.0 * std::log2(mapping.periodRatio);
        for (int k = std::max(0, 128 - n); k <= d - 1; ++k)
            if (!mapping.filtered(k)) add(std::fabs(period - ((d - k) - mapping.retuning(k) + r0)));
    }
    std::sort(intervals.begin(), intervals.end());
    intervals.erase(std::unique(intervals.begin(), intervals.end()), intervals.end());
    return intervals;
}

std::optional<double> snapToIntervals(const std::vector<double>& intervals, double range)
{
    if (intervals.empty()) return std::nullopt;
    const double m = intervals.back();
    // Without a positive period the repeats never pass the range.
    if (!(m > 0.0) || !std::isfinite(range)) return std::nullopt;
    // Per interval the largest repeat not above the range, found directly:
    // stepping through the repeats one by one could take ages for a tiny m.
    double best = 0.0;
    for (const double interval : intervals) {
        if (interval > range) break;
        double value = interval + std::floor((range - interval) / m) * m;
        if (value > range) value -= m;  // rounding of the division
        best = std::max(best, value);
    }
    return best;
}

}  // namespace midiclient
