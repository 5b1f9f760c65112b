// The texts of the master's own preference entries, one case a row.
#include "master/editor/PreferenceTexts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>

using namespace rareri;

namespace {

using Json = std::unique_ptr<cJSON, decltype(&cJSON_Delete)>;

// A null text gives a null item, which stands for an absent preference value; the unique_ptr frees
// the parsed tree with cJSON_Delete when it goes out of scope.
Json parse(const char* text) { return Json(text ? cJSON_Parse(text) : nullptr, &cJSON_Delete); }

}  // namespace

TEST(PreferenceTexts, EachEntryShowsItsText)
{
    struct Case {
        const char* name;
        const char* value;  // JSON; null: absent
        int precision;
        std::optional<std::string> expected;
    };
    // Each row gives an entry name (the lowercase row shows the name matches regardless of case),
    // its stored JSON, the digits after the point and the expected text; nullopt means the name is
    // not one of the master's entries.
    const Case cases[] = {
        {"Snap Prime Limit", "5", 0, "7"},  // 0, 1, 2, 3, 5, 7
        {"snap prime limit", "2", 0, "2"},
        {"Snap Prime Limit", "1", 0, "-"},
        {"Snap Prime Limit", "100000", 0, "-"},
        {"Snap Prime Limit", nullptr, 0, "-"},
        {"Snap Max Error", R"({"num": 3, "den": 2})", 2, "701.96 cents"},
        {"Snap Max Error", R"({"num": 3})", 2, "-"},
        {"Snap Max Error", R"({"num": 3, "den": 0})", 2, "-"},
        {"Snap Max Tenney Height", "0", 1, "OFF"},
        {"Snap Max Tenney Height", "12.5", 1, "12.5"},
        {"Snap Max Tenney Height", nullptr, 1, "-"},
        {"Snap Compound Limit", "0", 0, "OFF"},
        {"Snap Compound Limit", "3", 0, "3"},
        {"Snap Compound Limit", nullptr, 0, "-"},
        {"Comma Ratio", R"({"num": 81, "den": 80})", 4, "81/80"},
        {"Comma Ratio", R"({"num": 1.5, "den": 1})", 4, "1.5000"},
        {"Comma Ratio", R"({"num": 1.5, "den": 1.25})", 6, "1.200000"},
        {"Comma Ratio", R"({"num": 1.0136, "den": 1})", 6, "1.013600"},
        // Whole numbers past 2^64 do not fit the integer form.
        {"Comma Ratio", R"({"num": 1e30, "den": 1e29})", 4, "10.0000"},
        {"Comma Ratio", R"({"den": 80})", 4, "-"},
        {"Grid Controller In", "\"x\"", 0, "Launchpad In"},
        {"Grid Controller Out", "\"x\"", 0, "Launchpad Out"},
        {"Grid Controller MIDI Out", "\"x\"", 0, std::string(256, 'p')},
        {"Mouseover Help", "\"On\"", 0, std::nullopt},
    };
    // The third port name is 300 characters long, and the MIDI Out row expects only its first 256.
    const GridPortNames ports{"Launchpad In", "Launchpad Out", std::string(300, 'p')};
    for (const Case& c : cases) {
        const Json value = parse(c.value);
        // Snap Max Error shows a ratio in cents: 3/2 gives 1200 × log2(1.5) = 701.955, written to
        // two decimals as 701.96; a missing or zero den shows "-".
        EXPECT_EQ(masterPreferenceText(c.name, value.get(), c.precision, LIMConvert(), ports), c.expected)
            << c.name << " " << (c.value ? c.value : "(absent)");
    }
}

TEST(PreferenceTexts, SnapMaxErrorIsClampedAndDefaultsToFiftyCents)
{
    // 50 cents placed on the 0.01 to 1200 cents range as (50 − 0.01) / 1199.99 ≈ 0.0416587; a
    // ratio that cannot be used falls back to this value.
    const float fifty = float((50.0 - 0.01) / 1199.99);
    struct Case {
        const char* value;
        float expected;
    };
    // 2/1 is 1200 cents: (1200 − 0.01) / 1199.99 = 1.0, the top. 4/1 (2400 cents) is held to 1.0
    // and 1/1 (0 cents) to 0.0; a zero den, no den or no item all give the fifty-cent default.
    const Case cases[] = {
        {R"({"num": 2, "den": 1})", 1.0f},  {R"({"num": 4, "den": 1})", 1.0f}, {R"({"num": 1, "den": 1})", 0.0f},
        {R"({"num": 1, "den": 0})", fifty}, {R"({"num": 1})", fifty},          {nullptr, fifty},
    };
    for (const Case& c : cases) {
        const Json value = parse(c.value);
        EXPECT_NEAR(snapMaxErrorValue(value.get()), c.expected, 1e-6) << (c.value ? c.value : "(absent)");
    }
    EXPECT_NEAR(fifty, 0.0416587, 1e-6);
}
