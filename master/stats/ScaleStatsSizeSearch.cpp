// The size-based generator search of the scale statistics: used when the
// period or a step is not a ratio of integers, or the prime-based search
// fails. Sizes are in cents.

#include <algorithm>
#include <cmath>
#include <map>

#include "master/stats/ScaleStats.h"
#include "master/stats/ScaleStatsSearch.h"

namespace rareri {

namespace {

// Tolerance on sizes, in the units of measure.
constexpr double kTol = 0.01;
constexpr double kSameValue = 1e-6;
// Largest count of one difference allowed in a combination.
constexpr int kMaxMultiple = 10000;

// step indexes steps, so results found for a candidate can be written back to its step.
struct StepCandidate {
    Ratio ratio;
    int step = 0;
};

// Rounding to 1e-6 keeps differences of sizes comparable across repeated subtractions.
double roundMicro(double x) { return std::round(x * 1e6) / 1e6; }

int roundToInt(double x)
{
    const double r = std::round(x);
    // NaN gives 0, and values beyond the int range clamp to its ends.
    if (!(r < 2147483647.0)) return r != r ? 0 : 2147483647;
    return r <= -2147483648.0 ? -2147483647 - 1 : static_cast<int>(r);
}

// True when the larger of x and s lies within tol of a multiple of the smaller. x = 1200.004 and s
// = 100 give remainder 0.004; x = 299.995 gives 99.995, which is within tol of s. Callers first
// rule out x below s.
bool dividesEvenly(double x, double s, double tol)
{
    const double m = std::fmod(std::max(x, s), std::min(x, s));
    return std::fabs(m - s) < tol || m < tol;
}

Ratio quotient(const Ratio& upper, const Ratio& lower)
{
    Ratio r{upper.num * lower.den, upper.den * lower.num};
    reduceRatio(r.num, r.den);
    return r;
}

bool sameRatio(const Ratio& a, const Ratio& b)
{
    return (a.num == b.num && a.den == b.den) || std::fabs(a.value() - b.value()) < kSameValue;
}

// A ratio counts as a period multiple when it equals the period or its value exceeds p by nearly a
// whole multiple of p: with p = 2, value 4 counts and value 3 does not.
bool isPeriodMultiple(const Ratio& d, const Ratio& period)
{
    const double v = d.value(), p = period.value();
    if ((d.num == period.num && d.den == period.den) || std::fabs(v - p) < kSameValue) return true;
    if (v <= p) return false;
    const double rem = std::fmod(v, p);
    return rem < kTol || std::fabs(rem - p) < kTol;
}

// Running prime limit: −1 once any part is unknown, else the largest.
int combinePrimeLimits(int running, int generator)
{
    // −1 absorbs: once any prime limit is unknown, the combined limit stays −1.
    if (running == -1 || generator == -1) return -1;
    return std::max(running, generator);
}

void invertAll(std::vector<GeneratorInfo>& list)
{
    for (GeneratorInfo& info : list) {
        std::swap(info.ratio.num, info.ratio.den);
        reduceRatio(info.ratio.num, info.ratio.den);
    }
}

}  // namespace

// Searches whether x is made of sizes[0..n−1], which ascend. Each level first checks for a plain
// multiple of a size up to half of x. It then subtracts one size, from the largest down, and
// recurses over sizes up to that one, so parts come in non-increasing order. Example: sizes 100,
// 200, 300 and x = 300 give 3 × 100.
bool isCompositeSize(int n, const std::vector<double>& sizes, double threshold, std::vector<int>& depth, int perLevel,
                     int& total, double x, int totalLimit, std::multimap<int, int>* parts, double tol)
{
    if (n <= 0) return false;
    // With one size left, x must be at least that size and a whole multiple of it.
    if (n == 1) {
        const double s = sizes[0];
        if (x <= s - tol || !dividesEvenly(x, s, tol)) return false;
        if (parts) parts->emplace(0, roundToInt(x / s));
        return true;
    }
    // total counts calls in progress and depth counts calls per level; both bound the recursion,
    // and finish undoes this call's counts on return.
    if (total > totalLimit || depth[static_cast<size_t>(n - 1)] > perLevel) return false;
    ++depth[static_cast<size_t>(n - 1)];
    ++total;
    auto finish = [&](bool result) {
        --depth[static_cast<size_t>(n - 1)];
        --total;
        return result;
    };
    // Only sizes up to half of x, rounded up to 1e-6, can be parts of a sum of two or more.
    const double half = std::ceil(x * 0.5 * 1e6) / 1e6;
    int j = 0;
    for (; j < n && (sizes[static_cast<size_t>(j)] <= half || std::fabs(sizes[static_cast<size_t>(j)] - half) < tol);
         ++j) {
        const double s = sizes[static_cast<size_t>(j)];
        const double m = std::fmod(x, s);
        if (std::fabs(m - s) < tol || m < tol) {
            if (parts) parts->emplace(j, roundToInt(x / s));
            return finish(true);
        }
    }
    for (int k = j - 1; k >= 0; --k) {
        const double rem = roundMicro(x - sizes[static_cast<size_t>(k)]);
        // The remainder must stay at least threshold, which the callers set to twice the smallest
        // size.
        if ((rem >= threshold || std::fabs(rem - threshold) < tol) &&
            isCompositeSize(k + 1, sizes, threshold, depth, perLevel, total, rem, totalLimit, parts, tol)) {
            if (parts) parts->emplace(k, 1);
            return finish(true);
        }
    }
    return finish(false);
}

int findCombination(int n, const std::vector<double>& sizes, double smallest, std::vector<int>& depth, int perLevel,
                    int& total, double x, int totalLimit, std::vector<int>& mult, int maxMultiple, int64_t start,
                    const std::function<int64_t()>& clock, int64_t budgetMicros, AtomicFlag& abort, double tol)
{
    // Checked on every call, so a long search reacts to abort and to the budget within one level.
    if (abort.isSet() || clock() - start > budgetMicros) return -1;
    if (n <= 0) return 0;
    if (n == 1) {
        const double s = sizes[0];
        if (x <= s - tol || !dividesEvenly(x, s, tol)) return 0;
        // Counts add to those already in mult, which builds the whole combination along the
        // successful path; a failed path leaves mult unchanged.
        const int q = roundToInt(x / s) + mult[0];
        if (q > maxMultiple) return 0;
        mult[0] = q;
        return 1;
    }
    const size_t level = static_cast<size_t>(n - 1);
    if (total > totalLimit || depth[level] > perLevel) return 0;
    // outer is 0 only at the top call, whose caller has already tried x as a plain multiple, so
    // the plain-multiple test is skipped there.
    const int outer = total;
    ++depth[level];
    ++total;
    // An abandoned pass starts afresh, so only 0 and 1 restore the counters.
    auto finish = [&](int result) {
        --depth[level];
        --total;
        return result;
    };
    // v becomes the number of sizes not clearly above x; the sizes ascend, so the first larger one
    // ends the scan.
    int v = n;
    for (int i = 0; i < n; ++i) {
        const double s = sizes[static_cast<size_t>(i)];
        if (x <= s - tol) {
            v = i;
            break;
        }
        if (outer != 0 && dividesEvenly(x, s, tol)) {
            const int q = roundToInt(x / s) + mult[static_cast<size_t>(i)];
            if (q <= maxMultiple) {
                mult[static_cast<size_t>(i)] = q;
                return finish(1);
            }
        }
    }
    // Subtracts one size, from the largest that fits down, and recurses over sizes up to it; on
    // success that size's count rises by one. Example: with sizes 100 and 150 and x = 250,
    // subtracting 150 leaves 100, which is 1 × 100, so mult becomes 1, 1.
    for (int k = v - 1; k >= 0; --k) {
        const double rem = roundMicro(x - sizes[static_cast<size_t>(k)]);
        if (!((rem >= smallest || std::fabs(rem - smallest) < tol) && mult[static_cast<size_t>(k)] < maxMultiple))
            continue;
        const int r = findCombination(k + 1, sizes, smallest, depth, perLevel, total, rem, totalLimit, mult,
                                      maxMultiple, start, clock, budgetMicros, abort, tol);
        if (r == -1) return -1;
        if (r == 1) {
            ++mult[static_cast<size_t>(k)];
            return finish(1);
        }
    }
    return finish(0);
}

// Size of a ratio in the units of measure, rounded to 1e-6.
double ScaleStats::size(double ratio) const { return roundMicro(measure.ratioToUnits(ratio)); }

bool ScaleStats::sizeSearch(std::vector<ReducedStep>& steps, Ratio period, bool inverted, int periodMaxPrime,
                            AtomicFlag& abort)
{
    // Every outcome below goes through publish. It inverts the generators back when the period was
    // searched inverted, then writes both results.
    auto publish = [&](int maxPrime, std::vector<GeneratorInfo> found) {
        if (inverted) invertAll(found);
        maxPrimeValue = maxPrime;
        generators = std::move(found);
        return true;
    };

    // Steps of 1/1 are not candidates.
    std::vector<StepCandidate> candidates;
    for (size_t i = 0; i < steps.size(); ++i)
        if (!(steps[i].ratio.num == 1.0 && steps[i].ratio.den == 1.0))
            candidates.push_back({steps[i].ratio, static_cast<int>(i)});
    if (candidates.empty()) return publish(-1, {});

    // A single candidate is the only generator, with span 1. The limit is known only when both the
    // period's and the generator's limits are known.
    if (candidates.size() == 1) {
        Ratio g = candidates[0].ratio;
        const int genPrime = ratioPrimeLimit(g);
        GeneratorInfo info;
        info.ratio = g;
        info.maxSpan = 1;
        info.maxPrime = genPrime > 1 ? genPrime : -1;
        return publish(periodMaxPrime == -1 || genPrime == -1 ? -1 : std::max(periodMaxPrime, genPrime), {info});
    }

    // Sort by value; near-equal values keep the lower step index first.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const StepCandidate& a, const StepCandidate& b) { return a.ratio.value() < b.ratio.value(); });
    for (size_t runStart = 0; runStart < candidates.size();) {
        size_t runEnd = runStart + 1;
        while (runEnd < candidates.size() &&
               std::fabs(candidates[runEnd].ratio.value() - candidates[runStart].ratio.value()) < kSameValue)
            ++runEnd;
        std::sort(candidates.begin() + static_cast<long>(runStart), candidates.begin() + static_cast<long>(runEnd),
                  [](const StepCandidate& a, const StepCandidate& b) { return a.step < b.step; });
        runStart = runEnd;
    }
    // Merge near-equal candidates into the first of their run.
    {
        std::vector<StepCandidate> kept;
        for (const StepCandidate& c : candidates) {
            // A later near-equal candidate is dropped, and its step gets the part (lead step, 1),
            // so it later takes the lead's counts.
            if (!kept.empty() && std::fabs(c.ratio.value() - kept.back().ratio.value()) < kSameValue) {
                steps[static_cast<size_t>(c.step)].parts.push_back({kept.back().step, 1});
                continue;
            }
            kept.push_back(c);
        }
        candidates = std::move(kept);
    }

    // The intervals between neighbouring candidates.
    std::vector<Ratio> diffs;
    // Example: candidates 9/8, 5/4, 3/2 give differences 9/8, 40/36 and 12/10, that is 10/9 and
    // 6/5 by value.
    for (size_t k = 0; k < candidates.size(); ++k)
        diffs.push_back(k == 0 ? quotient(candidates[0].ratio, Ratio{1.0, 1.0})
                               : quotient(candidates[k].ratio, candidates[k - 1].ratio));
    std::stable_sort(diffs.begin(), diffs.end(), [](const Ratio& a, const Ratio& b) { return a.value() < b.value(); });
    {
        std::vector<Ratio> kept;
        // The sorted differences are kept once per value within 1e-6, and then those that are
        // period multiples are dropped.
        for (const Ratio& d : diffs)
            if (kept.empty() || !sameRatio(d, kept.back())) kept.push_back(d);
        diffs.clear();
        for (const Ratio& d : kept)
            if (!isPeriodMultiple(d, period)) diffs.push_back(d);
    }
    if (diffs.empty()) return publish(-1, {});

    // Drop differences that are sums of smaller ones.
    std::vector<double> sizes;
    for (const Ratio& d : diffs) sizes.push_back(size(d.value()));
    {
        // Only a size at least twice the smallest can be a sum. The sizes ascend, so the loop
        // stops at the first size below that.
        const double threshold = 2.0 * sizes[0];
        std::vector<int> depth(sizes.size(), 0);
        int total = 0;
        for (int k = static_cast<int>(sizes.size()) - 1; k >= 0 && sizes[static_cast<size_t>(k)] >= threshold; --k) {
            // A size made of smaller ones is not a new difference. Erasing index k leaves the
            // smaller indices still to be checked in place.
            if (isCompositeSize(k, sizes, threshold, depth, 3, total, sizes[static_cast<size_t>(k)], 3, nullptr,
                                kTol)) {
                diffs.erase(diffs.begin() + k);
                sizes.erase(sizes.begin() + k);
            }
        }
    }

    // With one difference d, each step's span is its size in units of d, rounded: d = 9/8 and a
    // step of 81/64 give 2.
    if (diffs.size() == 1) {
        Ratio d = diffs[0];
        const int genPrime = ratioPrimeLimit(d);
        int maxSpan = 0;
        const double logD = std::log(d.value());
        for (const ReducedStep& step : steps)
            maxSpan = std::max(maxSpan, roundToInt(std::log(step.ratio.value()) / logD));
        GeneratorInfo info;
        info.ratio = d;
        info.maxSpan = maxSpan;
        info.maxPrime = genPrime > 1 ? genPrime : -1;
        return publish(periodMaxPrime == -1 || genPrime == -1 ? -1 : std::max(periodMaxPrime, genPrime), {info});
    }

    // Describe candidates that are sums of smaller candidates by their parts.
    std::vector<double> csizes;
    // Candidate sizes ascend, like the candidates.
    for (const StepCandidate& c : candidates) csizes.push_back(size(c.ratio.value()));
    {
        const double threshold = 2.0 * csizes[0];
        std::vector<int> depth(csizes.size(), 0);
        int total = 0;
        for (int k = static_cast<int>(csizes.size()) - 1; k >= 0 && csizes[static_cast<size_t>(k)] >= threshold; --k) {
            std::multimap<int, int> parts;
            // A candidate made of smaller ones is recorded on its step as parts, by step index,
            // and removed, so the main search does not express it.
            if (!isCompositeSize(k, csizes, threshold, depth, 3, total, csizes[static_cast<size_t>(k)], 3, &parts,
                                 kTol))
                continue;
            std::map<int, int> byStep;
            for (const auto& [sizeIndex, count] : parts)
                byStep[candidates[static_cast<size_t>(sizeIndex)].step] += count;
            auto& stepParts = steps[static_cast<size_t>(candidates[static_cast<size_t>(k)].step)].parts;
            for (const auto& [step, count] : byStep) stepParts.push_back({step, count});
            csizes.erase(csizes.begin() + k);
            candidates.erase(candidates.begin() + k);
        }
    }

    // Every step a candidate and as many differences: each step is its own generator.
    if (candidates.size() == steps.size() && diffs.size() == candidates.size()) {
        std::vector<GeneratorInfo> found;
        int limit = periodMaxPrime;
        for (size_t i = 0; i < steps.size(); ++i) {
            Ratio g = i == 0 ? quotient(steps[0].ratio, Ratio{1.0, 1.0}) : quotient(steps[i].ratio, steps[i - 1].ratio);
            const int genPrime = ratioPrimeLimit(g);
            limit = combinePrimeLimits(limit, genPrime);
            GeneratorInfo info;
            info.ratio = g;
            info.maxSpan = 1;
            info.maxPrime = genPrime;
            found.push_back(info);
        }
        return publish(limit, std::move(found));
    }

    // Main search: each remaining candidate as a combination of differences.
    const size_t d0 = diffs.size();
    const double smallest = sizes[0];
    // The limits are halved, rounding up, after each pass: 20, 10, 5, 3, 2, 1. A pass that overran
    // its budget is repeated with the smaller limits.
    int perLevel = 20, totalLimit = 20;
    std::vector<std::vector<int>> rows;
    for (;;) {
        // Giving up on abort returns false, which leaves the previous prime limit and generators
        // in place.
        if (abort.isSet()) return false;
        rows.clear();
        diffs.resize(d0);
        sizes.resize(d0);
        std::vector<int> depth(d0, 0);
        int total = 0;
        const int64_t start = clock();
        bool restart = false;
        for (size_t u = 0; u < candidates.size() && !restart; ++u) {
            const double c = csizes[u];
            int result = 0;
            // Candidates below the smallest difference are not expressed as combinations.
            if (sizes[0] - kTol < c) {
                // Tries the sizes in order: first as a plain multiple of sizes[j−1], then as a
                // combination of the first j. It stops at the first success or abandonment, or
                // when the next base size is above the candidate.
                for (size_t j = 1;; ++j) {
                    // mult holds one count per current difference, including differences appended
                    // during this pass.
                    std::vector<int> mult(sizes.size(), 0);
                    const double s = sizes[j - 1];
                    if (dividesEvenly(c, s, kTol)) {
                        const int q = roundToInt(c / s);
                        if (q <= kMaxMultiple) {
                            mult[j - 1] = q;
                            result = 1;
                        }
                    } else if (j >= 2) {
                        result =
                            findCombination(static_cast<int>(j), sizes, smallest, depth, perLevel, total, c, totalLimit,
                                            mult, kMaxMultiple, start, clock, kPassBudgetMicros, abort, kTol);
                    }
                    if (result == 1) {
                        rows.push_back(mult);
                        break;
                    }
                    if (result == -1) {
                        restart = true;  // the pass is abandoned: nothing further counts
                        break;
                    }
                    if (!(j < d0 && sizes[j] - kTol < c)) break;
                }
            }
            // Either the candidate was expressed, or the pass was abandoned and restart ends the
            // loop.
            if (result != 0) continue;
            // Otherwise the candidate's gap to the previous candidate counts as one more
            // difference on top of the previous row: an existing difference gains 1, and a new one
            // is appended. Example: previous row 1, 0 and a gap equal to diffs[1] give 1, 1.
            const Ratio g = u == 0 ? quotient(candidates[0].ratio, Ratio{1.0, 1.0})
                                   : quotient(candidates[u].ratio, candidates[u - 1].ratio);
            // A gap that is a period multiple adds no row.
            if (isPeriodMultiple(g, period)) continue;
            size_t t = 0;
            while (t < diffs.size() && !sameRatio(g, diffs[t])) ++t;
            std::vector<int> row = rows.empty() ? std::vector<int>{} : rows.back();
            if (t < diffs.size()) {
                if (rows.empty())
                    row = {1};
                else if (t < row.size())
                    ++row[t];
            } else {
                diffs.push_back(g);
                sizes.push_back(size(g.value()));
                if (rows.empty())
                    row = {1};
                else
                    row.push_back(1);
            }
            rows.push_back(std::move(row));
        }
        // Read before halving, so the give-up below happens only after a pass at limits 1 and 1
        // was abandoned.
        const bool atSmallestLimits = perLevel == 1 && totalLimit == 1;
        perLevel = static_cast<int>(std::ceil(perLevel * 0.5));
        totalLimit = static_cast<int>(std::ceil(totalLimit * 0.5));
        // A complete pass ends the search.
        if (!restart) break;
        // Even the smallest limits overran the budget: give up on generators
        // rather than keep the statistics busy for ever.
        if (atSmallestLimits && !abort.isSet()) return publish(-1, {});
    }

    // Generators from the rows.
    std::vector<GeneratorInfo> found;
    int limit = periodMaxPrime;
    // A difference that no row uses yields no generator; otherwise its span is the largest count
    // any row gives it.
    for (size_t u = 0; u < diffs.size(); ++u) {
        bool used = false;
        int maxSpan = 0;
        for (const auto& row : rows)
            if (u < row.size() && row[u] != 0) {
                used = true;
                maxSpan = std::max(maxSpan, row[u]);
            }
        if (!used) continue;
        // counts[s] is this difference's count in the row of step s, indexed by step.
        std::vector<int> counts(steps.size(), 0);
        for (size_t i = 0; i < rows.size() && i < candidates.size(); ++i)
            counts[static_cast<size_t>(candidates[i].step)] = u < rows[i].size() ? rows[i][u] : 0;
        // Merged and composite steps take their count from their parts: part (1, 1) copies step
        // 1's count, and (0, 3) triples step 0's. Steps are visited in index order.
        for (size_t s = 0; s < steps.size(); ++s) {
            int composed = 0;
            bool hasParts = false;
            for (const StepPart& part : steps[s].parts) {
                if (part.step == static_cast<int>(s) && part.count == -1) continue;  // inversion mark
                hasParts = true;
                if (part.step >= 0 && static_cast<size_t>(part.step) < counts.size())
                    composed += part.count * counts[static_cast<size_t>(part.step)];
            }
            if (!hasParts) continue;
            counts[s] = composed;
            maxSpan = std::max(maxSpan, composed);
        }
        // ratioPrimeLimit may replace g by its plain value over 1 when it does not factorise.
        Ratio g = diffs[u];
        const int genPrime = ratioPrimeLimit(g);
        limit = combinePrimeLimits(limit, genPrime);
        GeneratorInfo info;
        info.ratio = g;
        info.maxSpan = maxSpan;
        info.maxPrime = genPrime;
        found.push_back(info);
    }
    return publish(limit, std::move(found));
}

}  // namespace rareri
