/*
 * Makes, prints and parses the set of marked harmonics through std::bitset's own text form.
 */
#include "master/editor/DisplayHarmonics.h"

namespace rareri {

DisplayHarmonics defaultDisplayHarmonics()
{
    DisplayHarmonics harmonics;
    // Harmonic n is bit n-1, so harmonic 19 sets bit 18.
    for (int n : {1, 2, 3, 5, 7, 11, 13, 17, 19}) harmonics.set(size_t(n - 1));
    return harmonics;
}

std::string displayHarmonicsText(const DisplayHarmonics& harmonics) { return harmonics.to_string(); }

std::optional<DisplayHarmonics> displayHarmonicsFromText(const std::string& text)
{
    // The characters are checked first because the bitset's text constructor throws on any
    // character other than '0' and '1'.
    if (text.size() > DisplayHarmonics().size() || text.find_first_not_of("01") != std::string::npos)
        return std::nullopt;
    return DisplayHarmonics(text);
}

}  // namespace rareri
