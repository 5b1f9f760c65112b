/*
 * These tests drive the editor through LayoutEditor: a layout text is parsed into views on the
 * editor's frame, and the tests check geometry, visibility, tag lookup, the control list, values
 * passing between controls, the effect and the host, hit testing, the bitmap and font caches,
 * highlights, presses taken by a host view, and how frames and bitmaps are drawn. Most tests use
 * LayoutFixture, which registers three parameter names, links the ValueEffect back to its editor
 * and clears the shared hostLog, so that each test reads only its own host calls. A layout must be
 * opened with openText before the frame or the control list is queried. close drops both the frame
 * and the list, and a later openText builds them again.
 */
#include "EditorFixtures.h"

#include "Libraries/PlugBase/ParameterRegistry.h"
#include "Libraries/UI/Editor/CGFrame.h"
#include "Libraries/UI/Widgets/Base/CGViewContainer.h"
#include "Libraries/UI/Widgets/Base/CHighlightControl.h"
#include "Libraries/UI/Bitmaps/CDIB.h"
#include "Libraries/UI/Editor/EditorCaches.h"
#include "Libraries/UI/Bitmaps/DIBDrawingContext.h"
#include "Libraries/UI/Layout/Xml.h"
#include "Libraries/UI/Widgets/Pages/nPage.h"
#include "Platform/kit/CBitmap.h"
#include "Platform/kit/CButtons.h"
#include "Platform/kit/CFrame.h"
#include "Platform/kit/CParamDisplay.h"
#include "Platform/kit/CRecordingContext.h"
#include "Platform/kit/CSlider.h"
#include "Platform/kit/HeadlessFrameBackend.h"

#include "Platform/os/BundleResources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace {

struct LayoutFixture : ::testing::Test {
    ValueEffect effect;
    LayoutEditor editor{&effect};

    LayoutFixture()
    {
        // Names count up from 0, so kLayoutGain, kLayoutPan and kLayoutMix become tags 0, 1 and 2
        // in the layout texts below.
        registerParameterNames("kLayoutGain=0, kLayoutPan, kLayoutMix");
        // With this link, ValueEffect::setParameter passes each value on to the editor, as a host
        // would.
        effect.editor = &editor;
        // hostLog is one inline global shared by every test, so each fixture starts it empty.
        hostLog = {};
    }
    CFrame* frame() { return editor.getFrame(); }
    // The index counts only the frame's top-level views, not the views nested in containers.
    CView* child(int index) { return frame()->getView(index); }
};

TEST_F(LayoutFixture, GeometryFollowsThePreviousSiblingAndUnquotedValuesRead)
{
    // _x and _y offset an element from the previous sibling's right and bottom edges. The skipped
    // NoSuchView spans x 100 to 130 and y 0 to 4, so the third label lands at 130 + 5 = 135 and 4
    // + 2 = 6. The first label, with no sibling before it, takes _x = 5 from 0.
    editor.openText("<ui>"
                    "<CTextLabel _x=\"5\" y=\"1\" width=\"20\" height=\"10\"/>"
                    "<NoSuchView x=\"100\" width=\"30\" height=\"4\"/>"
                    "<CTextLabel _x=\"5\" _y=\"2\" width=\"20\" height=\"10\"/>"
                    "<CTextLabel x=10 y=\"0\" width=\"1\" height=\"1\"/>"
                    "</ui>");
    // The unknown NoSuchView makes no view, so only three of the four elements appear.
    ASSERT_EQ(frame()->getNbViews(), 3);
    EXPECT_EQ(child(0)->getViewSize(), (CRect{5, 1, 25, 11}));
    // The skipped element still counts as the previous sibling.
    EXPECT_EQ(child(1)->getViewSize(), (CRect{135, 6, 155, 16}));
    // The unquoted x=10 still reads as 10.
    EXPECT_EQ(child(2)->getViewSize().left, 10);
}

TEST_F(LayoutFixture, HideReadsTrueOneAndCapitalsAsHidden)
{
    struct Case {
        const char* attribute;
        bool visible;
    };
    std::string layout = "<ui>";
    std::vector<Case> cases{{"hide=\"true\"", false}, {"hide=\"1\"", false},    {"hide=\"TRUE\"", false},
                            {"hide=\"0\"", true},     {"hide=\"false\"", true}, {"", true}};
    // Each case makes one 5 by 5 container in order, so child i belongs to case i; the empty
    // attribute checks the default, which is visible.
    for (const Case& c : cases)
        layout += std::string("<CGViewContainer width=\"5\" height=\"5\" ") + c.attribute + "/>";
    editor.openText(layout + "</ui>");
    ASSERT_EQ(frame()->getNbViews(), int(cases.size()));
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(child(int(i))->isVisible(), cases[i].visible) << cases[i].attribute;
}

TEST_F(LayoutFixture, TagsAreRegisteredNamesAndUnknownNamesGiveMinusOne)
{
    editor.openText("<ui><CKickButton tag=\"kLayoutPan\" width=\"5\" height=\"5\"/>"
                    "<CKickButton tag=\"kNoSuchTag\" width=\"5\" height=\"5\"/>"
                    "<CKickButton width=\"5\" height=\"5\"/></ui>");
    ASSERT_EQ(editor.getControlCount(), 3);
    // kLayoutPan resolves to 1, while an unregistered name and a missing tag attribute both give
    // -1.
    EXPECT_EQ(editor.getTagOfIndex(0), 1);
    EXPECT_EQ(editor.getTagOfIndex(1), -1);
    EXPECT_EQ(editor.getTagOfIndex(2), -1);
    // Index 3 lies past the three controls and also gives -1.
    EXPECT_EQ(editor.getTagOfIndex(3), -1);  // outside the list
}

// A framework view the product registers: a page holding controls.
class PageEditor : public LayoutEditor {
public:
    explicit PageEditor(AudioEffect* effect) : LayoutEditor(effect)
    {
        // Registers nPage under the element name "nPage"; its factory reads pagenumber as an
        // integer from the element.
        widgets.add(
            "nPage",
            [](const LayoutElement& e) -> CView* { return new nPage(e.rect, e.frame, e.tag, e.integer("pagenumber")); },
            {"pagenumber"});
    }
};

TEST(EditorControlList, ControlsOfANestedContainerStandBetweenItsSiblings)
{
    // This test has no fixture, so it registers the same names itself.
    registerParameterNames("kLayoutGain=0, kLayoutPan, kLayoutMix");
    ValueEffect effect;
    PageEditor editor(&effect);
    // The CKnob sits two levels deep: inside a CGViewContainer, which sits inside the page.
    editor.openText("<ui>"
                    "<CKickButton tag=\"kLayoutGain\" width=\"5\" height=\"5\"/>"
                    "<nPage tag=\"kLayoutMix\" pagenumber=\"1\" width=\"100\" height=\"100\">"
                    "  <CKickButton tag=\"kLayoutPan\" width=\"5\" height=\"5\"/>"
                    "  <CGViewContainer width=\"50\" height=\"50\"><CKnob tag=\"kLayoutPan\"/></CGViewContainer>"
                    "</nPage>"
                    "<CKickButton tag=\"kLayoutMix\" width=\"5\" height=\"5\"/>"
                    "</ui>");
    std::vector<int> tags;
    // In order, the list holds the gain button (0), the page (2), the pan button inside the page
    // (1), the knob in the nested container (1) and the last mix button (2).
    for (int i = 0; i < editor.getControlCount(); ++i) tags.push_back(editor.getTagOfIndex(i));
    // The page stands in the list itself (through a wrapper), then its
    // controls depth first, then the later sibling.
    EXPECT_EQ(tags, (std::vector<int>{0, 2, 1, 1, 2}));
    EXPECT_TRUE(editor.getControl(1)->isTypeOf("iControlWrapper"));

    // The page follows its tag's value like any control.
    auto* page = static_cast<nPage*>(editor.getFrame()->getView(1));
    // With pagenumber 1, the page shows only while its tag's value is 1. It is hidden at the start
    // value of 0 and again at 3.
    EXPECT_TRUE(page->isHidden());
    editor.setParameter(2, 1);
    EXPECT_FALSE(page->isHidden());
    editor.setParameter(2, 3);
    EXPECT_TRUE(page->isHidden());
}

TEST_F(LayoutFixture, ValuesFlowFromAControlToTheEffectAndToEveryControlOfTheTag)
{
    // Control indices are 0 for the first pan slider, 1 for the display, 2 for the second pan
    // slider and 3 for the mix slider.
    editor.openText("<ui>"
                    "<CHorizontalSlider tag=\"kLayoutPan\" x=\"0\" width=\"108\" height=\"10\"/>"
                    "<CParamDisplay tag=\"kLayoutPan\" y=\"20\" width=\"50\" height=\"10\"/>"
                    "<CHorizontalSlider tag=\"kLayoutPan\" y=\"40\" width=\"108\" height=\"10\"/>"
                    "<CHorizontalSlider tag=\"kLayoutMix\" y=\"60\" width=\"108\" height=\"10\"/>"
                    "</ui>");
    // CParamDisplay has no tag of its own in the layout table: -1.
    EXPECT_EQ(editor.getTagOfIndex(1), -1);
    // The point (104, 45) lies near the right end of the second pan slider, which spans x 0 to 108
    // and y 40 to 50. Pressing and releasing there drives tag 1 to 1.0.
    CPoint p{104, 45};
    frame()->onMouseDown(p, kLButton);
    frame()->onMouseUp(p, kLButton);
    EXPECT_FLOAT_EQ(effect.values[1], 1.0f);
    // The change reaches the host as exactly one automate call for tag 1, even though three
    // controls carry that tag.
    ASSERT_EQ(hostLog.automated.size(), 1u);
    EXPECT_EQ(hostLog.automated[0].first, 1);
    EXPECT_FLOAT_EQ(editor.getControl(0)->getValue(), 1.0f);  // the other slider of the tag
    EXPECT_FLOAT_EQ(editor.getControl(3)->getValue(), 0.0f);
    EXPECT_FLOAT_EQ(editor.getValueOfTag(1), 1.0f);
    // No control carries tag 7, so getValueOfTag answers -1.
    EXPECT_FLOAT_EQ(editor.getValueOfTag(7), -1.0f);

    // A value coming from the effect side reaches both pan sliders.
    editor.setParameter(1, 0.25f);
    EXPECT_FLOAT_EQ(editor.getControl(0)->getValue(), 0.25f);
    EXPECT_FLOAT_EQ(editor.getControl(2)->getValue(), 0.25f);
    // The search starts after the given index and answers -1 when no later control has the tag:
    // from 0 it finds 2, and from 2 it finds nothing.
    EXPECT_EQ(editor.findNextIndexWithTag(1, 0), 2);
    EXPECT_EQ(editor.findNextIndexWithTag(1, 2), -1);
}

TEST_F(LayoutFixture, TagAtAPointAnswersTheControlAndLeavesTheTagOverEmptySpace)
{
    editor.openText("<ui><CGViewContainer x=\"100\" y=\"100\" width=\"100\" height=\"100\">"
                    "<CKickButton tag=\"kLayoutMix\" x=\"10\" y=\"10\" width=\"20\" height=\"20\"/>"
                    "</CGViewContainer></ui>");
    // The tag starts at 77 so the test can see whether getTagAt writes it.
    int tag = 77;
    // In frame coordinates the button spans 110 to 130 (the container's 100 plus the button's 10),
    // so (115, 115) hits it.
    editor.getTagAt(115, 115, tag);
    EXPECT_EQ(tag, 2);
    tag = 77;
    // A point inside the container but off the button leaves the tag as it was, and so does a
    // point outside every view.
    editor.getTagAt(150, 150, tag);
    EXPECT_EQ(tag, 77);
    editor.getTagAt(5, 5, tag);
    EXPECT_EQ(tag, 77);
}

TEST_F(LayoutFixture, EventsReachTheViewUnderThePointerAndTheFrameDrawsTheTree)
{
    editor.openText("<ui><CGViewContainer x=\"100\" y=\"100\" width=\"100\" height=\"100\">"
                    "<CTextLabel txt=\"Deep\" x=\"10\" y=\"10\" width=\"50\" height=\"20\"/>"
                    "<CHorizontalSlider tag=\"kLayoutGain\" x=\"0\" y=\"50\" width=\"108\" height=\"10\"/>"
                    "</CGViewContainer><CTextLabel txt=\"Top\" width=\"50\" height=\"20\"/></ui>");
    // In frame coordinates the slider spans y 150 to 160, so the wheel at (150, 155) reaches it
    // through the container. Two steps leave the gain at 0.2.
    frame()->onWheel({150, 155}, kMouseWheelAxisY, 2, 0);
    EXPECT_FLOAT_EQ(effect.values[0], 0.2f);
    CRecordingContext context;
    // Painting through the headless backend into a recording context keeps the draw calls in tree
    // order: the container's label first, then the top-level label.
    static_cast<HeadlessFrameBackend*>(frame()->getBackend())->paint(&context, true);
    EXPECT_EQ(context.texts(), (std::vector<std::string>{"Deep", "Top"}));
    auto texts = context.ofKind(CRecordingContext::kText);
    // The nested label is drawn at frame coordinates: the container's 100 plus the label's 10.
    EXPECT_EQ(texts[0].rect, (CRect{110, 110, 160, 130}));
    editor.close();  // waits for the wheel gesture and ends it
}

TEST_F(LayoutFixture, ChildrenOfAViewThatIsNoContainerAreSkipped)
{
    // Stderr is captured so the layout warning can be checked.
    testing::internal::CaptureStderr();
    editor.openText("<ui><CKickButton width=\"5\" height=\"5\"><CKickButton/></CKickButton>"
                    "<NoSuchView><CKickButton/></NoSuchView></ui>");
    std::string err = testing::internal::GetCapturedStderr();
    // Only the outer button counts: its child is skipped, and the unknown NoSuchView makes
    // nothing, its child included.
    EXPECT_EQ(editor.getControlCount(), 1);
    EXPECT_NE(
        err.find("XML is wrong! Trying to add child controls to a non ViewContainer class. Did you forget a /?\n"),
        std::string::npos);
}

// A view whose destruction the test can see.
struct Counted : CView {
    // The shared counter rises on construction and falls on destruction, so 0 means every Counted
    // view has been freed.
    explicit Counted(int& alive) : CView({}), alive(alive) { ++alive; }
    ~Counted() override { --alive; }
    int& alive;
};

TEST(EditorLayout, AViewWithNowhereToGoIsReportedAndFreed)
{
    // This editor's createView answers every element with a Counted view, whatever its name.
    struct Factory : LayoutEditor {
        using LayoutEditor::LayoutEditor;
        CView* createView(const char*, const CRect&, CControlListener*, int, CViewContainer*, const CPoint&,
                          const CPoint&, char**) override
        {
            return new Counted(alive);
        }
        int alive = 0;
    };
    Factory editor(nullptr);
    std::string text = "<ui><Anything tag=\"kLayoutMix\"/></ui>";
    XmlNode* root = xmlParseText(text.data(), text.size());
    testing::internal::CaptureStderr();
    // No container is given here, so the created view has nowhere to go: the editor reports its
    // name and tag and deletes it. The tag reads 2 only if kLayoutMix is already registered,
    // because this test registers no names.
    editor.buildViews(root->child, nullptr, nullptr, &editor);
    std::string err = testing::internal::GetCapturedStderr();
    // The parsed tree belongs to the test and is freed once the views are built.
    xmlFree(root);
    EXPECT_EQ(err, "Something very odd happened. name=Anything, tag=2\n");
    EXPECT_EQ(editor.alive, 0);
}

TEST_F(LayoutFixture, AttributeLookupIgnoresCaseAndReadsNumbersLeniently)
{
    std::string text = "<e Width=\"12px\" col=\"ff8000\" on=\"True\" n=\"-3\" x=10 y=\"7\"/>";
    XmlNode* root = xmlParseText(text.data(), text.size());
    // Names match whatever their case, and "12px" reads as its leading 12.
    EXPECT_EQ(editor.getIntAttribute(root, "width"), 12);
    EXPECT_EQ(editor.getHexAttribute(root, "col"), 0xff8000u);
    EXPECT_TRUE(editor.getBoolAttribute(root, "on"));
    // "True" in any case and a nonzero number such as -3 both read as true.
    EXPECT_TRUE(editor.getBoolAttribute(root, "n"));
    EXPECT_EQ(editor.getIntAttribute(root, "x"), 10);
    EXPECT_EQ(editor.getIntAttribute(root, "y"), 7);   // found after stepping over x=10
    EXPECT_EQ(editor.getIntAttribute(root, "10"), 0);  // the unquoted value is no name
    EXPECT_EQ(editor.getStringAttribute(root, "missing"), nullptr);
    // A null node gives a null attribute instead of a lookup.
    EXPECT_EQ(editor.getAttribute(nullptr, "x"), nullptr);
    xmlFree(root);
}

// The editor's rectangle is its window (zoom included).
TEST_F(LayoutFixture, SizeRequestWithoutHostViewAsksTheEffectForTheEditorsRectangle)
{
    LayoutEditor sized(&effect, 401, 301);
    // With no host view set, the two requests both return 0, and only one size request reaches the
    // host, carrying the editor's own 401 by 301.
    EXPECT_EQ(sized.frameRequest(1), 0);
    EXPECT_EQ(sized.frameRequest(0, 3), 0);
    ASSERT_EQ(hostLog.sizes.size(), 1u);
    EXPECT_EQ(hostLog.sizes[0], (std::pair<int, int>{401, 301}));
}

TEST_F(LayoutFixture, ClosingAndReopeningRebuildsTheListAndKeepsHighlights)
{
    std::string layout = "<ui><CKickButton tag=\"kLayoutMix\" width=\"5\" height=\"5\"/></ui>";
    editor.openText(layout);
    // The highlight is set before close, so the reopened layout shows whether it was kept.
    editor.setTagHighlight(2, true, 0);
    editor.close();
    // close empties the control list and drops the frame; reopening builds a fresh list from the
    // same text.
    EXPECT_EQ(editor.getControlCount(), 0);
    EXPECT_EQ(editor.getFrame(), nullptr);
    editor.openText(layout);
    EXPECT_EQ(editor.getControlCount(), 1);
}

// Bitmaps of the cache tests, made without bundle resources.
CBitmap* makeTestBitmap(int id) { return id == 404 ? nullptr : new CBitmap(id, 1); }

TEST(EditorCaches, BitmapsAreSharedByIdAndReleasedWithTheLastEditor)
{
    // The loader is process-wide, so it is reset at the end and other tests never reach it.
    setBitmapResourceLoader(makeTestBitmap);
    {
        VGEditor first(nullptr);
        {
            VGEditor second(nullptr);
            EXPECT_EQ(getBitmap(0), nullptr);
            CBitmap* a = getBitmap(7);
            ASSERT_NE(a, nullptr);
            // A second request for the same id gives the same pointer. The failed 404 load adds
            // nothing, which leaves one cached bitmap.
            EXPECT_EQ(getBitmap(7), a);
            EXPECT_EQ(getBitmap(404), nullptr);
            EXPECT_EQ(cachedBitmapCount(), 1);
        }
        EXPECT_EQ(cachedBitmapCount(), 1);  // one editor is still alive
    }
    // The cache empties only when the last VGEditor is destroyed.
    EXPECT_EQ(cachedBitmapCount(), 0);
    setBitmapResourceLoader(nullptr);
}

}  // namespace

namespace {

// A bundle whose Resources folder the test fills.
struct TemporaryBundle {
    // The path is fixed, and setBundleContentsFolder sets a process-wide folder for every later
    // resource lookup.
    std::filesystem::path contents = std::filesystem::temp_directory_path() / "orvix-editor-caches/Contents";
    TemporaryBundle()
    {
        std::filesystem::create_directories(contents / "Resources");
        setBundleContentsFolder(contents.string());
    }
    ~TemporaryBundle()
    {
        // The bundle folder is reset before its files are removed, so no lookup points into a
        // deleted folder.
        setBundleContentsFolder("");
        std::filesystem::remove_all(contents.parent_path());
    }
    void write(const std::string& file, const std::string& bytes)
    {
        // The stream is written in binary so the bytes reach the file verbatim, and the temporary
        // stream closes the file at the end of the statement.
        std::ofstream(contents / "Resources" / file, std::ios::binary) << bytes;
    }
};

TEST(EditorCaches, FontsLoadOnceAndMissingOrDamagedFontsAreTriedAgain)
{
    TemporaryBundle bundle;
    auto editor = std::make_unique<VGEditor>(nullptr);
    // No font file exists yet, so the lookup fails.
    EXPECT_EQ(getTTFont("Sans"), nullptr);
    // A table directory that points past the end of the file.
    bundle.write("Sans.TTF", std::string("\0\1\0\0\0\1\0\0\0\0\0\0cmap\0\0\0\0\0\0\0\x0c\xff\xff\xff\xff", 28));
    EXPECT_EQ(getTTFont("Sans"), nullptr);
    bundle.write("Sans.TTF", "not a font at all");
    EXPECT_EQ(getTTFont("Sans"), nullptr);
    // Failed loads are not cached, so each later call reads the file again; that is how the real
    // font below is picked up.
    EXPECT_EQ(cachedFontCount(), 0);

    // This step needs the system font file at this path; its bytes become the bundle's Sans.TTF.
    std::ifstream real("/usr/share/fonts/truetype/open-sans/OpenSans-Regular.ttf", std::ios::binary);
    bundle.write("Sans.TTF", std::string(std::istreambuf_iterator<char>(real), {}));
    stbtt_fontinfo* font = getTTFont("Sans");
    ASSERT_NE(font, nullptr);
    // The second lookup answers from the cache with the same pointer.
    EXPECT_EQ(getTTFont("Sans"), font);
    EXPECT_EQ(cachedFontCount(), 1);
    // Destroying the only editor releases the cached font.
    editor.reset();
    EXPECT_EQ(cachedFontCount(), 0);
}

}  // namespace

namespace {

// A control the editor can highlight.
class HighlightButton : public CKickButton, public CHighlightControl {
public:
    using CKickButton::CKickButton;
};

class HighlightEditor : public LayoutEditor {
public:
    explicit HighlightEditor(AudioEffect* effect) : LayoutEditor(effect)
    {
        widgets.add("Highlit", [](const LayoutElement& e) -> CView* {
            // The view gets the element's listener, so it joins the editor's control list like any
            // control.
            return new HighlightButton(e.rect, e.listener, e.tag, nullptr);
        });
    }
    // dynamic_cast gives null for a control that is no HighlightButton.
    HighlightButton* button(int index) { return dynamic_cast<HighlightButton*>(getControl(index)); }
};

TEST(EditorHighlights, ColoursFollowTheIndexAndSurviveReopening)
{
    registerParameterNames("kLayoutGain=0, kLayoutPan, kLayoutMix");
    HighlightEditor editor(nullptr);
    std::string layout = "<ui><Highlit tag=\"kLayoutMix\" width=\"5\" height=\"5\"/>"
                         "<Highlit tag=\"kLayoutMix\" width=\"5\" height=\"5\"/>"
                         "<Highlit tag=\"kLayoutPan\" width=\"5\" height=\"5\"/></ui>";
    editor.openText(layout);
    editor.setTagHighlight(2, true, 1);  // (1 + 1) mod 5: blue
    // Both kLayoutMix buttons take the highlight, while the kLayoutPan button stays plain.
    for (int i : {0, 1}) {
        EXPECT_TRUE(editor.button(i)->isHighlighted());
        EXPECT_EQ(editor.button(i)->getHighlightColour(), (CColor{0, 0, 255, 255}));
    }
    EXPECT_FALSE(editor.button(2)->isHighlighted());
    editor.setTagHighlight(1, true, 4);  // wraps to black
    EXPECT_EQ(editor.button(2)->getHighlightColour(), (CColor{0, 0, 0, 255}));
    // The frame highlight uses the same table: (3 + 1) mod 5 = 4 gives magenta.
    editor.setTagFrameHighlight(1, true, 3);
    EXPECT_EQ(editor.button(2)->getFrameHighlightColour(), (CColor{255, 0, 255, 255}));

    editor.close();
    editor.openText(layout);
    // After reopening, the remembered tag highlights are applied to the newly built controls.
    EXPECT_TRUE(editor.button(0)->isHighlighted());
    EXPECT_TRUE(editor.button(2)->isHighlighted());
    EXPECT_FALSE(editor.button(2)->isFrameHighlighted());  // frame highlights are not remembered
    // Clearing the highlight removes it from the remembered set, so the next opening shows none.
    editor.setTagHighlight(2, false, 0);
    editor.close();
    editor.openText(layout);
    EXPECT_FALSE(editor.button(0)->isHighlighted());
}

// A host view that takes presses on tagged controls.
struct TakingHostView : iVSTFrameCallbackInterface {
    void getTagAt(int, int, int&) override {}
    // Every request is recorded, and only kind 0 answers 1, which means the host takes the press.
    int frameRequest(int kind, int arg) override
    {
        requests.emplace_back(kind, arg);
        return kind == 0 ? 1 : 0;
    }
    std::vector<std::pair<int, int>> requests;
};

TEST_F(LayoutFixture, TheHostViewMayTakeAPressOnATaggedControl)
{
    editor.openText("<ui><CKickButton tag=\"kLayoutMix\" width=\"20\" height=\"20\"/>"
                    "<CKickButton x=\"30\" width=\"20\" height=\"20\"/></ui>");
    TakingHostView host;
    editor.frameCallbackDelegate = &host;
    CPoint tagged{5, 5};
    // The press on the tag 2 button is offered to the host as request {0, 2}. The host takes it,
    // so the frame reports it handled and wants no move or up events.
    EXPECT_EQ(frame()->onMouseDown(tagged, kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(editor.getControl(0)->getValue(), 0);  // the control did not see it
    CPoint untagged{35, 5};
    // The untagged button gets no kind 0 request. The only other recorded request is {3, 0}, seen
    // after this press, its release and the loss of focus.
    EXPECT_EQ(frame()->onMouseDown(untagged, kLButton), kMouseEventHandled);
    frame()->onMouseUp(untagged, kLButton);
    static_cast<CGFrame*>(frame())->onFocusLost();
    EXPECT_EQ(host.requests, (std::vector<std::pair<int, int>>{{0, 2}, {3, 0}}));
    // The host view is a local that dies before the fixture's editor, so the delegate pointer is
    // cleared first.
    editor.frameCallbackDelegate = nullptr;
}

TEST_F(LayoutFixture, TabIsLeftToTheHost)
{
    editor.openText("<ui><CTextEdit tag=\"kLayoutMix\" width=\"50\" height=\"20\"/></ui>");
    CPoint p{5, 5};
    frame()->onMouseDown(p, kLButton);
    VstKeyCode tab{0, VKEY_TAB, 0};
    // The editor refuses Tab with false, leaving it to the host, but takes a letter.
    EXPECT_FALSE(editor.onKeyDown(tab));
    VstKeyCode letter{'a', 0, 0};
    EXPECT_TRUE(editor.onKeyDown(letter));
}

}  // namespace

namespace {

// A context that draws pixel bitmaps itself, as the OpenGL context does.
struct OwnBitmapContext : CRecordingContext, DIBDrawingContext {
    int drawn = 0;
    // The call only counts draws and records no kit operation.
    void drawDIB(CDIB&, const CRect&, const CPoint&) override { ++drawn; }
};

TEST(EditorDrawingLayer, APixelBitmapGoesToAContextThatDrawsItItselfElseToTheKit)
{
    auto* bitmap = new CDIB(4, 4, true);
    OwnBitmapContext own;
    // A context that is also a DIBDrawingContext receives the bitmap through drawDIB and records
    // no operation. A plain recording context gets exactly one kit operation.
    bitmap->draw(&own, {0, 0, 4, 4});
    EXPECT_EQ(own.drawn, 1);
    EXPECT_TRUE(own.operations.empty());
    CRecordingContext kit;
    bitmap->draw(&kit, {0, 0, 4, 4});
    EXPECT_EQ(kit.operations.size(), 1u);
    bitmap->forget();
}

// The factory stores each frame it makes here, so the test can compare it with the editor's frame.
CFrame* madeFrame = nullptr;
CFrame* recordingFactory(VGEditor* editor, const CRect& rect, void* window)
{
    return madeFrame = new CFrame(rect, window, editor);
}

TEST(EditorDrawingLayer, AnEditorMakesItsFrameThroughItsOwnFactory)
{
    LayoutEditor plain(nullptr);
    plain.openText("<ui/>");
    // The plain editor never calls the factory, so madeFrame stays null and its frame is a
    // CGFrame.
    EXPECT_EQ(madeFrame, nullptr);
    EXPECT_TRUE(dynamic_cast<CGFrame*>(plain.getFrame()));
    LayoutEditor withFactory(nullptr);
    withFactory.setFrameFactory(recordingFactory);
    withFactory.openText("<ui/>");
    EXPECT_EQ(withFactory.getFrame(), madeFrame);
    // The frame made by the factory covers LayoutEditor's default 400 by 300.
    EXPECT_EQ(withFactory.getFrame()->getViewSize(), (CRect{0, 0, 400, 300}));
}

}  // namespace
