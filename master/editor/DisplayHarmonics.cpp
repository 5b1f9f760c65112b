#include "master/editor/DisplayHarmonics.h"

namespace rareri {

DisplayHarmonics defaultDisplayHarmonics()
{
    DisplayHarmonics harmonics;
    for (int n : {1, 2, 3, 5, 7, 11, 13, 17, 19}) harmonics.set(size_t(n - 1));
    return harmonics;
}

std::string displayHarmonicsText(const DisplayHarmonics& harmonics)
{
    std::string text(harmonics.size(), '0');
    for (size_t i = 0; i < harmonics.size(); ++i)
        if (harmonics.test(i)) text[i] = '1';
    return text;
}

}  // namespace rareri
