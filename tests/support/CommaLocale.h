#pragma once
// Runs a test under a locale whose decimal separator is a comma, as hosts set
// one for their own user interface: the C locale (strtod, printf) and the
// global C++ locale (new streams) both, restored to "C" afterwards.
#include <clocale>
#include <locale>
#include <stdexcept>

#include "tests/support/SkipOutsideCI.h"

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

// Ends a test that needs the locale where the machine has none (a failure in CI).
#define REQUIRE_COMMA_LOCALE(locale)                                                                                   \
    do {                                                                                                               \
        if (!(locale).active) SKIP_OUTSIDE_CI("de_DE.UTF-8 is missing: run scripts/deps.sh");                          \
    } while (0)
