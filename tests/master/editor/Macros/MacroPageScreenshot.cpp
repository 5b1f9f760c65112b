// The macro page of the master's editor drawn through EGL on Mesa's software
// renderer, with a macro of every type (Randomise bypassed, Reference bend
// at "+/-"), a Bend macro and then a Snap to ratio macro selected. The
// pictures are kept as macro-page.png and macro-page-snap.png in the test's
// build folder; the check is loose: the two boxes, the list's rows and the step list draw inside their
// rectangles.
#include "Libraries/GLDraw/OpenGLFrame.h"
#include "Platform/gl/GLTestSupport.h"
#include "tests/master/editor/Macros/MacroTestSupport.h"
#include "support/SkipOutsideCI.h"

#include <filesystem>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

using namespace rareri;
using namespace rareri::test;

namespace {

const auto* const home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

int drawnPixels(const std::vector<uint8_t>& pixels, int width, const CRect& r, Rgba background)
{
    int drawn = 0;
    for (int y = int(r.top); y < int(r.bottom); ++y)
        for (int x = int(r.left); x < int(r.right); ++x) {
            const Rgba p = pixelAt(pixels, width, x, y);
            if (std::abs(p.r - background.r) + std::abs(p.g - background.g) + std::abs(p.b - background.b) > 60)
                ++drawn;
        }
    return drawn;
}

}  // namespace

TEST(MacroPageScreenshot, TheMacroBoxesShowTheListAndTheSelectedMacrosSteps)
{
    ManualFrameClock clock;
    ManualIdleTimer idleTimer;
    BundleResources bundle;
    ScopedOrvixTable noLibrary{OrvixFunctions{}};
    Plug plug(nullptr, &makeMasterEditor);
    for (int type = 0; type < kNumMacroTypes; ++type) {
        auto insert = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, -1, type);
        insert->type = type;
        post(plug, std::move(insert));
    }
    post(plug, bendGroupRecord(-1, 0, 3, 0));
    post(plug, bendGroupRecord(-1, 0, 6, 1));
    auto midi = std::make_unique<MacroEDLEntry>(MacroEDLEntry::kMidi, -1, 0);
    midi->midiControl = 3;
    midi->value = 1;
    midi->value2 = -1;
    post(plug, std::move(midi));
    // Randomise bypassed (under the veil); Reference bend at "+/-" with its
    // fader drawn from the middle.
    auto bypass = std::make_unique<MacroEDLEntry>(MacroEDLEntry::kType, -1, kMacroTypeRandomise);
    bypass->value = -1;
    post(plug, std::move(bypass));
    auto plusMinus = std::make_unique<MacroEDLEntry>(MacroEDLEntry::kOp, -1, kMacroTypeRefFreqBend);
    plusMinus->value = 2;
    post(plug, std::move(plusMinus));
    plug.setParameterAutomated(8, 0.3f);
    plug.setParameterAutomated(8 + kMacroTypeRefFreqBend, 0.7f);
    waitForWorker(plug);

    auto* editor = static_cast<PlugEd*>(plug.getEditor());
    editor->open(nullptr);  // offscreen: no window
    auto* frame = dynamic_cast<OGLFrame*>(editor->getFrame());
    if (!frame || !frame->getRender()) {
        editor->close();
        SKIP_OUTSIDE_CI("no offscreen OpenGL here");
    }
    editor->uiPage = 1;
    editor->layout();
    // Each picture: the macro selected, then drawn and kept.
    const auto drawSelected = [&](int macro, const char* name) {
        CTagUpdate select(CRect(), nullptr, kGUIMacroList);
        select.setValue(float(macro));
        editor->valueChanged(&select);
        editor->idle();
        editor->doIdleStuff();
        EXPECT_TRUE(clock.fire());
        frame->lockContext();
        GLSurface* surface = frame->getRender()->getSurface();
        const int w = surface->pixelWidth(), h = surface->pixelHeight();
        std::vector<uint8_t> pixels = surface->readPixels();
        frame->unlockContext();
        const auto path = std::filesystem::path(ORVIX_SCREENSHOT_DIR) / name;
        EXPECT_NE(stbi_write_png(path.c_str(), w, h, 4, pixels.data(), w * 4), 0) << path;
        return std::make_pair(w, pixels);
    };
    const Rgba box{0x15, 0x18, 0x1c, 255};
    const auto [w, bend] = drawSelected(0, "macro-page.png");
    // The list's rows (below the headings) and the step list's two groups.
    EXPECT_GE(drawnPixels(bend, w, CRect(20, 100, 480, 250), box), 400);
    EXPECT_GE(drawnPixels(bend, w, CRect(508, 100, 970, 150), box), 60);
    // A Snap to ratio macro shows its settings page instead.
    const auto snap = drawSelected(kMacroTypeSnapToRatio, "macro-page-snap.png").second;
    EXPECT_GE(drawnPixels(snap, w, CRect(508, 78, 800, 160), box), 200);
    editor->close();
}
