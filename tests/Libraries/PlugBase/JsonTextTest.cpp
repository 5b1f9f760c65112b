/*
 * Checks the JSON text the library writes: whole numbers without decimals, others with ten
 * decimals, and non-finite values as null. It also checks that a locale with a decimal comma gives
 * the same text, which cJSON reads back.
 */
#include "Libraries/PlugBase/JsonText.h"
#include "tests/support/CommaLocale.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(JsonText, NumbersPrintAsIntegersOrTenDecimals)
{
    cJSON* tree = cJSON_CreateObject();
    cJSON_AddNumberToObject(tree, "third", 1.0 / 3.0);
    cJSON_AddNumberToObject(tree, "count", 12);
    // 2^40 does not fit in 32 bits, yet it prints as an integer.
    cJSON_AddNumberToObject(tree, "big", 1048576.0 * 1048576.0);
    cJSON* list = cJSON_AddArrayToObject(tree, "list");
    // Trailing zeros stay, so -0.5 prints with all ten decimals.
    cJSON_AddItemToArray(list, cJSON_CreateNumber(-0.5));
    cJSON_AddItemToArray(list, cJSON_CreateString("x"));
    EXPECT_EQ(printJSON(tree, false),
              R"({"third":0.3333333333,"count":12,"big":1099511627776,"list":[-0.5000000000,"x"]})");
    // Formatted output puts each member on its own tab-indented line but keeps array items on one
    // line, separated by a comma and a space.
    EXPECT_EQ(printJSON(tree, true), "{\n\t\"third\":\t0.3333333333,\n\t\"count\":\t12,\n\t\"big\":\t1099511627776,\n"
                                     "\t\"list\":\t[-0.5000000000, \"x\"]\n}");
    cJSON_Delete(tree);
}

TEST(JsonText, NonFiniteNumbersPrintAsNull)
{
    EXPECT_EQ(formatJSONNumber(std::nan("")), "null");
    EXPECT_EQ(formatJSONNumber(-HUGE_VAL), "null");
}

// A host that set a locale with a decimal comma gets the same text, and the
// reader takes it back under that locale.
TEST(JsonText, ACommaLocaleWritesAndReadsTheSameText)
{
    CommaDecimalLocale locale;
    REQUIRE_COMMA_LOCALE(locale);
    cJSON* tree = cJSON_CreateObject();
    cJSON_AddNumberToObject(tree, "third", 1.0 / 3.0);
    cJSON_AddNumberToObject(tree, "half", -0.5);
    const std::string text = printJSON(tree, false);
    cJSON_Delete(tree);
    EXPECT_EQ(text, R"({"third":0.3333333333,"half":-0.5000000000})");
    cJSON* back = cJSON_Parse(text.c_str());
    ASSERT_NE(back, nullptr);
    // Exact equality holds because the text carried the same ten decimals as the literal.
    EXPECT_EQ(cJSON_GetObjectItem(back, "third")->valuedouble, 0.3333333333);
    EXPECT_EQ(cJSON_GetObjectItem(back, "half")->valuedouble, -0.5);
    cJSON_Delete(back);
}
