// The colour picker: its painted areas, what clicks and drags report, and
// the colour text's round trips and typed entries.

#include "WidgetFixtures.h"

#include "Libraries/UI/Bitmaps/CDIB.h"
#include "Libraries/UI/Widgets/Colour/nColourPicker.h"
#include "Platform/kit/CRecordingContext.h"

#include <gtest/gtest.h>

namespace {

using Reports = std::vector<std::pair<int, float>>;

// Blue, green, red of a picture pixel, packed with red in the low byte.
uint32_t pixelAt(const CDIB* bitmap, int x, int y)
{
    const unsigned char* p = bitmap->pixels + y * bitmap->rowBytes + 4 * x;
    // Bytes sit in memory as blue, green, red, so they are repacked with red in the low byte, the
    // packing setColour takes: memory bytes 00 00 FF give 0x0000ff.
    return uint32_t(p[2]) | uint32_t(p[1]) << 8 | uint32_t(p[0]) << 16;
}

// The picker stands at (10, 20) in its frame and reports with tag -11 to the log; picture pixels
// are counted from the picker's own corner, so clicks add 10 and 20.
struct ColourPickerTest : testing::Test {
    ReportLog log;
    nColourPicker picker{CRect(10, 20, 272, 140), &log, -11, nullptr};
    // Drawing fills the picker's picture, so each test paints before it reads pixels.
    void paint()
    {
        CRecordingContext context;
        picker.draw(&context);
    }
};

TEST_F(ColourPickerTest, PaintsFieldStripAndSwatchWhereTheyBelong)
{
    picker.setColour(0x0000ff);  // red
    paint();
    const CDIB* bitmap = picker.picture();
    ASSERT_NE(bitmap, nullptr);
    const struct {
        int x, y;
        uint32_t colour;
    } cases[] = {
        {0, 0, 0x414141},    // the grey rim
        {1, 1, 0x0000ff},    // hue 0, full saturation
        {1, 118, 0xffffff},  // no saturation at the bottom of the field
        {201, 50, 0x414141}, // the gap between field and strip
        {202, 1, 0x0000ff},  // the strip's brightest row
        {202, 76, 0x000000}, // its darkest
        {202, 77, 0x414141},
        {202, 99, 0x0000ff}, // the swatch
        {260, 118, 0x0000ff},
        {261, 118, 0x414141},
    };
    for (const auto& c : cases) EXPECT_EQ(pixelAt(bitmap, c.x, c.y), c.colour) << c.x << "," << c.y;
}

TEST_F(ColourPickerTest, ABevelIsDarkAboveAndLightBelow)
{
    paint();
    const CDIB* bitmap = picker.picture();
    // Read before the bevel, so that the last check shows the bevel leaves its inside alone.
    const uint32_t inside = pixelAt(bitmap, 20, 20);
    picker.drawBevel(CRect(4, 4, 40, 40));
    EXPECT_EQ(pixelAt(bitmap, 20, 4), 0x000000u);
    EXPECT_EQ(pixelAt(bitmap, 20, 39), 0xffffffu);
    // The sides brighten downwards.
    const uint32_t high = pixelAt(bitmap, 4, 8) & 0xff, low = pixelAt(bitmap, 4, 34) & 0xff;
    EXPECT_LT(high, low);
    EXPECT_EQ(pixelAt(bitmap, 20, 20), inside);
}

TEST_F(ColourPickerTest, TheSwatchReportsMinusOneAndDragsReportTheNewColour)
{
    picker.setColour(0x0000ff);
    CPoint swatch{10 + 230, 20 + 110};
    // The swatch takes no drag and keeps the colour, though it still reports -1.
    EXPECT_EQ(picker.onMouseDown(swatch, kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(picker.getColour(), 0x0000ffu);
    // One pixel of rim plus 100 pixels is halfway along the hue; 0xffff00 here means full blue and
    // green with no red.
    CPoint cyanHue{10 + 1 + 100, 20 + 1};  // 180 degrees, full saturation
    picker.onMouseDown(cyanHue, kLButton);
    EXPECT_EQ(picker.getColour(), 0xffff00u);
    CPoint outside{10 + 230, 20 + 85};  // between strip and swatch
    picker.onMouseMoved(outside, kLButton);
    EXPECT_EQ(picker.getColour(), 0xffff00u);
    CPoint rightButton{12, 22};
    picker.onMouseDown(rightButton, kRButton);
    // Four events give only three reports: -1 from the swatch, then two 0s.
    EXPECT_EQ(log.reports, (Reports{{-11, -1}, {-11, 0}, {-11, 0}}));
}

TEST_F(ColourPickerTest, ATinyPickerPaintsOnlyWhatFits)
{
    // Two rows high leaves room only for the rim and one row of the swatch.
    picker.setViewSize(CRect(0, 0, 100, 2));
    paint();
    EXPECT_EQ(pixelAt(picker.picture(), 5, 0), 0x414141u);
    EXPECT_EQ(pixelAt(picker.picture(), 50, 0), 0xffffffu);  // a swatch row of the white start colour
}

TEST(ColourText, ReadsTheDigitsAsPercentXDoes)
{
    // Hex digits are read as RRGGBB after any number of '#'s, stopping at the first other
    // character: "#abc" reads as 0x000abc, red 00, green 0a, blue bc, packed 0xbc0a00; past
    // 0xffffff gives 0, and "-1" wraps to 0xffffff.
    const struct {
        const char* typed;
        uint32_t packed;
    } cases[] = {
        {"#FF0000", 0x0000ff}, {"##00FF00", 0x00ff00}, {"0000ff", 0xff0000}, {"#abc", 0xbc0a00},
        {"12zz", 0x120000},    {"#12 34", 0x120000},   {"#", 0},              {"", 0},
        {"green", 0},          {"#1000000", 0},        {" 0xff", 0xff0000},   {"-1", 0xffffff},
    };
    for (const auto& c : cases) EXPECT_EQ(parseColourText(c.typed), c.packed) << c.typed;
    // Writing a colour and reading it back gives the same packed value at both ends and between.
    for (uint32_t packed : {0u, 0x0000ffu, 0x123456u, 0xffffffu}) EXPECT_EQ(parseColourText(colourText(packed)), packed);
    EXPECT_EQ(colourText(0x0000ff), "#FF0000");
}

// Counts the edit gestures the field's frame hands on.
struct GestureEditor : FakeEditor {
    void beginEdit(int32_t) override { ++begins; }
    void endEdit(int32_t) override { ++ends; }
    int begins = 0;
    int ends = 0;
};

struct ColourFieldTest : testing::Test {
    // The field is handed to the frame, and the frame is let go when the test ends.
    ColourFieldTest() { frame->addView(field); }
    ~ColourFieldTest() override { frame->forget(); }
    GestureEditor editor;
    // The frame gets the editor, so that the field's begin and end of an edit reach
    // GestureEditor's counters.
    CFrame* frame = new CFrame(CRect(0, 0, 400, 300), nullptr, &editor);
    ReportLog log;
    nColourPickerText* field = new nColourPickerText(CRect(0, 0, 80, 20), &log, -13, testFont());
    // A click opens editing, each character is sent as a key, and Return confirms the text.
    void typeAndConfirm(const std::string& text)
    {
        CPoint at{5, 5};
        ASSERT_EQ(field->onMouseDown(at, kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
        ASSERT_TRUE(field->isEditing());
        for (char c : text) {
            // Fields in order: character, virtual key, modifiers.
            VstKeyCode key{c, 0, 0};
            field->onKeyDown(key);
        }
        VstKeyCode enter{0, VKEY_RETURN, 0};
        field->onKeyDown(enter);
    }
};

TEST_F(ColourFieldTest, EveryConfirmedTypedColourIsSetAndReportedInOneGesture)
{
    // The value holds the packed colour as a float, exact for any 24-bit number.
    field->setValue(float(0x0000ff));
    EXPECT_EQ(field->getText(), "#FF0000");
    const struct {
        const char* typed;
        uint32_t packed;
        const char* shown;
    } cases[] = {{"##00FF00", 0x00ff00, "#00FF00"},
                 {"12zz", 0x120000, "#000012"},
                 {"zz", 0, "#000000"},
                 {"", 0, "#000000"}};  // the offered text confirmed as it is
    Reports expected;
    for (const auto& c : cases) {
        typeAndConfirm(c.typed);
        EXPECT_EQ(field->getValue(), float(c.packed)) << c.typed;
        EXPECT_EQ(field->getText(), c.shown) << c.typed;
        expected.push_back({-13, float(c.packed)});
    }
    // Each confirm gives one report and one begin and end pair: four of each for four entries.
    EXPECT_EQ(log.reports, expected);
    EXPECT_EQ(editor.begins, 4);
    EXPECT_EQ(editor.ends, 4);
}

TEST(PickerCloser, AnyClickTellsTheListener)
{
    ReportLog log;
    nPickerCloser closer(&log, -12);
    CPoint at{0, 0};
    // The right button counts as well; one press gives one report.
    EXPECT_EQ(closer.onMouseDown(at, kRButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(log.reports.size(), 1u);
}

}  // namespace
