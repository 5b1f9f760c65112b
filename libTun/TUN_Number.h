#pragma once
// Number text of the tuning files, the same under every locale: a point is the
// decimal separator whatever the host's C or C++ locale says.
#include <string>

namespace TUN {

// Reads a decimal number at text as strtod does in the "C" locale: leading
// whitespace, an optional sign, digits with an optional point and exponent,
// "inf" and "nan". A magnitude too large for a double reads as infinity, one
// too small as 0. Answers the character after the number, or text itself when
// no number starts there (value is then 0).
const char* ParseDouble(const char* text, double& value);
// The same for a whole decimal number, as strtol with base 10: values beyond
// a long are limited to its range.
const char* ParseLong(const char* text, long& value);

// Fixed notation with the given number of decimals ("%.*f" in the "C" locale).
std::string FixedText(double value, int decimals);

}  // namespace TUN
