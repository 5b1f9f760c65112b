// The snapped map size's typed count.
#include "master/editor/ScaleInfo/TypedInfo.h"

#include <gtest/gtest.h>

#include "tests/support/CommaLocale.h"

using namespace rareri;

TEST(TypedInfo, ReadsWholeCountsOnly)
{
    const struct {
        const char* text;
        std::optional<int> count;
    } cases[] = {{"19", 19}, {" 7 ", 7}, {"7.5", std::nullopt}, {"seven", std::nullopt},
                 {"", std::nullopt}, {"1e99", std::nullopt}, {"-3", -3}, {"12.0", 12}};
    // Whole counts only: outer spaces are trimmed, "12.0" gives 12 and "-3" passes, while
    // fractions, words, empty text and "1e99" give no count.
    for (const auto& c : cases) EXPECT_EQ(typedCount(c.text), c.count) << "'" << c.text << "'";
    // The same under a host's decimal-comma locale.
    CommaDecimalLocale locale;
    REQUIRE_COMMA_LOCALE(locale);
    // The same results here show that the read keeps the point as its decimal sign under a
    // decimal-comma locale.
    for (const auto& c : cases) EXPECT_EQ(typedCount(c.text), c.count) << "'" << c.text << "'";
}
