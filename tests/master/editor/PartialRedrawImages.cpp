// The master's editor drawn offscreen through EGL on Mesa's software
// renderer: what an area redrawn alone shows must be, pixel for pixel, what a
// whole redraw of the same state shows, and the tuning table's rows, scrolled
// by a few pixels, stay below its headings. The pictures of a mismatch stay
// in the test's build folder (partial-*.png beside whole-*.png). The box
// frames show in their own colours on screen.
#include "Libraries/GLDraw/OpenGLFrame.h"
#include "Libraries/UI/Widgets/Pages/LayoutControls.h"
#include "Platform/gl/GLTestSupport.h"
#include "master/editor/Graphs/BoxHighlight.h"
#include "master/engine/RareriEditorTags.h"
#include "master/editor/TuningTable/StepRecords.h"
#include "master/editor/TuningTable/TuningTable.h"
#include "tests/master/editor/FindView.h"
#include "tests/master/editor/Macros/MacroTestSupport.h"
#include "support/SkipOutsideCI.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

using namespace rareri;
using namespace rareri::test;

namespace {

const auto* const home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

// The whole window: what an area drawn alone leaves outside itself is the
// whole frame drawn before it.
const CRect kWindow(0, 0, 4096, 4096);

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

class PartialRedraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        plug = std::make_unique<Plug>(nullptr, &makeMasterEditor);
        editor = static_cast<PlugEd*>(plug->getEditor());
        editor->open(nullptr);  // offscreen: no window
        frame = dynamic_cast<OGLFrame*>(editor->getFrame());
        if (!frame || !frame->getRender()) {
            editor->close();
            editor = nullptr;
            SKIP_OUTSIDE_CI("no offscreen OpenGL here");
        }
        settle();
    }
    void TearDown() override
    {
        if (editor) editor->close();
    }

    // The editor's idle and ticks (a tick takes up the engine's changes)
    // until no frame is wanted.
    void settle()
    {
        for (int i = 0; i < 10; ++i) {
            editor->idle();
            editor->doIdleStuff();
            ASSERT_TRUE(clock.fire());
            if (!frame->wantsFrame()) return;
        }
    }
    Picture shown()
    {
        frame->lockContext();
        GLSurface* surface = frame->getRender()->getSurface();
        Picture p{surface->pixelWidth(), surface->pixelHeight(), surface->readPixels()};
        frame->unlockContext();
        return p;
    }
    Picture wholeRedraw()
    {
        frame->invalid();
        EXPECT_TRUE(clock.fire());
        return shown();
    }
    // The pixels of a region (frame units) in the picture drawn in parts and in the whole
    // picture of the same state; both kept when they differ.
    void expectSameRegion(const Picture& partial, const Picture& whole, const CRect& frameRegion,
                          const std::string& name)
    {
        ASSERT_EQ(partial.rgba.size(), whole.rgba.size());
        const double zoom = frame->getZoom();
        const CRect region(std::floor(frameRegion.left * zoom), std::floor(frameRegion.top * zoom),
                           std::ceil(frameRegion.right * zoom), std::ceil(frameRegion.bottom * zoom));
        int differing = 0, firstX = -1, firstY = -1;
        for (int y = int(region.top); y < int(region.bottom) && y < whole.height; ++y)
            for (int x = int(region.left); x < int(region.right) && x < whole.width; ++x) {
                const size_t i = (size_t(y) * size_t(whole.width) + size_t(x)) * 4;
                if (std::equal(&partial.rgba[i], &partial.rgba[i] + 4, &whole.rgba[i])) continue;
                if (differing++ == 0) firstX = x, firstY = y;
            }
        EXPECT_EQ(differing, 0) << name << ": first at " << firstX << "," << firstY;
        if (differing == 0) return;
        for (const auto& [kind, p] : {std::pair{"partial-", &partial}, std::pair{"whole-", &whole}}) {
            const auto path = std::filesystem::path(ORVIX_SCREENSHOT_DIR) / (kind + name + ".png");
            stbi_write_png(path.c_str(), p->width, p->height, 4, p->rgba.data(), p->width * 4);
        }
    }
    void zoomTo(float zoom)
    {
        frame->setZoom(zoom);
        frame->setSize(frame->getWidth(), frame->getHeight());
        settle();
    }
    // A record as a row menu posts it, with the menu's area (over the
    // table, its edges across cells) drawn again as the menu closes: drawn
    // in part, as a whole redraw draws it. At a zoom between whole numbers
    // the texts fall between pixels.
    void expectChangeDrawnInPartMatchesWhole(EDLEntryPtr record, const std::string& name)
    {
        zoomTo(1.5f);
        const uint64_t before = partialFrames();
        post(*plug, adjusterNotice());
        post(*plug, std::move(record));
        frame->invalidRect(CRect(100, 344, 336, 530));
        settle();
        ASSERT_GT(partialFrames(), before) << name;
        const Picture partial = shown();
        expectSameRegion(partial, wholeRedraw(), kWindow, name);
    }
    // Frames drawn in part so far.
    uint64_t partialFrames() const { return frame->getRender()->partialRenderCount(); }

    ManualFrameClock clock;
    ManualIdleTimer idleTimer;
    BundleResources bundle;
    ScopedOrvixTable noLibrary{OrvixFunctions{}};
    std::unique_ptr<Plug> plug;
    PlugEd* editor = nullptr;
    OGLFrame* frame = nullptr;
};

}  // namespace

// Areas whose edges cut through texts, cells and frames (as the areas of
// other views' changes do): each redrawn alone shows what a whole redraw
// shows.
TEST_F(PartialRedraw, AnAreaRedrawnAloneShowsWhatAWholeRedrawShows)
{
    struct Case {
        const char* name;
        CRect area;
    };
    const Case cases[] = {
        {"presets-lower-left", CRect(290, 18, 352, 30)},
        {"presets-left-edge", CRect(296, 4, 303, 30)},
        {"ratio-and-cents-texts-cut", CRect(200, 315, 380, 327)},
        {"frequency-text-cut-sideways", CRect(505, 330, 520, 345)},
        {"headings-and-first-row", CRect(20, 296, 700, 318)},
        {"ref-note-row", CRect(60, 196, 230, 206)},
        {"keyboard-title", CRect(540, 478, 760, 492)},
    };
    // At a zoom between whole numbers texts and edges fall between pixels.
    for (const float zoom : {1.0f, 1.5f}) {
        zoomTo(zoom);
        for (const Case& c : cases) {
            const std::string name = std::string(c.name) + "-at-" + std::to_string(zoom);
            const uint64_t before = partialFrames();
            frame->invalidRect(c.area);
            ASSERT_TRUE(clock.fire());
            ASSERT_EQ(partialFrames(), before + 1) << name;
            const Picture partial = shown();
            expectSameRegion(partial, wholeRedraw(), kWindow, name);
        }
    }
}

// The cells a row action changes are drawn in part, with whole glyphs.
TEST_F(PartialRedraw, CellsChangedByInvertRatioMatchAWholeRedraw)
{
    ScaleHandle& scale = plug->scaleAt(0);
    std::unique_lock<Scale> lock(*scale);
    EDLEntryPtr invert(invertStepsGroup(*scale, 0, {3}));
    lock.unlock();
    expectChangeDrawnInPartMatchesWhole(std::move(invert), "invert-ratio");
}

TEST_F(PartialRedraw, CellsChangedByABestApproximationMatchAWholeRedraw)
{
    expectChangeDrawnInPartMatchesWhole(std::make_unique<RatioEDLEntry>(0, 6, 5, true, 2), "approximation-6-5");
}

// Scrolled by a few pixels, the tuning table's top row is cut at the
// headings' lower edge: the heading band shows what it showed before.
TEST_F(PartialRedraw, RowsScrolledAFewPixelsStayBelowTheHeadings)
{
    auto* table = findView<TuningTable>(frame);
    ASSERT_TRUE(table);
    const CRect box = table->getViewSize();
    const CPoint corner = table->getParentView()->localToFrame(CPoint(box.left, box.top));
    const CRect headings(corner.x, corner.y - 22, corner.x + box.width(), corner.y);
    for (const float zoom : {1.0f, 1.5f}) {
        zoomTo(zoom);
        table->setScrollY(0);
        settle();
        const Picture unscrolled = shown();
        const CPoint over((corner.x + 100) * zoom, (corner.y + 40) * zoom);
        // A fraction of a notch at a time, as a touchpad scrolls.
        for (const float notches : {0.05f, 0.1f, 0.2f}) {
            const std::string name = "scrolled-by-" + std::to_string(notches) + "-at-" + std::to_string(zoom);
            const uint64_t before = partialFrames();
            ASSERT_TRUE(frame->onWheel(over, kMouseWheelAxisY, -notches, 0));
            settle();
            ASSERT_GT(partialFrames(), before) << name;
            const Picture scrolled = shown();
            expectSameRegion(scrolled, unscrolled, headings, "headings-" + name);
            expectSameRegion(scrolled, wholeRedraw(), kWindow, name);
        }
    }
}

// The scale information's frame, red 22, green 46, blue 64 at rest and red
// 139, green 175, blue 198 lit: of the pixels across its top edge at the
// middle (two points wide, smoothed at its sides), one shows the colour.
TEST_F(PartialRedraw, TheBoxFrameShowsItsColoursAtRestAndLit)
{
    BoxHighlight* highlight = boxHighlight(frame, kGUIScaleInfoBox);
    ASSERT_NE(highlight, nullptr);
    settle();
    struct Rgb {
        int red, green, blue;
    };
    const auto nearest = [&](Rgb want) {
        const Picture p = wholeRedraw();
        const CPoint topLeft = highlight->localToFrame(CPoint(0, 0));
        const double zoom = frame->getZoom();
        const int x = int((topLeft.x + highlight->getWidth() / 2) * zoom);
        const auto distance = [&](Rgb c) {
            return std::abs(c.red - want.red) + std::abs(c.green - want.green) + std::abs(c.blue - want.blue);
        };
        Rgb best{-1000, -1000, -1000};
        for (int y = std::max(0, int(topLeft.y * zoom)); y <= int((topLeft.y + 2) * zoom) && y < p.height; ++y) {
            const size_t i = (size_t(y) * size_t(p.width) + size_t(x)) * 4;
            const Rgb c{p.rgba[i], p.rgba[i + 1], p.rgba[i + 2]};
            if (distance(c) < distance(best)) best = c;
        }
        return distance(best);
    };
    EXPECT_LE(nearest({22, 46, 64}), 6) << "at rest";
    CTagUpdate update(CRect(), editor, kGUIScaleInfoHighlight);
    update.setValue(1.0f);
    editor->valueChanged(&update);
    settle();
    EXPECT_LE(nearest({139, 175, 198}), 6) << "lit";
}
