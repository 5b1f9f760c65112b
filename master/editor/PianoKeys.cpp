#include "master/editor/PianoKeys.h"

#include <array>

namespace rareri {

PianoKeys pianoKeys()
{
    // The key shape of each pitch class from C: 0..2 white keys by where
    // their neighbours cut into them, 3 a black key.
    constexpr std::array<int, 12> shape{0, 3, 1, 3, 2, 0, 3, 1, 3, 1, 3, 2};
    PianoKeys keys;
    for (int note = 0; note < 128; ++note) (shape[note % 12] == 3 ? keys.black : keys.white).push_back(note);
    return keys;
}

}  // namespace rareri
