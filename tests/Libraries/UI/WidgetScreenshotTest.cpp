// A page with one of each widget (labels, buttons, tooltips, text fields and
// menus), drawn through EGL on
// Mesa's software renderer. The picture is kept as widgets.png in the test's
// build folder; the check is loose: every widget has drawn something of its
// own inside its rectangle. To show another widget, add a specimen.

#include "Libraries/UI/Widgets/Text/CBigLabel.h"
#include "Libraries/UI/Bitmaps/CDIB.h"
#include "Libraries/UI/Widgets/Text/CTTText.h"
#include "Libraries/UI/Widgets/Buttons/KickButtons.h"
#include "Libraries/UI/Widgets/Menus/MidiPortMenus.h"
#include "Libraries/UI/Widgets/Menus/OptionMenus.h"
#include "Libraries/UI/Widgets/Labels/RoundEdgedFrame.h"
#include "Libraries/UI/Widgets/Labels/StaticTextLabels.h"
#include "Libraries/UI/Widgets/Text/TextFieldVariants.h"
#include "Libraries/UI/Widgets/Buttons/TextValueButtons.h"
#include "Libraries/UI/Widgets/Tooltips/Tooltips.h"
#include "Libraries/UI/Widgets/Pages/nPage.h"
#include "Libraries/GLDraw/CGLContext.h"
#include "Libraries/GLDraw/OpenGLFrame.h"
#include "Platform/midiport/FakeMidiPorts.h"
#include "WidgetFixtures.h"

#include <gtest/gtest.h>
#include "support/SkipOutsideCI.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace {

// The frame, the page and the size checks on the read-back surface all use these dimensions.
constexpr int kWidth = 480, kHeight = 440;
// page_ in the test spells out the same three channels. Both must change together, or every pixel
// of empty page counts as drawn.
constexpr uint32_t kPageColour = 0xff201810;  // kit word: red 16, green 24, blue 32
constexpr uint32_t kAccent = 0xff8bafc6;

// name labels failure messages. make builds a fresh view and is called once per specimen, after
// the frame and page exist.
struct Specimen {
    const char* name;
    std::function<CView*()> make;
};

// A strip of count sub-images of 20 x 20 pixels, each a shade of its own.
CDIB* shadedStrip(int count)
{
    // The strip is 20 wide and 20 * count high, so sub-image i covers rows 20*i to 20*i + 19. For
    // count 3, the first byte goes 60, 100, 140 and the third goes 200, 170, 140.
    auto* strip = new CDIB(20, 20 * count, false);
    for (int64_t y = 0; y < strip->height; ++y)
        for (int64_t x = 0; x < strip->width; ++x) {
            // Rows are addressed through rowBytes rather than width * 4, so any padding at the end
            // of a row is skipped.
            uint8_t* p = strip->pixels + y * strip->rowBytes + x * 4;
            p[0] = uint8_t(60 + 40 * (y / 20));
            p[1] = 140;
            p[2] = uint8_t(200 - 30 * (y / 20));
            p[3] = 255;
        }
    // This is called after the pixels are written directly, before the strip reaches a widget.
    strip->markChanged();
    return strip;
}

// The port menu stays the caller's, as it is the editor's in a product.
std::vector<Specimen> specimens(FakeEditor& editor, DragDataSource& dragData, CFrame* frame, MidiPortSelectMenu* port)
{
    // The font is captured by value in each lambda. The test asserts it is non-null before any
    // specimen is built.
    const stbtt_fontinfo* font = testFont();
    return {
        {"CStaticTextLabel",
         [=] { return new CStaticTextLabel(CRect(10, 10, 150, 30), "Static label", font, 0, 14, 0, 0, kAccent); }},
        {"CTitleLabel",
         [=] {
             return new CTitleLabel(CRect(160, 10, 330, 30), "SNAP PRIMES", "PRIMES", font, 14, 0xffbe8f57, kAccent);
         }},
        {"nSectionLabel",
         [=] {
             auto* label = new nSectionLabel(CRect(340, 10, 470, 30), nullptr, 3, 2, "Section", font, 0x0b1720,
                                             0xff808080, kAccent);
             label->setValue(2);
             return label;
         }},
        {"VaneTextLabel",
         [=] {
             auto* label = new VaneTextLabel(CRect(10, 40, 150, 60), "", font, 0, 14, 0, 0, 0xffe0e0e0);
             label->setText("Vane label");
             return label;
         }},
        {"nTextDisplay",
         [=] {
             return new nTextDisplay(CRect(160, 40, 330, 90), 1, "Orvix Rareri 1.09\\About", font, 0, 12, false,
                                     0xffffffff);
         }},
        {"CTextValueButton",
         [=] {
             auto* button = new CTextValueButton(CRect(340, 40, 470, 60), nullptr, 1, "Off", "On", font, false, 0, 1,
                                                 kAccent, true, false, 0xff808080);
             button->setValue(1);
             return button;
         }},
        {"CTextValueKickButton",
         [=] { return new CTextValueKickButton(CRect(10, 70, 150, 90), nullptr, 1, "Kick", nullptr, font, 1); }},
        {"CDashSeparatedTextValueButton",
         [=] {
             return new CDashSeparatedTextValueButton(CRect(10, 100, 200, 120), nullptr, 1, font, "Mode ", 14, "Bend",
                                                      "MTS", false, kAccent, 0xff808080, true, 0);
         }},
        {"nStrokedTextValueButton",
         [=] {
             auto* button = new nStrokedTextValueButton(CRect(210, 100, 330, 122), nullptr, 1, "Snap", nullptr, font, 0,
                                                        1, kAccent, true, false, 3, 0x2e5878, 0x0b1720, 0, 1, 14);
             button->setValue(1);
             return button;
         }},
        {"VaneSelectorButtonStrip",
         [=] {
             auto* strip = new VaneSelectorButtonStrip(CRect(340, 100, 470, 122), nullptr, 1, 3, "A\\nB\\nC", 0, font,
                                                       0xffcccccc, kAccent, 0x0b1720, 1, 14, 0x2e5878);
             strip->setValue(1);
             return strip;
         }},
        {"nKickButton",
         [] {
             CDIB* strip = shadedStrip(3);
             // The 20 x 20 rectangle and the step of 20 match one sub-image of the strip.
             auto* button = new nKickButton(CRect(10, 130, 30, 150), nullptr, 1, strip, CPoint{}, 20);
             // This releases the lambda's own reference once the button has been given the strip.
             strip->forget();
             return button;
         }},
        {"nTTKickButton",
         [=] {
             auto* button =
                 new nTTKickButton(CRect(60, 130, 150, 150), nullptr, 1, font, "Reset", 14, kAccent, 0xff808080, 1);
             return button;
         }},
        {"nStrokedTTKickButton",
         [=] {
             return new nStrokedTTKickButton(CRect(160, 130, 260, 152), nullptr, 1, font, "Panic", 14, kAccent, 3,
                                             0xff78582e, 0xff20170b, 0, 0x26282b, -1, false);
         }},
        {"nTTLabelledKickButton",
         [=] {
             return new nTTLabelledKickButton(CRect(270, 130, 470, 150), nullptr, 1, font, "Port", 14, kAccent,
                                              0xff808080, 1, "MIDI out", 12, 0xff4ca0df, false);
         }},
        {"nDragButton",
         [=, &dragData] {
             return new nDragButton(CRect(10, 160, 110, 182), nullptr, 1, font, "Drag me", 14, kAccent, 3, 0xff78582e,
                                    0xff20170b, 0, 0x26282b, -1, false, &dragData);
         }},
        {"CMovieButton3",
         [] {
             CDIB* strip = shadedStrip(2);
             auto* button = new CMovieButton3(CRect(120, 160, 140, 180), nullptr, 1, strip, CPoint{}, 20);
             strip->forget();
             return button;
         }},
        {"nGUIModeButton",
         [] {
             CDIB* strip = shadedStrip(5);
             // The strip has five sub-images, and the value set just below is 3.
             auto* button = new nGUIModeButton(CRect(150, 160, 170, 180), nullptr, 1, strip, CPoint{}, 20, 2, 3);
             strip->forget();
             button->setValue(3);
             return button;
         }},
        {"roundEdgedFrame",
         [=] {
             auto* panel = new roundEdgedFrame(CRect(200, 160, 470, 200), nullptr, 1, 0xff402e16, 0xff20170b, 1, 4);
             // The child rectangle fits within the panel's 270 x 40 size.
             panel->addView(new CStaticTextLabel(CRect(10, 0, 260, 40), "In a frame", font, 0, 14, 0, 0, kAccent));
             return panel;
         }},
        {"nToolTips",
         [=] {
             auto* tips = new nToolTips(CRect(10, 210, 470, 240), 1, font, 0xff808080, 0xff808080, true);
             tips->setText("Hold Shift for fine steps");
             return tips;
         }},
        {"SliderTooltip",
         [=, &editor] {
             // The text is stored under the same tag, 3, that the tooltip is built with. It must
             // be in place before the widget asks the editor for it.
             editor.texts[3] = "440.00 Hz";
             auto* tooltip = new SliderTooltip(CRect(10, 250, 110, 272), nullptr, 3, &editor, font);
             tooltip->setVisible(true);
             tooltip->setValue(0.5f);
             return tooltip;
         }},
        {"MouseoverTooltip",
         [=, &editor] {
             // This is keyed by tag 4, the tag of the tooltip below.
             editor.texts[4] = "Help text beside the pointer";
             auto* tooltip = new MouseoverTooltip(CRect(120, 260, 470, 300), nullptr, 4, &editor, font, 0, 14, 2);
             tooltip->setVisible(true);
             tooltip->setValue(0.5f);
             return tooltip;
         }},
        {"CTTText",
         [=, &editor] {
             // This is keyed by tag 5, the tag of the CTTText below.
             editor.texts[5] = "440.00 Hz";
             return new CTTText(CRect(10, 310, 230, 330), nullptr, 5, &editor, font, 1, 0.1, 0, kLeftText, 15, kAccent,
                                false, 0xff4ca0df, 0, true);
         }},
        {"CNameTTText",
         [=, &editor] {
             // The text is longer than a 140-pixel-wide field can show at size 14.
             editor.texts[6] = "A scale name far too long for its field";
             return new CNameTTText(CRect(240, 310, 380, 330), nullptr, 6, &editor, font, 1, 0.1, 0, kLeftText, 14,
                                    kAccent, false, 0xff2e6288, 0, true);
         }},
        {"DynamicMenu",
         [=, &editor] {
             // This is keyed by tag 7, the DynamicMenu's tag.
             editor.texts[7] = "Equal temperament";
             auto* menu =
                 new DynamicMenu(CRect(10, 340, 230, 360), nullptr, 7, 640, &editor, font, kLeftText, 14, 0xffbe8f57);
             menu->setShowTriangle(true, kAccent);
             return menu;
         }},
        {"nOptionMenu",
         [=] {
             auto* menu = new nOptionMenu(CRect(240, 340, 470, 360), nullptr, 8, font, kLeftText, 14, kAccent,
                                          COptionMenu::kRightAlignedPopup, nullptr, 0xff8b3a0f, 0xffffffff, false);
             menu->addEntry("Pitch bend");
             menu->setValue(0);
             return menu;
         }},
        {"MidiPortSelectControl",
         [=, &editor] {
             // The port pointer is captured by value. "Synth" is the one output port the fake MIDI
             // system offers in the test.
             port->selectPortByName("Synth");
             return new MidiPortSelectControl(CRect(10, 370, 230, 390), nullptr, 9, frame, &editor, 80, font, "Port",
                                              port);
         }},
        {"CBigLabel",
         [=] {
             return new CBigLabel(CRect(240, 370, 470, 430), 10, nullptr, nullptr, false, "Rareri", nullptr, font, 0);
         }},
    };
}

// The drag button needs a source, but nothing drags in this test, so filling is a no-op.
struct NoDragData : DragDataSource {
    void fillDropSource(CDropSource*) override {}
};

TEST(WidgetScreenshot, EveryWidgetDrawsInsideItsRectangle)
{
    // Every specimen draws with this font, so the test stops here if it is missing.
    ASSERT_TRUE(testFont());
    ManualFrameClock clock;
    auto* frame = new OGLFrame(CRect(0, 0, kWidth, kHeight), nullptr, nullptr, nullptr, testFont());
    // Without a renderer there is no offscreen OpenGL. The frame is released before
    // SKIP_OUTSIDE_CI is reached.
    if (!frame->getRender()) {
        frame->forget();
        SKIP_OUTSIDE_CI("no offscreen OpenGL here");
    }
    frame->setSize(kWidth, kHeight);
    // The point (130, 270) lies inside the MouseoverTooltip rectangle (120 to 470 across, 260 to
    // 300 down).
    static_cast<HeadlessFrameBackend*>(frame->getBackend())->pointer = CPoint{130, 270};

    FakeEditor editor;
    NoDragData dragData;
    FakeMidiSystem midi;
    // This creates the single "Synth" output that selectPortByName and the menu's name callback
    // both refer to.
    midi.setPorts(MidiPort::Direction::output, {"Synth"});
    auto ports = midi.factory()(MidiPort::Direction::output, "test");
    // The menu gets an empty rectangle and is never added to the page. It shares tag 9 with
    // MidiPortSelectControl and is released only after the frame.
    auto* port = new MidiPortSelectMenu(
        CRect(), nullptr, 9, testFont(), ports.get(), [] { return "Synth"; }, "NONE");
    // The page fills with kPageColour, the colour the check below counts against.
    auto* page = new nPage(CRect(0, 0, kWidth, kHeight), frame, 0, 0, nullptr, kPageColour);
    frame->addView(page);
    std::vector<std::pair<const char*, CView*>> shown;
    // Specimens are added in list order, so later ones draw over earlier ones where rectangles
    // meet. Each name is paired with its view for the check.
    for (const Specimen& specimen : specimens(editor, dragData, frame, port)) {
        CView* view = specimen.make();
        page->addView(view);
        shown.emplace_back(specimen.name, view);
    }
    // Firing the manual clock makes the frame draw before the pixels are read. A false result
    // stops the test.
    ASSERT_TRUE(clock.fire());
    // The surface is read only while the context is locked and is unlocked straight after. The
    // copy in pixels outlives the lock.
    frame->lockContext();
    GLSurface* surface = frame->getRender()->getSurface();
    const int w = surface->pixelWidth(), h = surface->pixelHeight();
    const std::vector<uint8_t> pixels = surface->readPixels();
    frame->unlockContext();

    const auto path = std::filesystem::path(ORVIX_SCREENSHOT_DIR) / "widgets.png";
    // The PNG is written before the size assertions, so a mis-sized picture is still kept. The
    // stride is w * 4 for four channels per pixel.
    EXPECT_NE(stbi_write_png(path.c_str(), w, h, 4, pixels.data(), w * 4), 0) << path;
    ASSERT_EQ(w, kWidth);
    ASSERT_EQ(h, kHeight);
    // These are the channels of kPageColour: red 16, green 24, blue 32.
    const Rgba page_{0x10, 0x18, 0x20, 255};
    for (const auto& [name, view] : shown) {
        // Only the top-level specimens are checked. The label nested in roundEdgedFrame is covered
        // by its frame's rectangle.
        const CRect r = view->getViewSize();
        int drawn = 0;
        for (int y = int(r.top); y < int(r.bottom); ++y)
            for (int x = int(r.left); x < int(r.right); ++x) {
                const Rgba p = pixelAt(pixels, w, x, y);
                // The sum of channel differences must exceed 48. For example, (40, 24, 32) differs
                // by 24 and is not counted, while (80, 24, 32) differs by 64 and is.
                if (std::abs(p.r - page_.r) + std::abs(p.g - page_.g) + std::abs(p.b - page_.b) > 48) ++drawn;
            }
        // Twelve pixels are required. The smallest rectangles here, 20 x 20, hold 400 pixels.
        EXPECT_GE(drawn, 12) << name << " drew nothing in its rectangle";
    }
    // The frame is released first. The port menu, owned by the test, goes after it.
    frame->forget();
    port->forget();
}

}  // namespace
