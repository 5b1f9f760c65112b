// A page with the keyboard, a group panel, the colour picker, a tile button,
// a caliper slider and the bypass overlay, drawn through EGL on Mesa's
// software renderer; each widget's region is compared with its own image.

#include "Libraries/GLDraw/EditorDrawing.h"
#include "Libraries/GLDraw/OpenGLFrame.h"
#include "Libraries/UI/Bitmaps/CDIB.h"
#include "Libraries/UI/Widgets/Calipers/CaliperSlider.h"
#include "Libraries/UI/Widgets/Colour/nColourPicker.h"
#include "Libraries/UI/Widgets/Keyboard/nKeyboard.h"
#include "Libraries/UI/Widgets/Overlays/BypassOverlay.h"
#include "Libraries/UI/Widgets/Panels/bandGroup.h"
#include "Libraries/UI/Widgets/Tiles/TiledControls.h"
#include "TextWidgetFixtures.h"
#include "tests/Platform/gl/GLTestSupport.h"
#include "tests/Platform/gl/GoldenImages.h"

#include <memory>

namespace {

// Frame size in pixels; every region below lies inside it, and the read-back size is checked
// against it before any crop.
constexpr int kWidth = 300, kHeight = 240;

struct Region {
    const char* name;
    CRect rect;
};

// A two-tile bitmap: a dark blue normal tile over a lighter active one,
// with lighter caps.
std::unique_ptr<CDIB> tileBitmap()
{
    // The bitmap is 30 by 40, so rows 0 to 19 form the normal tile and rows 20 to 39 the active
    // one, matching active = y >= 20 below.
    auto tile = std::make_unique<CDIB>(30, 40, true);
    for (int64_t y = 0; y < 40; ++y)
        for (int64_t x = 0; x < 30; ++x) {
            // Rows are rowBytes apart and each pixel takes four bytes, so this is the address of
            // pixel (x, y).
            unsigned char* p = tile->pixels + y * tile->rowBytes + 4 * x;
            const bool cap = x < 4 || x >= 26, active = y >= 20;
            // Worked values: a cap pixel (x < 4 or x >= 26) of the active tile gets 120 + 40 =
            // 160, a middle pixel of the normal tile gets 70, and a normal cap gets 110.
            p[0] = uint8_t(active ? 120 : 70) + (cap ? 40 : 0);
            p[1] = uint8_t(active ? 70 : 40);
            p[2] = 20;
            p[3] = 255;
        }
    return tile;
}

// Copies rows top to bottom - 1 and columns left to right - 1 of a tightly packed RGBA buffer that
// is width pixels wide, so the keyboard region 300 by 30 yields 300 * 30 * 4 bytes packed at the
// region's own width.
std::vector<uint8_t> crop(const std::vector<uint8_t>& rgba, int width, const CRect& r)
{
    std::vector<uint8_t> out;
    for (int y = int(r.top); y < int(r.bottom); ++y)
        out.insert(out.end(), rgba.begin() + (y * width + int(r.left)) * 4, rgba.begin() + (y * width + int(r.right)) * 4);
    return out;
}

TEST(ControlWidgetsImage, EachWidgetMatchesItsImage)
{
    ASSERT_NE(montserrat(), nullptr);
    // Bitmaps reach the context as they do in an editor drawn with OpenGL.
    ManualFrameClock clock;
    auto* frame = new OGLFrame(CRect(0, 0, kWidth, kHeight), nullptr, nullptr, nullptr, testFont());
    ASSERT_TRUE(frame->getRender());
    frame->setSize(kWidth, kHeight);
    const auto tile = tileBitmap();
    // The six regions do not overlap, and each one is compared with its own image,
    // control-<name>.png.
    const Region regions[] = {
        {"keyboard", CRect(0, 0, 300, 30)},    {"group", CRect(0, 34, 120, 134)},
        {"picker", CRect(124, 34, 300, 134)},  {"tile-button", CRect(0, 138, 80, 158)},
        {"caliper", CRect(90, 138, 160, 240)}, {"overlay", CRect(170, 138, 300, 200)},
    };
    auto* keyboard = new nKeyboard(regions[0].rect, nullptr, 1);
    // The press point (25, 25) lies inside the keyboard's region, so the image records the
    // keyboard as it stands after that press.
    CPoint note{25, 25};
    keyboard->onMouseDown(note, kLButton);
    auto* group = new bandGroup(regions[1].rect, nullptr, frame, 2);
    group->setColour(0x3a6e9c);
    group->setOn(1);
    auto* picker = new nColourPicker(regions[2].rect, nullptr, 3, nullptr);
    picker->setColour(0x2080e0);
    auto* button = new tiledButton(regions[3].rect, nullptr, 4, tile.get(), "OFF", montserrat(), false, "ON", nullptr);
    button->setValue(1);
    auto* caliper = new CaliperSlider(regions[4].rect, nullptr, 5, nullptr, montserrat(), -60, 18, false, "Gain", -1,
                                      66, false);
    auto* overlay = new nBypassOverlay(regions[5].rect, 0, montserrat(), 0xff481313, "BYPASSED");
    overlay->setValue(1);
    // Each view is marked dirty before it joins the frame, so the single draw below paints all
    // six.
    for (CView* view : std::initializer_list<CView*>{keyboard, group, picker, button, caliper, overlay}) {
        view->setDirty(true);
        frame->addView(view);
    }
    caliper->setValue(0.6f);
    int w = 0, h = 0;
    // drawAndRead fills w and h with the size it read back; they must equal the frame's size
    // before the crops index into the buffer.
    const std::vector<uint8_t> drawn = drawAndRead(clock, frame, w, h);
    ASSERT_EQ(w, kWidth);
    ASSERT_EQ(h, kHeight);
    // Each crop keeps its region's width and height, and the one named area passed with it covers
    // the whole crop from its own origin.
    for (const Region& region : regions)
        expectMatchesGolden(std::string(ORVIX_GOLDEN_DIR) + "/control-" + region.name + ".png",
                            crop(drawn, w, region.rect), int(region.rect.width()), int(region.rect.height()),
                            {{region.name, 0, 0, int(region.rect.width()), int(region.rect.height())}});
}

}  // namespace
