/*
 * Derives what each key shows from a KeyboardScale copy. mapPosition places a note in the map that
 * repeats every M keys, storedStep moves a shown step to its stored one by the macros' offset X,
 * and keyStates applies the reverse for each of the 128 keys along with range, tonic and reference
 * flags and colours. dropKeys lists the keys a drag of tuning rows would fill.
 */
#include "master/editor/Keyboard/KeyStates.h"

#include "master/editor/Keyboard/KeyGeometry.h"
#include "master/model/ScaleDefinition.h"

#include <algorithm>

namespace rareri {

namespace {

// The result lies in 0..m-1 for negative a too, e.g. positiveMod(-3, 12) is 9. A non-positive
// modulus gives 0 rather than dividing by zero.
int positiveMod(int a, int m) { return m <= 0 ? 0 : ((a % m) + m) % m; }

}  // namespace

KeyboardScale keyboardScaleOf(const ScaleDefinition& d, int keyOffset)
{
    KeyboardScale s;
    s.steps = d.octsize;
    s.mapSize = d.mapsize;
    s.mapStart = d.tonickey;
    s.refKey = d.refkey;
    s.keyOffset = keyOffset;
    s.mapping = d.mapping;
    return s;
}

int mapPosition(const KeyboardScale& s, int note)
{
    if (note < 0 || note > 127 || s.mapSize <= 0) return -1;
    // Notes below T wrap round: with T 60 and M 12, note 58 has position 10.
    return positiveMod(note - s.mapStart, s.mapSize);
}

int storedStep(const KeyboardScale& s, int shownStep) { return positiveMod(shownStep + s.keyOffset, s.steps); }

// Example: T 120 and M 12 give 120 - 4 = 116.
int mappedRangeStart(const KeyboardScale& s) { return s.mapStart - std::max(0, s.mapStart + s.mapSize - 128); }

std::array<KeyState, 128> keyStates(const KeyboardScale& s)
{
    std::array<KeyState, 128> states{};
    const int rangeStart = mappedRangeStart(s);
    // Mapped keys count as shifted only when X is not a multiple of S.
    const bool shiftedScale = s.steps > 0 && positiveMod(s.keyOffset, s.steps) != 0;
    for (int n = 0; n < 128; ++n) {
        KeyState& k = states[size_t(n)];
        const int p = mapPosition(s, n);
        const int stored = p >= 0 && p < int(s.mapping.size()) ? s.mapping[size_t(p)] : -1;
        // The stored step is shown as (stored - X) mod S: with S 12 and X 3, stored step 1 shows
        // as 10.
        k.step = stored >= 0 && s.steps > 0 ? positiveMod(stored - s.keyOffset, s.steps) : -1;
        k.shifted = stored >= 0 && shiftedScale;
        k.tonicPosition = p == 0;
        // The range starts at the moved-down first key and ends before T + M, so it covers the M
        // keys that mappedRangeStart describes.
        k.inRange = n >= rangeStart && n < s.mapStart + s.mapSize;
        k.reference = n == s.refKey;
        const bool black = isBlackKey(n);
        const bool darkLabel = black && !k.tonicPosition;
        if (!k.inRange) {
            k.base = k.tonicPosition ? 0xff272f2a : black ? 0xff0e1013 : 0xff363739;
            k.labelColour = darkLabel ? 0xff393a3a : 0xff14141a;
        } else {
            k.base = k.tonicPosition ? 0xff5f7160 : black ? 0xff181820 : 0xff898a8a;
            if (k.shifted)
                k.labelColour = darkLabel ? 0xffb22d29 : 0xff8a2320;
            else
                k.labelColour = darkLabel ? 0xff606161 : 0xff14141a;
        }
    }
    return states;
}

std::vector<int> dropKeys(int drop, int count, bool sameColourOnly)
{
    std::vector<int> keys;
    if (drop < 0 || drop > 127) return keys;
    const bool black = isBlackKey(drop);
    for (int n = drop; n < 128 && int(keys.size()) < count; ++n)
        if (!sameColourOnly || isBlackKey(n) == black) keys.push_back(n);
    return keys;
}

uint32_t litLabelColour(const KeyState& k) { return k.inRange && k.shifted ? 0xff8a2320 : 0xff14141a; }

}  // namespace rareri
