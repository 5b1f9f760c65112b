// The generic editor: where each parameter's three controls land, what the
// name and value texts and the dial draw, and values reaching the effect
// from the dial and the text field.

#include "Libraries/UI/Bitmaps/CDIB.h"
#include "Libraries/UI/Editor/EditorCaches.h"
#include "Libraries/UI/Editor/Generic/GenericEditorControls.h"
#include "Libraries/UI/Editor/VGEditor.h"
#include "Platform/kit/CFrame.h"
#include "Platform/kit/CRecordingContext.h"
#include "Platform/vst2/AudioEffectX.h"
#include "tests/support/CommaLocale.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The only resource id the strip loader answers; any other id gets null.
constexpr int kStripId = 101;
constexpr int kGlyphWidth = 5;  // every test glyph; advances are 5 + 1

// A pixel-font strip whose glyphs are all 5 x 9 white blocks.
CBitmap* makeStripOrNothing(int id)
{
    if (id != kStripId) return nullptr;
    // One row of cells, kStripFontMaxGlyphs of them side by side.
    auto* strip = new CDIB(int64_t{kStripFontMaxGlyphs} * kPixelFontCellWidth, kPixelFontCellHeight, false);
    // Sets the first three bytes to 255 in each pixel of the first 5 columns of every cell. The
    // fourth byte and the remaining columns of each cell stay as the CDIB made them.
    for (int g = 0; g < kStripFontMaxGlyphs; ++g)
        for (int row = 0; row < kPixelFontCellHeight; ++row)
            for (int column = 0; column < kGlyphWidth; ++column)
                for (int byte = 0; byte < 3; ++byte)
                    strip->pixels[row * strip->rowBytes + (g * kPixelFontCellWidth + column) * 4 + byte] = 255;
    return strip;
}

// Index and value of each audioMasterAutomate call, in order. open clears it.
std::vector<std::pair<int, float>> automated;

intptr_t recordingHost(AEffect*, int32_t opcode, int32_t index, intptr_t, void*, float opt)
{
    if (opcode == audioMasterAutomate) automated.emplace_back(index, opt);
    return 1;
}

// Parameters named "P<i>", shown with two decimals, reported to the editor
// as a host would.
class ParameterEffect : public AudioEffectX {
public:
    // values gets one entry per parameter. The base takes the host callback, one program and the
    // parameter count.
    explicit ParameterEffect(int count) : AudioEffectX(recordingHost, 1, count), values(size_t(count)) {}
    // Stores the value, then passes it to the editor when one is attached, which is how the value
    // text follows setParameter.
    void setParameter(int32_t index, float value) override
    {
        values.at(size_t(index)) = value;
        if (editor) editor->setParameter(index, value);
    }
    float getParameter(int32_t index) override { return values.at(size_t(index)); }
    void getParameterName(int32_t index, char* text) override { std::snprintf(text, 16, "P%d", index); }
    void getParameterDisplay(int32_t index, char* text) override
    {
        std::snprintf(text, 16, "%.2f", double(values.at(size_t(index))));
    }
    // Set by open once the editor exists, and cleared in TearDown before the editor is destroyed.
    VGEditor* editor = nullptr;
    std::vector<float> values;
};

class GenericEditor : public ::testing::Test {
protected:
    void open(int count)
    {
        setBitmapResourceLoader(makeStripOrNothing);
        automated.clear();
        effect = std::make_unique<ParameterEffect>(count);
        // Every parameter starts at 0.25, which each dial takes as both its value and its default.
        for (int i = 0; i < count; ++i) effect->values[size_t(i)] = 0.25f;
        editor = std::make_unique<VGEditor>(effect.get(), 700, 300);
        effect->editor = editor.get();
        editor->openGeneric(&window, 0);
    }
    void TearDown() override
    {
        // Detaching first keeps setParameter from reaching an editor that is being destroyed.
        if (effect) effect->editor = nullptr;
        editor.reset();
        setBitmapResourceLoader(nullptr);
    }
    template <class T>
    T* control(int index)
    {
        // dynamic_cast gives null when the control at that index is of another type, which the
        // tests assert against.
        return dynamic_cast<T*>(editor->getControl(index));
    }

    int window = 0;
    std::unique_ptr<ParameterEffect> effect;
    std::unique_ptr<VGEditor> editor;
};

// Four bytes per pixel, with rows rowBytes apart.
const unsigned char* pixel(const CDIB* bitmap, int x, int y) { return bitmap->pixels + y * bitmap->rowBytes + x * 4; }

// Parameter i sits at column i % 12 and row i / 12, 50 pixels across and 100 down from (10, 10).
// Parameter 13 is column 1, row 1, so x 60 and y 110. Its three controls are indices 3i to 3i + 2,
// all tagged i.
TEST_F(GenericEditor, ParametersLandInRowsOfTwelve)
{
    open(14);
    ASSERT_EQ(editor->getControlCount(), 3 * 14);
    struct Case {
        int parameter;
        CRect name, dial, value;
    };
    const Case cases[] = {
        {0, {10, 10, 50, 20}, {10, 20, 50, 60}, {10, 70, 50, 80}},
        {1, {60, 10, 100, 20}, {60, 20, 100, 60}, {60, 70, 100, 80}},
        {11, {560, 10, 600, 20}, {560, 20, 600, 60}, {560, 70, 600, 80}},
        {12, {10, 110, 50, 120}, {10, 120, 50, 160}, {10, 170, 50, 180}},
        {13, {60, 110, 100, 120}, {60, 120, 100, 160}, {60, 170, 100, 180}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parameter);
        auto* name = control<CParamName>(3 * c.parameter);
        auto* dial = control<CLineDial>(3 * c.parameter + 1);
        auto* text = control<CText>(3 * c.parameter + 2);
        ASSERT_TRUE(name && dial && text);
        EXPECT_EQ(name->getViewSize(), c.name);
        EXPECT_EQ(dial->getViewSize(), c.dial);
        EXPECT_EQ(text->getViewSize(), c.value);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(editor->getTagOfIndex(3 * c.parameter + k), c.parameter);
        EXPECT_FLOAT_EQ(dial->getDefaultValue(), 0.25f);
        EXPECT_FLOAT_EQ(dial->getValue(), 0.25f);
    }
}

TEST_F(GenericEditor, WithoutParametersTheFrameStaysEmpty)
{
    open(0);
    EXPECT_NE(editor->getFrame(), nullptr);
    EXPECT_EQ(editor->getControlCount(), 0);
}

TEST_F(GenericEditor, NamesAndValuesShowTheEffectsTexts)
{
    open(2);
    auto* name = control<CParamName>(3);
    auto* text = control<CText>(5);
    EXPECT_STREQ(name->getName(), "P1");
    EXPECT_EQ(text->getText(), "0.25");
    // The new value goes through the effect, and the editor passes it on to the text.
    effect->setParameter(1, 0.5f);
    EXPECT_EQ(text->getText(), "0.50");

    // "P1" is 12 pixels wide, centred in 40: white from x 14, black before.
    CRecordingContext context;
    name->draw(&context);
    const CDIB* canvas = name->getCanvas();
    EXPECT_EQ(pixel(canvas, 14, 0)[2], 255);
    // Bytes 2 and 0 are both 255, so the glyph is drawn white rather than in one channel.
    EXPECT_EQ(pixel(canvas, 14, 0)[0], 255);
    EXPECT_EQ(pixel(canvas, 13, 0)[2], 0);
    EXPECT_EQ(pixel(canvas, 26, 0)[2], 0);
}

TEST(GenericEditorText, LongTextsAreCutAtTheEndWithoutADanglingDot)
{
    std::unique_ptr<CBitmap> strip(makeStripOrNothing(kStripId));
    BitmapStripFont font;
    font.init(static_cast<CDIB*>(strip.get()), kPixelFontCellWidth, kPixelFontCellHeight, kPixelFontSpacing);
    struct Case {
        const char* text;
        int width;
        const char* shown;
    };
    // Each glyph advances 6 pixels. AB. needs 17 and fits in 20, but the cut text may not end in a
    // dot, so AB remains. ABC, at 17, fits 18 whole, and an uncut AB. keeps its dot in 30. In 3 no
    // glyph fits, so the text empties.
    const Case cases[] = {{"AB.CD", 20, "AB"}, {"ABC", 18, "ABC"}, {"AB.", 30, "AB."}, {"ABCD", 3, ""}};
    for (const Case& c : cases) {
        // fitTextToWidth shortens the text in place, so each case is copied into a writable
        // buffer.
        char text[16];
        std::snprintf(text, sizeof text, "%s", c.text);
        fitTextToWidth(font, text, c.width);
        EXPECT_STREQ(text, c.shown) << c.text << " in " << c.width;
    }
}

TEST_F(GenericEditor, TheDialPointsAtItsValue)
{
    open(1);
    auto* dial = control<CLineDial>(1);
    CRecordingContext context;
    // 40 x 40: centre (20, 20), radius 18. Half way points straight up.
    dial->setValue(0.5f);
    dial->draw(&context);
    const CDIB* canvas = dial->getCanvas();
    EXPECT_EQ(pixel(canvas, 20, 10)[2], 255);  // pointer
    EXPECT_EQ(pixel(canvas, 19, 10)[2], 64);   // its dark edges
    EXPECT_EQ(pixel(canvas, 21, 10)[2], 64);
    EXPECT_EQ(pixel(canvas, 2, 20)[2], 128);  // the scale at 9 o'clock
    EXPECT_EQ(pixel(canvas, 20, 38)[2], 0);   // the gap at the bottom
    EXPECT_EQ(pixel(canvas, 20, 30)[2], 0);   // nothing below the centre

    // Value 0 points to the lower left, value 1 to the lower right.
    struct Case {
        float value;
        int brightX, darkX;
    };
    // At value 0, row 27 is bright at x 13, left of the centre, and black at x 27. Value 1 mirrors
    // this.
    for (const Case& c : {Case{0.0f, 13, 27}, Case{1.0f, 27, 13}}) {
        dial->setValue(c.value);
        dial->draw(&context);
        EXPECT_GT(pixel(canvas, c.brightX, 27)[2], 128) << c.value;
        EXPECT_EQ(pixel(canvas, c.darkX, 27)[2], 0) << c.value;
    }
}

TEST_F(GenericEditor, DraggingTheDialChangesTheEffect)
{
    open(2);
    auto* dial = control<CLineDial>(4);
    // Dial 1 spans y 20 to 60. Moving from y 40 to -10 is 50 pixels up, a quarter of the 200-pixel
    // range, so 0.25 becomes 0.5.
    CPoint press(80, 40), up(80, -10);  // 50 of the 200 pixels of the range
    dial->onMouseDown(press, kLButton);
    dial->onMouseMoved(up, kLButton);
    dial->onMouseUp(up, kLButton);
    EXPECT_FLOAT_EQ(effect->values[1], 0.5f);
    // The drag must have sent the host an automation call for parameter 1.
    ASSERT_FALSE(automated.empty());
    EXPECT_EQ(automated.back().first, 1);
    EXPECT_EQ(control<CText>(5)->getText(), "0.50");
}

void type(CText* text, const std::string& characters, unsigned char endKey)
{
    // Each character is sent as a key carrying that character and no virtual code, then the end
    // key is sent as a virtual code alone.
    for (char c : characters) {
        VstKeyCode key{c, 0, 0};
        text->onKeyDown(key);
    }
    VstKeyCode end{0, endKey, 0};
    text->onKeyDown(end);
}

TEST_F(GenericEditor, AConfirmedEntryReachesTheEffectAndACancelledOneDoesNot)
{
    open(1);
    auto* text = control<CText>(2);
    CPoint where(20, 75);
    // A single click is not handled; only a double click opens the field for editing.
    EXPECT_EQ(text->onMouseDown(where, kLButton), kMouseEventNotHandled);  // a single click
    EXPECT_EQ(text->onMouseDown(where, kLButton | kDoubleClick), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_TRUE(text->isEditing());
    // Return commits the entry, so the effect and the dial both take 0.75.
    type(text, "0.75", VKEY_RETURN);
    EXPECT_FALSE(text->isEditing());
    EXPECT_FLOAT_EQ(effect->values[0], 0.75f);
    EXPECT_FLOAT_EQ(control<CLineDial>(1)->getValue(), 0.75f);

    text->onMouseDown(where, kLButton | kDoubleClick);
    // Escape discards the typed 0.1, so the effect keeps 0.75 and the text shows it again.
    type(text, "0.1", VKEY_ESCAPE);
    EXPECT_FLOAT_EQ(effect->values[0], 0.75f);
    EXPECT_EQ(text->getText(), "0.75");
}

// A typed value reads with a point (or a comma) whatever the host's locale.
TEST_F(GenericEditor, TypedValuesReadTheSameUnderACommaLocale)
{
    open(1);
    CommaDecimalLocale locale;
    REQUIRE_COMMA_LOCALE(locale);
    // Both 0.75 with a point and 0,5 with a comma must parse while the comma locale is in force.
    for (const auto& [typed, value] : {std::pair{"0.75", 0.75f}, std::pair{"0,5", 0.5f}}) {
        editor->setParameterFromText(0, typed, false);
        EXPECT_FLOAT_EQ(effect->values[0], value) << typed;
    }
}

}  // namespace
