/*
 * Keeps a Switch destination's values as a vector of position and ratio entries sorted by
 * position, with absent positions reading as kUnset. Reads and writes both find their slot by
 * binary search with lower_bound. set inserts at the found slot to keep the order, and it erases
 * instead of storing kUnset, so no entry ever holds the unset value.
 */
#include "master/model/SwitchValues.h"

#include <algorithm>

namespace rareri {

namespace {

// Only the exact parts −1 and 1 count, so a ratio such as −2/2 is stored as an entry.
bool isUnset(const Ratio& r) { return r.num == SwitchValues::kUnset.num && r.den == SwitchValues::kUnset.den; }

}  // namespace

Ratio SwitchValues::operator[](size_t k) const
{
    const auto at = std::lower_bound(entries.begin(), entries.end(), k,
                                     [](const Entry& e, size_t position) { return e.position < position; });
    return at != entries.end() && at->position == k ? at->value : kUnset;
}

void SwitchValues::set(size_t k, Ratio value)
{
    if (k >= size()) return;
    const auto at = std::lower_bound(entries.begin(), entries.end(), k,
                                     [](const Entry& e, size_t position) { return e.position < position; });
    const bool held = at != entries.end() && at->position == k;
    if (isUnset(value)) {
        if (held) entries.erase(at);
    } else if (held) {
        at->value = value;
    } else {
        entries.insert(at, Entry{static_cast<uint8_t>(k), value});
    }
}

void SwitchValues::fill(Ratio value)
{
    entries.clear();
    if (isUnset(value)) return;
    entries.reserve(size());
    for (size_t k = 0; k < size(); ++k) entries.push_back(Entry{static_cast<uint8_t>(k), value});
}

}  // namespace rareri
