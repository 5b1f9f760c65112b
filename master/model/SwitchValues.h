#pragma once
// The stored values of a Switch destination: one per position 0..127 of the
// macro's parameter, each a ratio or unset (−1/1). Only the positions set
// are held, in position order: a destination of a few values costs a few
// entries, a bare one nothing.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "master/model/Ratio.h"

namespace rareri {

constexpr int kSwitchValueCount = 128;  // positions of a Switch destination

class SwitchValues {
public:
    static constexpr Ratio kUnset{-1.0, 1.0};

    // The value at position k (unset past the last position).
    Ratio operator[](size_t k) const;
    // Sets position k (ignored past the last position); kUnset clears it.
    void set(size_t k, Ratio value);
    // Every position to value (kUnset clears them all).
    void fill(Ratio value);
    static constexpr size_t size() { return kSwitchValueCount; }
    // One past the last position set (0 when none is).
    size_t extent() const { return entries.empty() ? 0 : size_t(entries.back().position) + 1; }

private:
    struct Entry {
        uint8_t position;
        Ratio value;
    };
    std::vector<Entry> entries;  // ascending positions, none unset
};

}  // namespace rareri
