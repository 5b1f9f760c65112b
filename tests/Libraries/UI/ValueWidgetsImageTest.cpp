// Faders, meters, toggles, a tab and a value row drawn through EGL on Mesa's
// software renderer at zoom 1 and 2, each widget's region compared with a
// small PNG image of its own (golden/value-<widget>-z<zoom>.png).

#include "Libraries/GLDraw/EditorDrawing.h"
#include "Libraries/GLDraw/OpenGLFrame.h"
#include "Libraries/UI/Bitmaps/CDIB.h"
#include "Libraries/UI/Widgets/Faders/LineFader.h"
#include "Libraries/UI/Widgets/Meters/CTTVU.h"
#include "Libraries/UI/Widgets/Toggles/AccidentalSelector.h"
#include "Libraries/UI/Widgets/Toggles/MuteButton.h"
#include "Libraries/UI/Widgets/Toggles/nResizeBoxXY.h"
#include "Libraries/UI/Widgets/Toggles/selectorTab.h"
#include "Libraries/UI/Widgets/Values/nVaneControlText.h"
#include "WidgetFixtures.h"
#include "tests/Platform/gl/GLTestSupport.h"
#include "tests/Platform/gl/GoldenImages.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Logical size of the frame. Every widget's rect lies inside it, and the picture read back is this
// size times the zoom, for example 600 by 260 at zoom 2.
constexpr int kWidth = 300, kHeight = 130;

// A widget under test. Its name labels the failure trace and forms part of the golden file name.
// Its rect is in unzoomed frame coordinates. The make function builds the view for that rect and
// may write into the shared editor.
struct Specimen {
    const char* name;
    CRect rect;
    std::function<CView*(const CRect&, FakeEditor&)> make;
};

// The ten rects do not overlap, and all fit inside the 300 by 130 frame, so each region cut from
// the picture holds only its own widget. No view is created until make is called in checkZoom.
std::vector<Specimen> specimens()
{
    return {
        {"line-fader", CRect(4, 4, 124, 16),
         [](const CRect& r, FakeEditor&) {
             auto* fader = new SLineFader(r, nullptr, 1, nullptr, 0xff090b0d, false, false, 0x50a1dd, false);
             fader->setValue(0.4f);
             return fader;
         }},
        {"bipolar-fader", CRect(4, 22, 124, 34),
         [](const CRect& r, FakeEditor&) {
             // Takes the same arguments as the line fader except for the seventh, which is true.
             // Neutral is turned on before the value is set to 0.25.
             auto* fader = new SLineFader(r, nullptr, 1, nullptr, 0xff090b0d, false, true, 0x50a1dd, false);
             fader->setNeutral(true);
             fader->setValue(0.25f);
             return fader;
         }},
        {"vertical-fader", CRect(130, 4, 142, 84),
         [](const CRect& r, FakeEditor&) {
             auto* fader = new SLineFader(r, nullptr, 1, nullptr, 0xff090b0d, true, false, 0x50a1dd, false);
             fader->setValue(0.6f);
             return fader;
         }},
        {"meter", CRect(150, 4, 210, 124),
         [](const CRect& r, FakeEditor&) {
             // Gets the same levels as the truetype meter below, so the two goldens differ only in
             // how each meter class draws them.
             auto* meter = new CVU(r, nullptr, 1, new CDIB(101), 0, true);
             meter->setLevels(2, 0.5f, 1.2f, 0.7f, 0.9f, 0.8f, 1.5f);
             return meter;
         }},
        {"truetype-meter", CRect(214, 4, 274, 124),
         [](const CRect& r, FakeEditor&) {
             auto* meter = new CTTVU(r, nullptr, 1, testFont(), 0, true);
             meter->setLevels(2, 0.5f, 1.2f, 0.7f, 0.9f, 0.8f, 1.5f);
             return meter;
         }},
        {"tab", CRect(66, 64, 126, 88),
         [](const CRect& r, FakeEditor&) {
             auto* tab = new selectorTab(r, nullptr, 1, 0, "Tab", testFont());
             tab->setValue(1);
             return tab;
         }},
        {"accidentals", CRect(4, 40, 124, 60),
         [](const CRect& r, FakeEditor&) {
             auto* selector = new AccidentalSelector(r, nullptr, 1, testFont());
             selector->setValue(5);
             return selector;
         }},
        {"mute", CRect(4, 64, 64, 80),
         [](const CRect& r, FakeEditor&) { return new MuteButton(r, nullptr, 1, "OUT", testFont(), nullptr, 1, 10); }},
        {"resize", CRect(276, 106, 294, 124),
         [](const CRect& r, FakeEditor&) { return new nResizeBoxXY(r, nullptr, 508, 509); }},
        {"value-row", CRect(4, 100, 144, 120),
         [](const CRect& r, FakeEditor& editor) {
             // Key 3 is the same tag that is given to the row's constructor below, so the row's
             // value text is this string.
             editor.texts[3] = "12.5 ms";
             ValueRowSpec spec;
             spec.kind = 1;
             spec.label = "Fade";
             spec.colonX = 60;
             auto* row = new nVaneControlText(r, nullptr, 3, nullptr, &editor, testFont(), spec);
             // The value is set through the row's inner control, seen as a CControl, not through
             // the row itself.
             static_cast<CControl*>(row->getValueControl())->setValue(0.5f);
             return row;
         }},
    };
}

// The RGBA pixels of rect at the zoom out of the whole picture.
std::vector<uint8_t> region(const std::vector<uint8_t>& rgba, int width, const CRect& rect, float zoom)
{
    // Example: the meter rect (150,4,210,124) at zoom 2 gives left 300, top 8, w 120 and h 240.
    // Each row y then copies bytes (y*600+300)*4 up to (y*600+420)*4, which is 480 bytes. Rows are
    // taken top to bottom, and width must be the picture's pixel width.
    const int left = int(rect.left * zoom), top = int(rect.top * zoom);
    const int w = int(rect.width() * zoom), h = int(rect.height() * zoom);
    std::vector<uint8_t> part;
    part.reserve(size_t(w * h * 4));
    for (int y = top; y < top + h; ++y)
        part.insert(part.end(), rgba.begin() + (size_t(y) * size_t(width) + size_t(left)) * 4,
                    rgba.begin() + (size_t(y) * size_t(width) + size_t(left + w)) * 4);
    return part;
}

// Draws every specimen into one frame at the given zoom, then compares each widget's region with
// its own golden image.
void checkZoom(float zoom)
{
    // Bitmaps reach the OpenGL context through the editors' drawing hook.
    ManualFrameClock clock;
    FakeEditor editor;
    auto* frame = new OGLFrame(CRect(0, 0, kWidth, kHeight), nullptr, nullptr, nullptr, testFont());
    // Stops this test at once if the frame has no renderer, because nothing could be drawn or read
    // back.
    ASSERT_TRUE(frame->getRender());
    frame->setZoom(zoom);
    frame->setSize(kWidth, kHeight);
    const std::vector<Specimen> all = specimens();
    for (const Specimen& s : all) {
        CView* view = s.make(s.rect, editor);
        // Each view is marked dirty before it is added, so the single draw below covers all of
        // them.
        view->setDirty(true);
        frame->addView(view);
    }
    int w = 0, h = 0;
    // Fills w and h with the size of the picture that was read back.
    const std::vector<uint8_t> drawn = drawAndRead(clock, frame, w, h);
    ASSERT_FALSE(drawn.empty());
    // Only the width is checked, because region uses w as its row stride.
    ASSERT_EQ(w, int(kWidth * zoom));
    for (const Specimen& s : all) {
        SCOPED_TRACE(s.name);
        const CRect& r = s.rect;
        // Builds names such as value-meter-z2.png, so the zoom must be a whole number. The last
        // argument names one area that covers the whole region.
        expectMatchesGolden(std::string(ORVIX_GOLDEN_DIR) + "/value-" + s.name + "-z" + std::to_string(int(zoom)) +
                                ".png",
                            region(drawn, w, r, zoom), int(r.width() * zoom), int(r.height() * zoom),
                            {{s.name, 0, 0, int(r.width() * zoom), int(r.height() * zoom)}});
    }
}

TEST(ValueWidgetsImage, EachWidgetAtZoomOne) { checkZoom(1); }

TEST(ValueWidgetsImage, EachWidgetAtZoomTwo) { checkZoom(2); }

}  // namespace
