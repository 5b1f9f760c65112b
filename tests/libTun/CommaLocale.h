#pragma once
// Runs a test under a locale whose decimal separator is a comma, as hosts set
// one for their own user interface: the C locale (strtod, printf) and the
// global C++ locale (new streams) both, restored to "C" afterwards.
#include <clocale>
#include <locale>
#include <stdexcept>

namespace tuntest {

class CommaDecimalLocale {
public:
    CommaDecimalLocale()
    {
        try {
            std::locale::global(std::locale("de_DE.UTF-8"));
        } catch (const std::runtime_error&) {
            return;
        }
        const std::lconv* conventions = std::localeconv();
        active = conventions && conventions->decimal_point[0] == ',';
    }
    ~CommaDecimalLocale() { std::locale::global(std::locale::classic()); }
    CommaDecimalLocale(const CommaDecimalLocale&) = delete;
    CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;

    // False when the locale is not installed (scripts/deps.sh generates it).
    bool active = false;
};

}  // namespace tuntest
