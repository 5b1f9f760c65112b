// The whole client editor drawn through EGL on Mesa's software renderer, at
// 1x and at 2x. The pictures are kept as client-editor.png and
// client-editor-2x.png in the test's build folder; the check is loose: the
// picture has the editor's size and every text the layout places shows.
#include "Libraries/UI/Widgets/Labels/StaticTextLabels.h"
#include "Libraries/UI/Widgets/Tooltips/Tooltips.h"
#include "Platform/gl/GLTestSupport.h"
#include "Libraries/GLDraw/OpenGLFrame.h"
#include "Platform/os/BundleResources.h"
#include "client/editor/PlugEd.h"
#include "client/engine/ClientHost.h"
#include "client/engine/TestMaster.h"

#include <gtest/gtest.h>
#include "support/SkipOutsideCI.h"

#include <filesystem>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace {

// The client bundle's resources (fonts, layout).
struct ClientBundle {
    ClientBundle() { setBundleContentsFolder(std::string(ORVIX_CLIENT_BUNDLE) + "/Contents"); }
    ~ClientBundle() { setBundleContentsFolder({}); }
};

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
};

Picture draw(OGLFrame* frame, ManualFrameClock& clock, const char* fileName)
{
    Picture picture;
    if (!clock.fire()) return picture;
    frame->lockContext();
    GLSurface* surface = frame->getRender()->getSurface();
    picture.width = surface->pixelWidth();
    picture.height = surface->pixelHeight();
    picture.pixels = surface->readPixels();
    frame->unlockContext();
    const auto path = std::filesystem::path(ORVIX_SCREENSHOT_DIR) / fileName;
    EXPECT_NE(stbi_write_png(path.c_str(), picture.width, picture.height, 4, picture.pixels.data(), picture.width * 4),
              0)
        << path;
    return picture;
}

// Pixels inside the rectangle (in editor units) that differ from the
// editor's background.
int drawnPixels(const Picture& picture, const CRect& r, int scale)
{
    const Rgba background = pixelAt(picture.pixels, picture.width, 0, picture.height - 1);
    int drawn = 0;
    for (int y = int(r.top) * scale; y < int(r.bottom) * scale; ++y)
        for (int x = int(r.left) * scale; x < int(r.right) * scale; ++x) {
            const Rgba p = pixelAt(picture.pixels, picture.width, x, y);
            if (std::abs(p.r - background.r) + std::abs(p.g - background.g) + std::abs(p.b - background.b) > 60)
                ++drawn;
        }
    return drawn;
}

}  // namespace

TEST(ClientEditorScreenshot, TheWholeEditorIsReadableAtOneAndTwoTimes)
{
    ManualFrameClock clock;
    ManualIdleTimer idleTimer;
    ClientBundle bundle;
    TestMaster master;
    if (master.loaded()) master.publish();
    Plug plug(&ClientHost::callback, &makeClientEditor);
    auto* editor = static_cast<PlugEd*>(plug.getEditor());
    editor->open(nullptr);  // offscreen: no window
    auto* frame = dynamic_cast<OGLFrame*>(editor->getFrame());
    if (!frame) {
        editor->close();
        SKIP_OUTSIDE_CI("no offscreen OpenGL here");
    }

    // The editor's tick (the display link runs it in a window) shows the
    // effect's values.
    editor->doIdleStuff();
    // The pointer rests on no control: no help (the drawing surface under
    // every control has no tag of its own).
    EXPECT_EQ(editor->helpText(), "");
    const Picture one = draw(frame, clock, "client-editor.png");
    ASSERT_EQ(one.width, PlugEd::kWidth);
    ASSERT_EQ(one.height, PlugEd::kHeight);
    frame->setZoom(2.0f);
    frame->setSize(PlugEd::kWidth, PlugEd::kHeight);
    const Picture two = draw(frame, clock, "client-editor-2x.png");
    ASSERT_EQ(two.width, 2 * PlugEd::kWidth);
    ASSERT_EQ(two.height, 2 * PlugEd::kHeight);

    // Every label shows its text at both sizes.
    int labels = 0;
    for (int i = 0; i < editor->getControlCount(); ++i) {
        auto* label = dynamic_cast<CStaticTextLabel*>(editor->getControl(i));
        // Status and help lines draw texts of their own.
        if (!label || dynamic_cast<nToolTips*>(label) || label->getText().empty()) continue;
        ++labels;
        const CRect r = label->getViewSize();
        EXPECT_GE(drawnPixels(one, r, 1), 20) << label->getText();
        EXPECT_GE(drawnPixels(two, r, 2), 80) << label->getText();
    }
    EXPECT_GE(labels, 30);
    const CRect status(4, 32, 300, 56);
    EXPECT_GE(drawnPixels(one, status, 1), 40) << editor->connectionText();
    editor->close();
}
