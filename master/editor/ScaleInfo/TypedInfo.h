#pragma once
// Typed texts of the scale information fields read as the value the field
// reports: a count, a key (a number or a note name such as "C#3" or "Bb-1"),
// a frequency in Hz, a period as a ratio ("3/2", "2") or in the interval
// measure's units. None for a text that reads as no value of the field.

#include "master/model/LIMConvert.h"

#include <optional>
#include <string>
#include <vector>

namespace rareri {

// octaveOffset: the octave number of key 0 in note names.
std::optional<int> parseKey(const std::string& text, int octaveOffset);

// A reference frequency in hertz within the field's range.
std::optional<double> parseFrequency(const std::string& text);

// refChoices: the reference-note field's keys (its value is an index in them).
std::optional<float> typedInfoValue(int tag, const std::string& text, const LIMConvert& measure,
                                    const std::vector<int>& refChoices, int octaveOffset);

}  // namespace rareri
