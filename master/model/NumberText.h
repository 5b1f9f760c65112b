#pragma once

namespace rareri {

// Small helpers for number texts shown in the editor and the creators.

// Removes trailing '0' characters after a decimal point and then a final
// '.', never going past the point: "2.500" -> "2.5", "3.000" -> "3".
// A text without a point, or a null text, is left unchanged.
void trimTrailingZeros(char* text);

}  // namespace rareri
