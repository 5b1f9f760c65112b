#pragma once
// Number texts of creator parameters.

#include <string>

#include "master/model/Ratio.h"

namespace rareri {

class LIMConvert;

// Room of every creator parameter text, terminator included.
inline constexpr int kCreatorTextSize = 256;

// "n/d" for a whole ratio, else its value with the given decimals.
void formatRatioPlain(char* buffer, const Ratio& ratio, int decimals);
// The ratio's size in the measure's units with the given decimals.
void formatRatioSize(char* buffer, const Ratio& ratio, const LIMConvert& measure, int decimals);
// Item `index` of a menu text whose items are separated by backslash-n;
// the number itself when there is no such item.
void formatMenuItem(char* buffer, const std::string& items, int index);

}  // namespace rareri
