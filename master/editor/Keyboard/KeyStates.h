#pragma once
// What each key of the on-screen keyboard shows for the active scale: the
// step it plays (as the active macros transpose it), whether it lies in the
// mapped range or on a tonic position, and its colours. Computed from a copy
// of the scale's mapping, so it runs without the scale's lock.

#include <array>
#include <cstdint>
#include <vector>

namespace rareri {

class ScaleDefinition;

// The mapping fields the keyboard reads, copied under the scale's lock.
struct KeyboardScale {
    int steps = 12;     // S
    int mapSize = 12;   // M
    int mapStart = 60;  // T
    int refKey = 60;    // R
    int keyOffset = 0;  // X, the active macros' transposition in steps
    std::vector<int> mapping;
};

KeyboardScale keyboardScaleOf(const ScaleDefinition& definition, int keyOffset);

struct KeyState {
    int step = -1;  // displayed step, -1 unmapped
    bool inRange = false;
    bool tonicPosition = false;
    bool shifted = false;
    bool reference = false;
    uint32_t base = 0;         // 0xAARRGGBB
    uint32_t labelColour = 0;  // 0xAARRGGBB
};

inline constexpr uint32_t kLitKeyColour = 0xff887961;
inline constexpr uint32_t kBlackKeyShadow = 0xff0d0b09;

// The map position of key n, -1 for none.
int mapPosition(const KeyboardScale& scale, int note);
// The stored step a shown step stands for, or the reverse: (step +/- X) mod S.
int storedStep(const KeyboardScale& scale, int shownStep);
std::array<KeyState, 128> keyStates(const KeyboardScale& scale);
// The first key of the M keys the map covers, moved down to end at 127.
int mappedRangeStart(const KeyboardScale& scale);
// The keys count steps starting at key `drop` fill; alternateColour: only
// keys of the drop key's colour. Keys above 127 fall away.
std::vector<int> dropKeys(int drop, int count, bool sameColourOnly);
// The label colour a lit key uses.
uint32_t litLabelColour(const KeyState& state);

}  // namespace rareri
