// The editor's settings in the saved state: a round trip, stored values read
// as integers (a value of another kind as 0), and those that do not fit
// leaving the current ones.
#include "master/editor/Control/ViewSettings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace rareri;

namespace {

using Json = std::unique_ptr<cJSON, decltype(&cJSON_Delete)>;

// The returned pointer owns the parsed tree, so cJSON_Delete runs when it goes out of scope; text
// that fails to parse is held as a null pointer.
Json parse(const std::string& text) { return Json(cJSON_Parse(text.c_str()), &cJSON_Delete); }

}  // namespace

TEST(ViewSettingsTest, RoundTrip)
{
    ViewSettings written;
    written.selectedMacro = 200;
    written.uiPage = 2;
    written.labelDisplay = 2;
    written.showScaleMacros = true;
    written.showSmallTuningLine = false;
    written.midiConvertDestScale = 3;
    // Only bits 0 and 98 are set, so both ends of the written string and its length are checked.
    written.displayHarmonics.reset();
    written.displayHarmonics.set(0);
    written.displayHarmonics.set(98);
    Json state(cJSON_CreateObject(), &cJSON_Delete);
    writeViewSettings(written, state.get());
    // The set is written as a string of '0' and '1' characters with bit 0 first. Bits 0 and 98
    // give "1", then 97 zeros, then "1": 99 characters in all.
    EXPECT_EQ(std::string(cJSON_GetObjectItem(state.get(), "displayHarmonics")->valuestring),
              "1" + std::string(97, '0') + "1");

    ViewSettings read;
    // With five scales, a destination pick of 3 lies inside -1..4 and is not clamped.
    readViewSettings(state.get(), read, 5);
    EXPECT_EQ(read.selectedMacro, 200);
    EXPECT_EQ(read.uiPage, 2);
    EXPECT_EQ(read.labelDisplay, 2);
    EXPECT_TRUE(read.showScaleMacros);
    EXPECT_FALSE(read.showSmallTuningLine);
    EXPECT_EQ(read.midiConvertDestScale, 3);
    EXPECT_EQ(read.displayHarmonics, written.displayHarmonics);
}

// Each case seeds its member with 1 before reading, so a value refused as out of range shows as 1
// and one read as 0 shows as 0. Numbers are truncated toward zero ("2.7" gives 2, "-0.5" gives 0)
// and then checked against the field's range. With four scales the MIDI picks are clamped into
// -1..3 instead, and a missing pick becomes 0.
TEST(ViewSettingsTest, ValuesAreReadAsIntegersAndThoseThatDoNotFitKeepTheCurrentOnes)
{
    struct Case {
        const char* json;
        // A pointer to member picks which int field of ViewSettings each case seeds and checks.
        int ViewSettings::*member;
        int expected;
    } cases[] = {
        {R"({"uiPage": 7})", &ViewSettings::uiPage, 1},
        {R"({"uiPage": -1})", &ViewSettings::uiPage, 1},
        {R"({"uiPage": 2.7})", &ViewSettings::uiPage, 2},
        {R"({"uiPage": -0.5})", &ViewSettings::uiPage, 0},
        {R"({"uiPage": 1e300})", &ViewSettings::uiPage, 1},
        // A value of another kind reads as 0.
        {R"({"uiPage": "2"})", &ViewSettings::uiPage, 0},
        {R"({"uiPage": null})", &ViewSettings::uiPage, 0},
        {R"({"selectedMacro": true})", &ViewSettings::selectedMacro, 0},
        {R"({"uiPage": 2})", &ViewSettings::uiPage, 2},
        {R"({"labelDisplay": 3})", &ViewSettings::labelDisplay, 1},
        {R"({"circleGraphInner": 3})", &ViewSettings::circleGraphInner, 1},
        {R"({"snapSource": 99})", &ViewSettings::snapSource, 1},
        {R"({"selectedMacro": 292})", &ViewSettings::selectedMacro, 1},
        {R"({"selectedMacro": -1})", &ViewSettings::selectedMacro, -1},
        {R"({"uiLayoutMode": 2})", &ViewSettings::uiLayoutMode, 1},
        // The MIDI files' picks: clamped to the list, 0 when missing or unreadable.
        {R"({"midiConvertSrcScale": 4})", &ViewSettings::midiConvertSrcScale, 3},
        {R"({"midiConvertSrcScale": 3})", &ViewSettings::midiConvertSrcScale, 3},
        {R"({"midiConvertSrcScale": -5})", &ViewSettings::midiConvertSrcScale, -1},
        {R"({"midiConvertSrcScale": "2"})", &ViewSettings::midiConvertSrcScale, 0},
        {R"({"uiPage": 2})", &ViewSettings::midiConvertDestScale, 0},
    };
    for (const Case& c : cases) {
        ViewSettings s;
        s.*c.member = 1;
        readViewSettings(parse(c.json).get(), s, 4);
        EXPECT_EQ(s.*c.member, c.expected) << c.json;
    }
}

// A flag reads false only from JSON false. A harmonics string shorter than the set fills from bit
// 0 and clears the rest, so "1" leaves bit 0 alone set.
TEST(ViewSettingsTest, FlagsAndHarmonicsText)
{
    ViewSettings s;
    readViewSettings(parse(R"({"alwaysSnap": 0, "showCentsScale": false, "displayHarmonics": "1"})").get(), s, 1);
    EXPECT_TRUE(s.alwaysSnap) << "only JSON false reads as false";
    EXPECT_FALSE(s.showCentsScale);
    DisplayHarmonics only0;
    only0.set(0);
    EXPECT_EQ(s.displayHarmonics, only0);

    // A string holding a character other than 0 and 1, or one of 100 characters (one more than the
    // round trip wrote), is refused and leaves the current set in place.
    for (const std::string& bad : {std::string(100, '1'), std::string("10x1")}) {
        ViewSettings kept;
        kept.displayHarmonics = only0;
        const std::string json = R"({"displayHarmonics": ")" + bad + R"("})";
        readViewSettings(parse(json).get(), kept, 1);
        EXPECT_EQ(kept.displayHarmonics, only0) << bad;
    }
}
