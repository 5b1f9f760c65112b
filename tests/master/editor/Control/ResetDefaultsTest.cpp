// A reset click gives a control its own default, also after the editor laid
// its page out again: the neutral values of a macro's settings, and the
// schema's defaults of the preference rows.
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Libraries/UI/Widgets/Text/CTTText.h"
#include "master/editor/PreferenceTexts.h"
#include "master/model/Macro.h"
#include "tests/master/editor/Macros/MacroTestSupport.h"

#include <cmath>
#include <string>

using namespace rareri;
using namespace rareri::test;

namespace {

struct ResetDefaults : MacroFixture {
    void SetUp() override { ASSERT_TRUE(editor().open(&window)); }
    void TearDown() override { editor().close(); }
    CTTText* field(int tag)
    {
        for (int i = editor().findNextIndexWithTag(tag, -1); i >= 0; i = editor().findNextIndexWithTag(tag, i))
            if (auto* text = dynamic_cast<CTTText*>(editor().getControl(i))) return text;
        return nullptr;
    }
    // A reset click on the field; the macro takes what it sets.
    void resetClick(CTTText* text)
    {
        const CRect box = text->getViewSize();
        CPoint inside(box.left + 2, box.top + 2);
        text->onMouseDown(inside, kLButton | resetModifier);
        waitForWorker(*plug);
        editor().idle();
    }
};

}  // namespace

TEST_F(ResetDefaults, EachControlKeepsItsOwnDefaultAfterLayouts)
{
    addMacro(kMacroTypeSnapToRatio);
    editor().uiPage = 1;
    control(kGUIMacroList, 0);
    control(kGUISetup, 1.0f);
    ASSERT_GE(editor().snapPreferenceTags[1], 0) << "the setup page shows the snap rows";
    editor().relayout();
    editor().relayout();
    editor().idle();
    const double fiftyCents = 0.0416586808860302;
    const struct {
        const char* name;
        int tag;
        double expected;
    } cases[] = {
        {"snap error 50 cents", kMacroSnapError, fiftyCents},
        {"snap prime limit 5", kMacroSnapPrimeLimit, macroParamToNormalised(kMacroSnapPrimeLimit, 5)},
        {"Tenney height 0", kMacroSnapTenneyHeight, 0.0},
        {"preference Snap Prime Limit", editor().snapPreferenceTags[0], 5.0},
        {"preference Snap Max Error", editor().snapPreferenceTags[1], snapMaxErrorValue(nullptr)},
    };
    for (const auto& c : cases) {
        CTTText* text = field(c.tag);
        ASSERT_NE(text, nullptr) << c.name;
        EXPECT_NEAR(text->getDefaultValue(), c.expected, 1e-5) << c.name;
    }

    // A reset click on the snap macro's settings gives 5 and 50 cents.
    control(kMacroSnapPrimeLimit, float(macroParamToNormalised(kMacroSnapPrimeLimit, 9)));
    control(kMacroSnapError, 0.2f);
    ASSERT_EQ(globalMacro(0).primeLimit, 9);
    resetClick(field(kMacroSnapPrimeLimit));
    resetClick(field(kMacroSnapError));
    EXPECT_EQ(globalMacro(0).primeLimit, 5);
    EXPECT_NEAR(1200.0 * std::log2(globalMacro(0).convertError.value()), 50.0, 0.01);
}

// The reference frequency range is one ratio setting shown three ways (as a
// ratio, in hertz up and in hertz down): a reset click on any of them gives
// the range 1/1.
TEST_F(ResetDefaults, TheRangeFieldsInHertzResetTheRangeToOneOverOne)
{
    addMacro(kMacroTypeRefFreqBend);
    editor().uiPage = 1;
    control(kGUIMacroList, 0);
    editor().relayout();
    editor().relayout();
    editor().idle();
    for (int tag : {int(kMacroRefFreqRange), int(kMacroRefFreqRangeHzUp), int(kMacroRefFreqRangeHzDn)}) {
        SCOPED_TRACE(tag);
        CTTText* text = field(tag);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->getDefaultValue(), 0.5f);
        control(kMacroRefFreqRange, 0.8f);
        ASSERT_GT(globalMacro(0).refFreqRange.value(), 1.0);
        resetClick(text);
        EXPECT_EQ(globalMacro(0).refFreqRange.value(), 1.0);
    }
}
