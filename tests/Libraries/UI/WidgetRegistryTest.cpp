// The registry of layout type names on a VaneEd: every registered name makes
// a view, the layouts the bundles ship build with nothing reported, and a
// name that makes nothing or an attribute that its name does not read is
// reported.

#include "VaneEdFixtures.h"

#include "Libraries/UI/Editor/WidgetRegistry.h"

#include <fstream>
#include <iterator>
#include <vector>

namespace {

using Reports = std::vector<std::string>;

std::string sourceFile(const std::string& path)
{
    std::ifstream file(std::string(ORVIX_SOURCE_DIR) + "/" + path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

struct RegistryTest : VaneEdFixture {
    size_t viewCount() { return editor->getFrame()->getChildren().size(); }
};

TEST_F(RegistryTest, EveryRegisteredNameMakesAView)
{
    const auto& entries = editor->widgets.entries();
    ASSERT_GT(entries.size(), 80u);
    std::string layout = "<root>";
    for (const auto& entry : entries) layout += "<" + entry.name + " x=0 y=0 width=60 height=20 tag=kLevel/>";
    open(layout + "</root>");
    EXPECT_EQ(editor->layoutReports, Reports{});
    // The MIDI-learn menu comes after the layout's views; each caliper
    // slider puts its value field beside itself, each UI settings panel its
    // three menus and its colour picker's three views.
    EXPECT_EQ(viewCount(), entries.size() + 1 + 2 + 2 * 6);
}

TEST_F(RegistryTest, TheShippedLayoutsBuildWithNothingReported)
{
    // The client's layout is built by its own editor's test.
    for (const char* path : {"tests/Libraries/UI/gallery/ui.xml", "tests/Libraries/vst3wrap/ui.xml"}) {
        std::string layout = sourceFile(path);
        ASSERT_FALSE(layout.empty()) << path;
        // The layouts name their own effects' parameters; this editor's effect has one.
        for (const std::string name : {"kTestGain", "kTestBypass", "kTestMode"})
            for (size_t at; (at = layout.find(name)) != std::string::npos;) layout.replace(at, name.size(), "kLevel");
        open(layout);
        EXPECT_EQ(editor->layoutReports, Reports{}) << path;
        EXPECT_GT(viewCount(), 1u) << path;
    }
}

TEST_F(RegistryTest, EveryDocumentedNameMakesAView)
{
    std::string layout = sourceFile("tests/Libraries/UI/gallery/every-widget.xml");
    ASSERT_FALSE(layout.empty());
    for (size_t at; (at = layout.find("kTestGain")) != std::string::npos;) layout.replace(at, 9, "kLevel");
    open(layout);
    EXPECT_EQ(editor->layoutReports, Reports{});
    EXPECT_GT(viewCount(), 100u);
}

TEST_F(RegistryTest, NamesThatMakeNothingAndUnreadAttributesAreReported)
{
    testing::internal::CaptureStderr();
    open("<root><NoSuchWidget x=0 y=0 width=50 height=50><CKnob x=0 y=0 width=9 height=9/></NoSuchWidget>"
         "<CKnob x=0 y=0 width=9 height=9 tag=kLevel handel=3 background=0/>"
         "<CKnob x=0 y=0 width=9 height=9 tag=kLevle/></root>");
    const std::string err = testing::internal::GetCapturedStderr();
    const Reports expected{"\"NoSuchWidget\" makes nothing", "\"CKnob\" does not read \"handel\"",
                           "\"CKnob\" names the unknown tag \"kLevle\""};
    EXPECT_EQ(editor->layoutReports, expected);
    for (const std::string& report : expected) EXPECT_NE(err.find(report), std::string::npos) << err;
    // The unknown element's children are skipped with it.
    EXPECT_EQ(viewCount(), 3u);
}

TEST_F(RegistryTest, AProductEditorReplacesAFrameworkName)
{
    editor->widgets.add("nDarken", [](const LayoutElement& e) -> CView* { return new CControl(e.rect, nullptr, 7); });
    open("<root><NDARKEN x=0 y=0 width=9 height=9/></root>");
    auto* control = dynamic_cast<CControl*>(editor->getFrame()->getChildren().front());
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->getTag(), 7);
}

TEST(LayoutElement, ColoursAreReadAsLayoutsWriteThem)
{
    FakeEffect effect;
    VGEditor editor(&effect);
    char col[] = "col", blue[] = "0x123456", zero[] = "zero", nothing[] = "0";
    char* attributes[] = {col, blue, zero, nothing, nullptr};
    const LayoutElement e{editor, "Any", {}, nullptr, -1, nullptr, nullptr, {}, {}, attributes};
    EXPECT_EQ(e.kitColour("col"), 0xff563412u);
    EXPECT_EQ(e.kitColour("missing"), 0xff000000u);
    EXPECT_EQ(e.textColour("col", 1), 0xff123456u);
    EXPECT_EQ(e.textColour("zero", 1), 1u);
    EXPECT_EQ(e.integerOr("zero", 14), 14);
}

}  // namespace
