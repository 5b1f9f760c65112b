#pragma once
// The harmonics the graphs mark for chosen steps of the active scale, kept up
// to date incrementally: any editor path queues small requests, and the idle
// step drains them once per frame and recomputes only what they name.
//
// Requests travel by value, so a request that cannot be queued leaves nothing
// behind; request() says whether it was queued.

#include "master/editor/DisplayHarmonics.h"
#include "master/model/Ratio.h"

#include <concurrentqueue.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace rareri {

struct UpdateHarmonicsRequest {
    int32_t a = -1;  // harmonic number 0..98, 99 for all of them, -1 none
    int32_t b = -1;  // step index, -1 none
    int32_t kind = 0;
};

enum HarmonicsRequestKind : int32_t {
    kShowStep = 0,
    kHideStep = 1,
    kStepRatioChanged = 2,
    kReevaluateSteps = 3,
    kRebuild = 4,
    kRebuildIgnoringSelection = 5,
};

inline constexpr int32_t kAllHarmonicNumbers = 99;

struct HarmonicRecord {
    int n = 0;  // the (n + 1)-th harmonic
    int step = 0;  // table step (the tonic is 0)
    double num = 1.0;
    double den = 1.0;
    bool subharmonic = false;
};

// What the drain reads of the model and the views.
struct HarmonicsSource {
    int stepCount = 0;
    bool hasTuningTable = false;
    std::function<bool(int step)> pinned;
    std::function<bool(int step)> sounding;
    std::function<bool(int step)> selected;
    // The (n + 1)-th harmonic or subharmonic of a step, as the options reduce it.
    std::function<Ratio(int step, int n, bool subharmonic)> ratio;
};

struct HarmonicsOptions {
    DisplayHarmonics shown;
    int harmonicType = 0;  // 0 harmonics, 1 subharmonics, else both
    bool showPlayed = false;
    bool showSelected = false;
};

class HarmonicsRequests {
public:
    // Any thread.
    bool request(int32_t a, int32_t b, int32_t kind);
    // The idle step: true when the steps or records changed and the graphs
    // must re-read them.
    bool process(const HarmonicsSource& source, const HarmonicsOptions& options);

    // Nothing queued and no step shown: a drain would do nothing.
    bool quiet() const { return steps.empty() && queue.size_approx() == 0; }

    const std::vector<int>& shownSteps() const { return steps; }
    const std::vector<HarmonicRecord>& records() const { return harmonicRecords; }
    // Moves each time process changed the steps or records.
    uint64_t changeCount() const { return changes; }

private:
    void addRecords(int step, int n, const HarmonicsSource& source, const HarmonicsOptions& options);
    void addStepRecords(int step, const HarmonicsSource& source, const HarmonicsOptions& options);

    moodycamel::ConcurrentQueue<UpdateHarmonicsRequest> queue{192};
    std::vector<int> steps;
    std::vector<HarmonicRecord> harmonicRecords;
    uint64_t changes = 0;
};

}  // namespace rareri
