#pragma once
// The MIDI notes 0..127 split by the key each pitch class has on a piano
// keyboard (C# D# F# G# A# black), each list ascending.

#include <vector>

namespace rareri {

struct PianoKeys {
    std::vector<int> white;
    std::vector<int> black;
};

PianoKeys pianoKeys();

}  // namespace rareri
