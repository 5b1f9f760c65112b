/*
 * Requests to change which steps and harmonic numbers the harmonics display shows are queued as
 * (harmonic number, step, kind) and drained by process, which merges them into show, hide and
 * recompute lists. It then updates the shown steps and the harmonic records (one per shown step,
 * shown number and side: harmonic or subharmonic), re-reads ratios that changed, sorts the records
 * by value and counts the change.
 */
#include "master/editor/Control/HarmonicsRequests.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

namespace rareri {

namespace {

constexpr int kPinnableSteps = 2048;

bool contains(const std::vector<int>& list, int value) { return std::find(list.begin(), list.end(), value) != list.end(); }

void remove(std::vector<int>& list, int value) { list.erase(std::remove(list.begin(), list.end(), value), list.end()); }

// Only the first 2048 steps can be pinned; source.pinned is never asked about a later step.
bool pinned(const HarmonicsSource& source, int step) { return step < kPinnableSteps && source.pinned(step); }

// The value records sort by; a value that is not a number sorts last.
double sortValue(const HarmonicRecord& h)
{
    // A term pair like 0/0 gives NaN, which would break the sort's ordering, so it is mapped to
    // infinity.
    const double v = h.num / h.den;
    return std::isnan(v) ? std::numeric_limits<double>::infinity() : v;
}

}  // namespace

bool HarmonicsRequests::request(int32_t a, int32_t b, int32_t kind) { return queue.enqueue({a, b, kind}); }

void HarmonicsRequests::addRecords(int step, int n, const HarmonicsSource& source, const HarmonicsOptions& options)
{
    if (n < 0 || n >= static_cast<int>(options.shown.size()) || !options.shown.test(static_cast<size_t>(n))) return;
    for (bool sub : {false, true}) {
        // harmonicType 0 skips the subharmonic side, 1 skips the harmonic side, and any other
        // value records both.
        if (sub ? options.harmonicType == 0 : options.harmonicType == 1) continue;
        const Ratio r = source.ratio(step, n, sub);
        harmonicRecords.push_back({n, step, r.num, r.den, sub});
    }
}

void HarmonicsRequests::addStepRecords(int step, const HarmonicsSource& source, const HarmonicsOptions& options)
{
    for (int n = 0; n < static_cast<int>(options.shown.size()); ++n) addRecords(step, n, source, options);
}

bool HarmonicsRequests::process(const HarmonicsSource& source, const HarmonicsOptions& options)
{
    const int w = source.stepCount;
    std::vector<int> show, hide, recompute, numbers;
    bool rebuild = false, ignoreSelection = false, allNumbers = false, took = false;
    // Steps beyond the current step count are hidden even with no request queued, and dropped
    // makes process run for them.
    for (int s : steps)
        if (s >= w) hide.push_back(s);
    const bool dropped = !hide.empty();

    UpdateHarmonicsRequest r;
    while (queue.try_dequeue(r)) {
        took = true;
        const bool inScale = r.b >= 0 && r.b < w;
        switch (r.kind) {
            case kReevaluateSteps:
                // Every step in the scale is shown when it sounds or is selected, else hidden
                // unless pinned.
                if (!source.hasTuningTable) break;
                for (int s = 0; s < w; ++s) {
                    if ((options.showPlayed && source.sounding(s)) || (options.showSelected && source.selected(s)))
                        show.push_back(s);
                    else if (!pinned(source, s))
                        hide.push_back(s);
                }
                break;
            case kRebuildIgnoringSelection: ignoreSelection = true; [[fallthrough]];
            case kRebuild:
                rebuild = true;
                // Hides gathered so far are dropped because the rebuild below recollects steps
                // from scratch.
                hide.clear();
                break;
            case kShowStep:
                if (inScale) show.push_back(r.b);
                break;
            case kHideStep:
                if (!inScale) break;
                // A hide cancels a show queued earlier in the same drain instead of adding both.
                if (contains(show, r.b))
                    remove(show, r.b);
                else
                    hide.push_back(r.b);
                recompute.push_back(r.b);
                break;
            case kStepRatioChanged:
                if (inScale) recompute.push_back(r.b);
                break;
            default: break;
        }
        // Once all numbers are requested, single numbers from later requests are ignored, since
        // every record is rebuilt anyway.
        if (r.a == kAllHarmonicNumbers) {
            allNumbers = true;
            numbers.clear();
        } else if (r.a >= 0 && r.a < kAllHarmonicNumbers && !allNumbers && !contains(numbers, r.a)) {
            numbers.push_back(r.a);
        }
    }
    // Nothing dequeued and no step dropped: records stay as they are, changes is not bumped and
    // false is returned.
    if (!took && !dropped) return false;

    if (rebuild) {
        steps.clear();
        harmonicRecords.clear();
        // A step both pinned and sounding (or selected) is listed once.
        auto collect = [&](int s) {
            // With all numbers requested, steps are listed directly because every record is
            // rebuilt below; otherwise they go through show so each gets its records.
            std::vector<int>& into = allNumbers ? steps : show;
            if (!contains(into, s)) into.push_back(s);
        };
        for (int s = 0; s < std::min(w, kPinnableSteps); ++s)
            if (source.pinned(s)) collect(s);
        if (options.showPlayed)
            for (int s = 0; s < w; ++s)
                if (source.sounding(s)) collect(s);
        if (options.showSelected && !ignoreSelection)
            for (int s = 0; s < w; ++s)
                if (source.selected(s)) collect(s);
    }
    for (int s : hide) {
        remove(steps, s);
        if (!allNumbers)
            std::erase_if(harmonicRecords, [s](const HarmonicRecord& h) { return h.step == s; });
    }
    for (int s : show) {
        // A step already shown is not added twice; its ratios are re-read instead.
        if (contains(steps, s)) {
            recompute.push_back(s);
            continue;
        }
        steps.push_back(s);
        if (!allNumbers) addStepRecords(s, source, options);
    }
    if (allNumbers) {
        harmonicRecords.clear();
        for (int s : steps) addStepRecords(s, source, options);
    } else {
        // The records of each requested number are dropped and made again for every shown step, so
        // a number no longer in options.shown loses its records.
        std::erase_if(harmonicRecords, [&](const HarmonicRecord& h) { return contains(numbers, h.n); });
        for (int n : numbers)
            for (int s : steps) addRecords(s, n, source, options);
        for (HarmonicRecord& h : harmonicRecords) {
            if (!contains(recompute, h.step)) continue;
            const Ratio q = source.ratio(h.step, h.n, h.subharmonic);
            h.num = q.num;
            h.den = q.den;
        }
    }
    std::sort(harmonicRecords.begin(), harmonicRecords.end(), [](const HarmonicRecord& x, const HarmonicRecord& y) {
        const double vx = sortValue(x), vy = sortValue(y);
        if (vx != vy) return vx < vy;
        // A subharmonic before a harmonic of the same number and step.
        return std::make_tuple(x.n, x.step, !x.subharmonic) < std::make_tuple(y.n, y.step, !y.subharmonic);
    });
    ++changes;
    return true;
}

}  // namespace rareri
