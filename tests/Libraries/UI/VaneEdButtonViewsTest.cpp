// Labels, buttons, tooltips and rounded frames made from layout type names.

#include "VaneEdFixtures.h"

#include "Libraries/UI/Widgets/Buttons/KickButtons.h"
#include "Libraries/UI/Widgets/Labels/RoundEdgedFrame.h"
#include "Libraries/UI/Widgets/Labels/StaticTextLabels.h"
#include "Libraries/UI/Widgets/Buttons/TextValueButtons.h"
#include "Libraries/UI/Widgets/Tiles/TiledControls.h"
#include "Libraries/UI/Widgets/Tooltips/Tooltips.h"

#include <functional>

namespace {

// Opens a layout holding only the given element. It returns the frame's first child when the frame
// has more than one child, and nullptr otherwise. Every check below treats nullptr as a failure.
struct ButtonViewsTest : VaneEdFixture {
    CView* build(const std::string& element)
    {
        open("<root>" + element + "</root>");
        CFrame* f = editor->getFrame();
        return f->getChildren().size() > 1 ? f->getChildren().front() : nullptr;
    }
};

TEST_F(ButtonViewsTest, TypeNamesMakeTheirWidgets)
{
    struct Case {
        const char* element;
        std::function<bool(CView*)> made;
    };
    // Colours written without alpha read back with 0xff added, so 0x102030 becomes 0xff102030. The
    // FS2 label expects font size 14, and BigText3 expects size 26 with its own colour.
    const Case cases[] = {
        {"<StaticTextLabelFS2 x=0 y=0 width=90 height=20 text=Level col=0x102030/>",
         [](CView* v) {
             auto* label = dynamic_cast<CStaticTextLabel*>(v);
             return label && label->getText() == "Level" && label->getColour() == 0xff102030u &&
                    label->getFontSize() == 14;
         }},
        {"<BigText3 x=0 y=0 width=90 height=30 text=Orvix/>",
         [](CView* v) {
             auto* label = dynamic_cast<CStaticTextLabel*>(v);
             return label && label->getFontSize() == 26 && label->getColour() == 0xff484848u;
         }},
        {"<StaticTitleLabel x=0 y=0 width=90 height=20 text=\"SNAP PRIMES\" hilit=PRIMES/>",
         [](CView* v) { return dynamic_cast<CTitleLabel*>(v) != nullptr; }},
        {"<SectionLabel x=0 y=0 width=90 height=20 tag=kSteps value=2 text=Scale/>",
         [](CView* v) { return dynamic_cast<nSectionLabel*>(v) != nullptr; }},
        {"<AboutText x=0 y=0 width=200 height=60 text=\"by Orvix\"/>",
         [](CView* v) {
             auto* about = dynamic_cast<nTextDisplay*>(v);
             // The expected text is the layout's text placed after a fixed prefix that ends in a
             // backslash.
             return about && about->getText() == "Orvix Rareri 1.09\\by Orvix";
         }},
        {"<CTextValueButtonD x=0 y=0 width=40 height=20 tag=kBypass/>",
         [](CView* v) {
             auto* button = dynamic_cast<CTextValueButton*>(v);
             // With no text given, this button's current text is a single space.
             return button && button->currentText() == " ";
         }},
        {"<CTextValueKickButton x=0 y=0 width=40 height=20 tag=kBypass text=Go/>",
         [](CView* v) { return dynamic_cast<CTextValueKickButton*>(v) != nullptr; }},
        {"<DashSeparatedValues x=0 y=0 width=90 height=20 tag=kBypass text1=Up text2=Down/>",
         [](CView* v) { return dynamic_cast<CDashSeparatedTextValueButton*>(v) != nullptr; }},
        {"<nStrokedTextValueButtonFS1 x=0 y=0 width=60 height=20 tag=kBypass text=Snap stroke=0x16283a/>",
         [](CView* v) { return dynamic_cast<nStrokedTextValueButton*>(v) != nullptr; }},
        {"<VaneSelectorButtonStripFS2 x=0 y=0 width=200 height=20 tag=kSteps numButtons=3 text=\"A\\nB\\nC\"/>",
         [](CView* v) {
             auto* strip = dynamic_cast<VaneSelectorButtonStrip*>(v);
             // In the literal, \\n is a backslash and an n in the layout. It splits the text into
             // three names, one for each of numButtons=3.
             return strip && strip->getNames() == std::vector<std::string>{"A", "B", "C"};
         }},
        {"<nTTKickButton x=0 y=0 width=40 height=20 tag=kLevel text=Reset col=0x425f7b/>",
         [](CView* v) {
             auto* button = dynamic_cast<nTTKickButton*>(v);
             return button && button->getText() == "Reset";
         }},
        {"<nTTLabelledKickButton x=0 y=0 width=90 height=20 tag=kLevel text=Port label=Out/>",
         [](CView* v) { return dynamic_cast<nTTLabelledKickButton*>(v) != nullptr; }},
        {"<nStrokedTTKickButton x=0 y=0 width=60 height=20 tag=kLevel text=Panic rcTag=kSix/>",
         [](CView* v) { return dynamic_cast<nStrokedTTKickButton*>(v) != nullptr; }},
        {"<DragButton x=0 y=0 width=60 height=20 tag=kLevel text=Drag/>",
         [](CView* v) { return dynamic_cast<nDragButton*>(v) != nullptr; }},
        {"<CMovieButton3 x=0 y=0 width=20 height=20 tag=kBypass/>",
         [](CView* v) { return dynamic_cast<CMovieButton3*>(v) != nullptr; }},
        {"<nRoundFrame x=0 y=0 width=200 height=40 stroke=0x162e40 fill=0x0b1720 flags=1 radius=2/>",
         [](CView* v) { return dynamic_cast<roundEdgedFrame*>(v) != nullptr; }},
    };
    // Each case builds its own layout. On failure, the element is printed to show which one
    // failed.
    for (const Case& c : cases) EXPECT_TRUE(c.made(build(c.element))) << c.element;
}

TEST_F(ButtonViewsTest, ColoursAndSizesWrittenAsZeroTakeTheRowsDefault)
{
    // A colour of 0 gives the type's default colour, 0xffbe8f57, not black.
    auto* label = dynamic_cast<CStaticTextLabel*>(build("<StaticTextLabel x=0 y=0 width=90 height=20 col=0/>"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getColour(), 0xffbe8f57u);

    auto* kick = dynamic_cast<nTTKickButton*>(
        build("<nTTKickButton x=0 y=0 width=40 height=20 tag=kLevel col=0 offcol=0 fontsize=0/>"));
    ASSERT_NE(kick, nullptr);
    EXPECT_EQ(kick->getOnColour(), 0xff8bafc6u);
    EXPECT_EQ(kick->getOffColour(), 0xff808080u);
    EXPECT_EQ(kick->getFontSize(), 14.0f);

    auto* stroked = dynamic_cast<nStrokedTTKickButton*>(
        build("<nStrokedTTKickButton x=0 y=0 width=60 height=20 tag=kLevel textcol=0 rcTag=kSix/>"));
    ASSERT_NE(stroked, nullptr);
    EXPECT_EQ(stroked->getOnColour(), 0xff8bafc6u);
    // The remote tag is named like every tag.
    EXPECT_EQ(stroked->getRightClickTag(), kSix);
}

// The editor keeps the mouseover tooltip it makes, gives it tag -1 and leaves it hidden. A
// ToolTips element builds a separate nToolTips view.
TEST_F(ButtonViewsTest, TheEditorKeepsItsTooltips)
{
    CView* view = build("<MouseoverTooltip x=0 y=600 width=992 height=40/>");
    auto* tooltip = dynamic_cast<MouseoverTooltip*>(view);
    ASSERT_NE(tooltip, nullptr);
    EXPECT_EQ(editor->tooltips.mouseoverTooltip, tooltip);
    EXPECT_EQ(tooltip->getTag(), -1);
    EXPECT_FALSE(tooltip->isVisible());
    EXPECT_NE(dynamic_cast<nToolTips*>(build("<ToolTips x=0 y=0 width=400 height=30/>")), nullptr);
}

// The slot menu's alternate tag is written as a number.
TEST_F(ButtonViewsTest, TheSlotMenusAlternateTagIsANumber)
{
    // Unlike tag, which takes a name such as kLevel, alttag is read as the plain number 12.
    auto* slots = dynamic_cast<tiledSOptionMenu*>(build("<SOptionMenu x=0 y=0 width=60 height=20 tag=kLevel alttag=12/>"));
    ASSERT_NE(slots, nullptr);
    EXPECT_EQ(slots->getAlternateTag(), 12);
}

}  // namespace
