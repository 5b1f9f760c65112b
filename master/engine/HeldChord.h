#pragma once
// The chord held on the keyboard as the editor shows it, and its hand-over
// from the edit worker, which makes each new record, to the editor's texts.

#include "master/model/Ratio.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace rareri {

class ScaleDefinition;

// The held keys as ratios over the lowest key (first entry 1/1), either as a
// chord over a common denominator or as successive intervals; the reciprocal
// chord when the editor shows it.
struct HeldChord {
    std::vector<Ratio> chord;
    std::vector<Ratio> reciprocal;
};

// The chord of the held keys (unmapped keys play no part; fewer than two
// mapped keys make an empty record) in scale d, whose steps the Transpose
// macros shift down by keyOffset. chordMode 0 gives the successive
// intervals; above 0, a chord of three or more whole-number ratios is
// written over a common denominator so that its numerators read as whole
// numbers (numerators past 2^64 as quotients over the first one), and mode 2
// adds the reciprocal chord when its numbers are smaller.
HeldChord makeHeldChord(const ScaleDefinition& d, std::vector<uint8_t> keys, int keyOffset, int chordMode);

// One pending record, replaced whole: the producer never waits for the
// reader, and a record nobody took is freed by the next one.
class HeldChordSlot {
public:
    HeldChordSlot() = default;
    HeldChordSlot(const HeldChordSlot&) = delete;
    HeldChordSlot& operator=(const HeldChordSlot&) = delete;
    ~HeldChordSlot() { delete pending.exchange(nullptr); }

    void publish(std::unique_ptr<HeldChord> record) { delete pending.exchange(record.release()); }
    // The newest record when one came since the last take, else null.
    std::unique_ptr<HeldChord> take() { return std::unique_ptr<HeldChord>(pending.exchange(nullptr)); }

private:
    std::atomic<HeldChord*> pending{nullptr};
};

}  // namespace rareri
