#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "FillView.h"
#include "GLCallRecorder.h"
#include "Platform/gl/GLTestSupport.h"
#include "Libraries/UI/Editor/iVSTFrameCallbackInterface.h"
#include "Libraries/UI/Bitmaps/CDIB.h"
#include "Libraries/GLDraw/CGLContext.h"
#include "Platform/gl/GL.h"
#include "Libraries/GLDraw/OpenGLFrame.h"
#include "Libraries/GLDraw/TextEditOverlay.h"
#include "Libraries/TrueType/TrueTypeText.h"
#include "Platform/kit/CTextEdit.h"
#include "Platform/kit/HeadlessFrameBackend.h"

namespace {

class ClickView : public CView {
public:
    using CView::CView;
    CMouseEventResult onMouseDown(CPoint& where, int32_t) override
    {
        pressed = where;
        return kMouseEventHandled;
    }
    CPoint pressed{-1, -1};
};

class BitmapView : public CView {
public:
    BitmapView(const CRect& r, CDIB* b) : CView(r), bitmap(b) {}
    void draw(CDrawContext* context) override
    {
        if (auto* gl = dynamic_cast<CGLContext*>(context)) gl->drawBitmap(bitmap, size);
        setDirty(false);
    }
    CDIB* bitmap;
};

// A view that draws with a given function: the tests' panels and boxes.
class DrawnView : public CView {
public:
    DrawnView(const CRect& r, std::function<void(CDrawContext*, const CRect&)> paint)
        : CView(r), paint(std::move(paint))
    {}
    void draw(CDrawContext* context) override
    {
        paint(context, size);
        setDirty(false);
    }
    std::function<void(CDrawContext*, const CRect&)> paint;
};

struct FrameFixture : ::testing::Test {
    void SetUp() override { frame = new OGLFrame(CRect(0, 0, 64, 48), nullptr, nullptr, nullptr, testFont()); }
    void TearDown() override
    {
        if (frame) frame->forget();
    }
    std::vector<uint8_t> pixels()
    {
        frame->lockContext();
        auto result = frame->getRender()->getSurface()->readPixels();
        frame->unlockContext();
        return result;
    }
    int width() { return frame->getRender()->getSurface()->pixelWidth(); }

    ManualFrameClock clock;
    OGLFrame* frame = nullptr;
};

const Rgba kRed{255, 0, 0, 255}, kBlack{0, 0, 0, 255};

}  // namespace

// The frame draws through EGL with a y-down projection, one unit a point;
// at zoom 2 the same view covers twice the pixels.
TEST_F(FrameFixture, ViewFillsItsRectangleAndZoomDoublesIt)
{
    ASSERT_TRUE(frame->getRender());
    frame->addView(new FillView(CRect(10, 10, 20, 20), CColor{255, 0, 0, 255}));
    ASSERT_TRUE(clock.fire());
    auto p = pixels();
    EXPECT_EQ(pixelAt(p, width(), 10, 10), kRed);
    EXPECT_EQ(pixelAt(p, width(), 19, 19), kRed);
    EXPECT_EQ(pixelAt(p, width(), 9, 15), kBlack);
    EXPECT_EQ(pixelAt(p, width(), 20, 15), kBlack);
    EXPECT_EQ(pixelAt(p, width(), 15, 20), kBlack);

    frame->setZoom(2);
    frame->setSize(64, 48);
    EXPECT_EQ(frame->getRender()->getSurface()->pixelWidth(), 128);
    EXPECT_EQ(frame->getRender()->getSurface()->pixelHeight(), 96);
    ASSERT_TRUE(clock.fire());
    p = pixels();
    EXPECT_EQ(pixelAt(p, width(), 20, 20), kRed);
    EXPECT_EQ(pixelAt(p, width(), 39, 39), kRed);
    EXPECT_EQ(pixelAt(p, width(), 19, 30), kBlack);
    EXPECT_EQ(pixelAt(p, width(), 40, 30), kBlack);
}

TEST_F(FrameFixture, WindowPositionsAreDividedByTheZoom)
{
    auto* view = new ClickView(CRect(90, 40, 110, 60));
    frame->addView(view);
    frame->setZoom(2);
    CPoint where{200, 100};
    frame->onMouseDown(where, kLButton);
    EXPECT_EQ(view->pressed, (CPoint{100, 50}));
}

// With nothing dirty a tick makes no OpenGL call and uploads nothing.
TEST_F(FrameFixture, UnchangedFrameDrawsNothing)
{
    auto* bitmap = new CDIB(8, 8, true);
    frame->addView(new FillView(CRect(0, 0, 30, 30), CColor{0, 0, 255, 255}));
    frame->addView(new BitmapView(CRect(30, 0, 38, 8), bitmap));
    glRecorder().clear();
    ASSERT_TRUE(clock.fire());
    EXPECT_EQ(frame->getRender()->getContext()->textures().counts().uploads, 1u);
    EXPECT_GT(glRecorder().count("glDrawArrays"), 0);

    glRecorder().clear();
    ASSERT_TRUE(clock.fire());
    EXPECT_TRUE(glRecorder().calls.empty());

    // A view that changes draws its own area again, without uploads: one
    // clear of that area, no clear of the whole surface.
    frame->getChildren().back()->invalid();
    glRecorder().clear();
    ASSERT_TRUE(clock.fire());
    EXPECT_EQ(glRecorder().count("glClear"), 1);
    EXPECT_EQ(glRecorder().count("glTexImage2D"), 0);
    EXPECT_EQ(frame->getRender()->partialRenderCount(), 1u);
    frame->removeAll(true);
    delete bitmap;
}

namespace {

// A fill that counts its drawing.
class CountingFill : public FillView {
public:
    using FillView::FillView;
    void draw(CDrawContext* context) override
    {
        ++draws;
        FillView::draw(context);
    }
    int draws = 0;
};

}  // namespace

// A tick redraws only what changed; the pixels elsewhere stay as drawn, an
// area a view leaves shows what is under it, and an exposure draws all.
TEST_F(FrameFixture, OnlyChangedAreasAreDrawnAgain)
{
    auto* left = new CountingFill(CRect(4, 4, 20, 20), CColor{255, 0, 0, 255});
    auto* right = new CountingFill(CRect(40, 4, 56, 20), CColor{0, 0, 255, 255});
    auto* below = new CountingFill(CRect(4, 30, 20, 44), CColor{0, 255, 0, 255});
    frame->addView(left);
    frame->addView(right);
    frame->addView(below);
    ASSERT_TRUE(clock.fire());
    ASSERT_EQ(left->draws, 1);

    right->colour = CColor{255, 255, 255, 255};
    right->invalid();
    ASSERT_TRUE(clock.fire());
    EXPECT_EQ(right->draws, 2);
    EXPECT_EQ(left->draws, 1);
    EXPECT_EQ(below->draws, 1);
    auto p = pixels();
    EXPECT_EQ(pixelAt(p, width(), 10, 10), kRed);
    EXPECT_EQ(pixelAt(p, width(), 48, 10), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(pixelAt(p, width(), 10, 36), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(pixelAt(p, width(), 30, 10), kBlack);

    below->remember();
    frame->removeView(below, true);
    ASSERT_TRUE(clock.fire());
    EXPECT_EQ(left->draws, 1);
    EXPECT_EQ(pixelAt(pixels(), width(), 10, 36), kBlack);
    below->forget();
    EXPECT_EQ(frame->getRender()->partialRenderCount(), 2u);

    frame->invalid();  // what an exposure or a map does
    ASSERT_TRUE(clock.fire());
    EXPECT_EQ(left->draws, 2);
    EXPECT_EQ(right->draws, 3);
    EXPECT_EQ(frame->getRender()->partialRenderCount(), 2u);
    EXPECT_EQ(pixelAt(pixels(), width(), 10, 10), kRed);
}

namespace {

// A framed panel over the views under it, as an open menu draws: a fill and
// a one-point border (filled and stroked in one call, then stroked alone).
void drawPanel(CDrawContext* context, const CRect& size)
{
    context->setFillColor(CColor{40, 40, 60, 255});
    context->setFrameColor(CColor{200, 200, 200, 255});
    context->drawRect(CRect(size).inset(2, 2), kDrawFilledAndStroked);
    context->drawRect(CRect(size).inset(6, 6));
}

}  // namespace

// An area redrawn alone under a panel shows what a whole redraw shows: the
// panel's border stays on the panel's edge, not on the area's.
TEST_F(FrameFixture, PartialRedrawUnderAPanelMatchesAWholeRedraw)
{
    auto* under = new FillView(CRect(20, 16, 36, 28), CColor{255, 0, 0, 255});
    frame->addView(under);
    frame->addView(new DrawnView(CRect(8, 4, 56, 44), drawPanel));
    ASSERT_TRUE(clock.fire());
    under->invalid();
    ASSERT_TRUE(clock.fire());
    ASSERT_EQ(frame->getRender()->partialRenderCount(), 1u);
    const auto partial = pixels();
    frame->invalid();
    ASSERT_TRUE(clock.fire());
    const auto whole = pixels();
    ASSERT_EQ(partial.size(), whole.size());
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < width(); ++x)
            ASSERT_EQ(pixelAt(partial, width(), x, y), pixelAt(whole, width(), x, y)) << "at " << x << "," << y;
}

// While a field is typed into, its overlay may reach past the field: frames
// are drawn whole until the typing ends.
TEST_F(FrameFixture, FramesAreDrawnWholeWhileAFieldIsTypedInto)
{
    auto* fill = new CountingFill(CRect(40, 4, 56, 20), CColor{0, 0, 255, 255});
    auto* field = new CTextEdit(CRect(4, 4, 30, 20), nullptr, 1, "440");
    frame->addView(fill);
    frame->addView(field);
    ASSERT_TRUE(clock.fire());
    frame->setFocusView(field);
    ASSERT_TRUE(clock.fire());
    fill->invalid();
    ASSERT_TRUE(clock.fire());
    EXPECT_EQ(frame->getRender()->partialRenderCount(), 0u);

    frame->setFocusView(nullptr);  // confirms the text
    ASSERT_TRUE(clock.fire());
    fill->invalid();
    ASSERT_TRUE(clock.fire());
    EXPECT_EQ(frame->getRender()->partialRenderCount(), 1u);
}

// A press on the field being typed into places the caret where the overlay
// draws the text (also on the part the overlay grew past the field), never
// inside a character, and goes no further; a press beside it confirms.
TEST_F(FrameFixture, APressOnTheOpenFieldPlacesTheCaretByTheDrawnText)
{
    auto* under = new ClickView(CRect(0, 0, 64, 48));
    auto* field = new CTextEdit(CRect(4, 4, 20, 20), nullptr, 1, "");
    frame->addView(under);
    frame->addView(field);
    frame->setFocusView(field);
    const std::string typed = "a\u2605bcd";  // the star takes bytes 1 to 3
    for (int32_t c : {int32_t('a'), int32_t(0x2605), int32_t('b'), int32_t('c'), int32_t('d')}) {
        VstKeyCode key{c, 0, 0};
        ASSERT_EQ(frame->onKeyDown(key), 1);
    }
    ASSERT_EQ(field->getEditText(), typed);
    const TextEditLayout layout = layOutTextEdit(*field, testFont());
    ASSERT_GT(layout.box.right, 20);  // grown to hold the text
    float aWidth = 0;
    measureTTString(testFont(), "a", &aWidth, nullptr, 15);
    auto press = [&](CCoord x, int32_t buttons) {
        CPoint p{x, 12};
        return frame->onMouseDown(p, buttons);
    };
    const struct {
        CCoord x;
        size_t caret;
    } presses[] = {{layout.shown.left + 1, 0}, {layout.left + aWidth, 1}, {layout.shown.right - 1, typed.size()}};
    for (const auto& p : presses) {
        EXPECT_EQ(press(p.x, kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents) << p.x;
        EXPECT_EQ(field->getCaret(), p.caret) << p.x;
        EXPECT_EQ(field->getSelectionStart(), field->getSelectionEnd()) << p.x;
    }
    for (CCoord x = layout.shown.left; x < layout.shown.right; ++x) {
        press(x, kLButton);
        EXPECT_TRUE(field->getCaret() < 2 || field->getCaret() > 3) << x;
    }
    press(layout.shown.left + 1, kLButton);
    press(layout.shown.right - 1, kLButton | kShift);  // Shift extends the selection
    EXPECT_EQ(field->getSelectionStart(), 0u);
    EXPECT_EQ(field->getSelectionEnd(), typed.size());
    EXPECT_EQ(under->pressed, (CPoint{-1, -1}));
    EXPECT_TRUE(field->isEditing());

    CPoint beside{10, 40};
    frame->onMouseDown(beside, kLButton);
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(field->getText(), typed);
    EXPECT_EQ(under->pressed, (CPoint{10, 40}));
}

// Refused pixel formats leave no OpenGL frame: the factory hands back a
// plain kit frame and the editor still opens.
TEST(OGLFrameFactory, RefusedSurfaceGivesAPlainFrame)
{
    GLSurfaces::installFactory([](const GLSurfaceRequest&) { return std::unique_ptr<GLSurface>(); });
    CFrame* frame = createOpenGLFrame(nullptr, nullptr, CRect(0, 0, 40, 30), nullptr, testFont());
    GLSurfaces::installFactory(nullptr);
    ASSERT_TRUE(frame);
    EXPECT_EQ(dynamic_cast<OGLFrame*>(frame), nullptr);
    EXPECT_EQ(frame->getViewSize(), CRect(0, 0, 40, 30));
    frame->forget();

    ManualFrameClock clock;
    frame = createOpenGLFrame(nullptr, nullptr, CRect(0, 0, 40, 30), nullptr, testFont());
    EXPECT_NE(dynamic_cast<OGLFrame*>(frame), nullptr);
    frame->forget();
}

// The editor's tick rides on the frame clock: once per tick, before drawing,
// and also on ticks that draw nothing.
TEST(OGLFrameClock, EveryTickRunsTheEditorsTickFirst)
{
    struct CountingEditor : iVSTFrameCallbackInterface {
        void getTagAt(int, int, int&) override {}
        int frameRequest(int, int) override { return 0; }
        void frameWillDraw() override { ++ticks; }
        int ticks = 0;
    } editor;
    ManualFrameClock clock;
    auto* frame = new OGLFrame(CRect(0, 0, 32, 32), nullptr, nullptr, &editor, testFont());
    ASSERT_TRUE(frame->getRender());
    ASSERT_TRUE(clock.fire());
    ASSERT_TRUE(clock.fire());  // nothing changed: nothing drawn
    EXPECT_EQ(editor.ticks, 2);
    frame->forget();
}

// Once the editor's idle serves the frame, its clock rests after a run of
// ticks with nothing to draw; a change or a press wakes it, and the change
// is drawn by the next tick.
TEST_F(FrameFixture, TheClockRestsWhileNothingChangesUntilAChangeOrAPress)
{
    auto* view = new FillView(CRect(10, 10, 20, 20), CColor{255, 0, 0, 255});
    frame->addView(view);
    struct Waker {
        const char* what;
        std::function<void()> act;
        bool atOnce;  // without waiting for the editor's idle
    };
    const Waker wakers[] = {
        {"a view changes", [&] { view->invalid(); }, false},
        {"a press", [&] {
             CPoint where{1, 1};
             frame->onMouseDown(where, kLButton);
             view->invalid();
         }, true},
    };
    for (int i = 0; i <= OGLFrame::kQuietTicksBeforeRest; ++i) ASSERT_TRUE(clock.fire());
    EXPECT_FALSE(frame->getRender()->displayLinkResting()) << "no idle serves the frame yet";
    frame->idleWhileClockRests();
    for (const auto& [what, wake, atOnce] : wakers) {
        for (int i = 0; i < OGLFrame::kQuietTicksBeforeRest; ++i) ASSERT_TRUE(clock.fire()) << what;
        EXPECT_TRUE(frame->getRender()->displayLinkResting()) << what;
        EXPECT_FALSE(clock.fire()) << what;
        wake();
        EXPECT_EQ(frame->getRender()->displayLinkResting(), !atOnce) << what;
        frame->idleWhileClockRests();
        const uint64_t drawn = frame->getRender()->renderCount();
        ASSERT_TRUE(clock.fire()) << what;
        EXPECT_EQ(frame->getRender()->renderCount(), drawn + 1) << what;
    }
}

namespace {

// A window back end whose host window the test hides (or minimises) and shows.
struct HideableWindow : HeadlessFrameBackend {
    using HeadlessFrameBackend::HeadlessFrameBackend;
    bool topLevelShown() const override { return shown || minimised; }
    bool topLevelViewable() const override { return shown; }
    static inline bool shown = true, minimised = false;
};

std::unique_ptr<CFrameBackend> makeHideableWindow(CFrame* frame, void*)
{
    return std::make_unique<HideableWindow>(frame);
}

}  // namespace

// A frame whose window the host hid (closing its plug-in window leaves the
// view attached) or the user minimised draws nothing and its clock rests,
// whatever changes meanwhile; once the window shows again (its map repaints
// the frame), the next tick draws.
TEST(OGLFrameClock, AHiddenWindowDrawsNothingAndItsClockRestsUntilItShowsAgain)
{
    for (const bool minimised : {false, true}) {
        SCOPED_TRACE(minimised ? "minimised" : "hidden");
        ManualFrameClock clock;
        HideableWindow::shown = true;
        HideableWindow::minimised = false;
        setFrameBackendFactory(makeHideableWindow);
        auto* frame = new OGLFrame(CRect(0, 0, 32, 32), nullptr, nullptr, nullptr, testFont());
        setFrameBackendFactory(nullptr);
        ASSERT_TRUE(frame->getRender());
        auto* view = new FillView(CRect(4, 4, 12, 12), CColor{255, 0, 0, 255});
        frame->addView(view);
        frame->idleWhileClockRests();  // the editor's idle serves the frame
        ASSERT_TRUE(clock.fire()) << "first frame";
        const uint64_t drawn = frame->getRender()->renderCount();
        ASSERT_EQ(drawn, 1u);

        HideableWindow::shown = false;
        HideableWindow::minimised = minimised;
        view->invalid();
        ASSERT_TRUE(clock.fire()) << "hidden";
        EXPECT_EQ(frame->getRender()->renderCount(), drawn) << "hidden";
        EXPECT_TRUE(frame->getRender()->displayLinkResting()) << "hidden";
        for (int step = 0; step < 3; ++step) {
            view->invalid();
            frame->idleWhileClockRests();
            EXPECT_TRUE(frame->getRender()->displayLinkResting()) << "resting step " << step;
            EXPECT_FALSE(clock.fire()) << "resting step " << step;
        }

        HideableWindow::shown = true;
        HideableWindow::minimised = false;
        frame->invalid();
        frame->idleWhileClockRests();
        EXPECT_FALSE(frame->getRender()->displayLinkResting()) << "shown again";
        ASSERT_TRUE(clock.fire()) << "shown again";
        EXPECT_EQ(frame->getRender()->renderCount(), drawn + 1) << "shown again";
        frame->forget();
    }
}

namespace {

// A box framed on its own edges, as the editors' boxes are.
void drawFramedBox(CDrawContext* context, const CRect& size)
{
    context->setFrameColor(CColor{255, 255, 255, 255});
    context->drawRect(size);
}

}  // namespace

// At a fractional zoom a box keeps all four sides of its frame, as at zoom
// 1, and an area redrawn alone matches the whole redraw pixel for pixel.
TEST_F(FrameFixture, FramesKeepEverySideAtFractionalZooms)
{
    const CRect box(13, 9, 47, 31);
    auto* neighbour = new FillView(CRect(47, 9, 60, 31), CColor{0, 0, 255, 255});
    frame->addView(new DrawnView(box, drawFramedBox));
    frame->addView(neighbour);
    const Rgba white{255, 255, 255, 255};
    for (float zoom : {1.0f, 1.09375f, 1.34f}) {
        SCOPED_TRACE(zoom);
        frame->setZoom(zoom);
        frame->setSize(64, 48);
        ASSERT_TRUE(clock.fire());
        ASSERT_TRUE(clock.fire());  // the first frame at a new size may be cut to the old one
        const auto whole = pixels();
        const int w = width();
        // A side is whole along one of the two pixel lines that meet at its
        // scaled edge, rounded to a pixel boundary.
        auto side = [&](bool horizontal, double edge, double from, double to) {
            const int at = int(std::lround(edge * zoom));
            for (int line = at - 1; line <= at; ++line) {
                bool complete = true;
                for (int along = int(std::ceil(from * zoom)) + 1; along < int(std::floor(to * zoom)) - 1; ++along)
                    complete =
                        complete && pixelAt(whole, w, horizontal ? along : line, horizontal ? line : along) == white;
                if (complete) return true;
            }
            return false;
        };
        EXPECT_TRUE(side(true, box.top, box.left, box.right)) << "top";
        EXPECT_TRUE(side(true, box.bottom, box.left, box.right)) << "bottom";
        EXPECT_TRUE(side(false, box.left, box.top, box.bottom)) << "left";
        EXPECT_TRUE(side(false, box.right, box.top, box.bottom)) << "right";

        neighbour->invalid();
        ASSERT_TRUE(clock.fire());
        const auto partial = pixels();
        ASSERT_EQ(partial.size(), whole.size());
        for (int y = 0; y < int(whole.size() / 4) / w; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(pixelAt(partial, w, x, y), pixelAt(whole, w, x, y)) << "at " << x << "," << y;
    }
}
