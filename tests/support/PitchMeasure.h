#pragma once
// The frequency of a steady stretch of rendered audio near an expected one.
// The normalised autocorrelation is searched around a lag of many periods
// (about 0.1 s) and refined by a parabola: the sub-sample error is shared by
// all those periods, so a tenth of a cent is within reach.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

inline double measurePitch(const std::vector<float>& audio, double rate, size_t from, size_t length, double expected)
{
    const double period = rate / expected;
    const int periods = std::max(1, static_cast<int>(0.1 * rate / period));
    const double target = periods * period;
    const int low = static_cast<int>(target - period / 3), high = static_cast<int>(target + period / 3) + 1;
    auto correlation = [&](int lag) {
        double xy = 0, xx = 0, yy = 0;
        for (size_t n = from; n < from + length; ++n) {
            const double x = audio[n], y = audio[n + static_cast<size_t>(lag)];
            xy += x * y;
            xx += x * x;
            yy += y * y;
        }
        return xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0.0;
    };
    int best = low;
    double bestValue = -2;
    for (int lag = low; lag <= high; ++lag) {
        const double value = correlation(lag);
        if (value > bestValue) {
            bestValue = value;
            best = lag;
        }
    }
    const double a = correlation(best - 1), b = bestValue, c = correlation(best + 1);
    const double shift = (a - 2 * b + c) != 0 ? 0.5 * (a - c) / (a - 2 * b + c) : 0.0;
    return rate * periods / (best + shift);
}
