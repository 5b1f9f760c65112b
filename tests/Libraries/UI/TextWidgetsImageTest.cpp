// A page with one of each text field and menu, drawn through EGL on Mesa's
// software renderer and compared with a small PNG image widget by widget.
#include "Libraries/UI/Widgets/Text/CBigLabel.h"
#include "Libraries/UI/Widgets/Menus/MidiPortMenus.h"
#include "Libraries/UI/Widgets/Menus/OptionMenus.h"
#include "Libraries/UI/Widgets/Menus/PresetMenus.h"
#include "Libraries/UI/Widgets/Text/TextFieldVariants.h"
#include "Libraries/GLDraw/OpenGLFrame.h"
#include "Platform/midiport/FakeMidiPorts.h"
#include "TextWidgetFixtures.h"
#include "tests/Platform/gl/GLTestSupport.h"
#include "tests/Platform/gl/GoldenImages.h"

namespace {

// The frame and the read-back image share this size; the six rows built below stack inside its
// 150-pixel height, and the last one ends at 146.
constexpr int kWidth = 240, kHeight = 150;

// Every kind of this library's widgets, one row each, named in shown;
// answers the port menu, which stays the caller's as it is the editor's in
// a product.
MidiPortSelectMenu* buildPage(CFrame* frame, FakeTextEditor& editor, MidiPort* ports, std::vector<GoldenRegion>& shown)
{
    const stbtt_fontinfo* font = montserrat();
    // A fixed text per tag makes the drawn text independent of value formatting. Tag 1 shows
    // "440.00 Hz" rather than whatever format() would give for the map's default value.
    editor.texts[1] = "440.00 Hz";
    auto* value = new CTTText(CRect(4, 2, 236, 20), nullptr, 1, &editor, font, 1, 0.1, 0, kLeftText, 15, 0xff8bafc6,
                              false, 0xff4ca0df, 0, true);
    // This text is wider than the 136-pixel name field, so the image records how that field shows
    // a text that overflows.
    editor.texts[2] = "A scale name far too long for its field";
    auto* name = new CNameTTText(CRect(4, 22, 140, 40), nullptr, 2, &editor, font, 1, 0.1, 0, kLeftText, 14, 0xff8bafc6,
                                 false, 0xff2e6288, 0, true);
    editor.texts[3] = "Equal temperament";
    auto* dynamic = new DynamicMenu(CRect(4, 42, 236, 60), nullptr, 3, 640, &editor, font, kLeftText, 14, 0xffbe8f57);
    dynamic->setShowTriangle(true, 0xff8bafc6);
    auto* menu = new nOptionMenu(CRect(4, 62, 236, 80), nullptr, 4, font, kLeftText, 14, 0xff8bafc6,
                                 COptionMenu::kRightAlignedPopup, nullptr, 0xff8b3a0f, accentTextColour, false);
    menu->addEntry("Pitch bend");
    menu->setValue(0);
    // The menu gets an empty rect of its own and is handed to the MidiPortSelectControl, which
    // takes this row's rect and is the view placed in the frame.
    auto* port = new MidiPortSelectMenu(
        CRect(), nullptr, 5, font, ports, [] { return "Synth"; }, "NONE");
    auto* portControl =
        new MidiPortSelectControl(CRect(4, 82, 236, 102), nullptr, 5, frame, &editor, 80, font, "Port", port);
    // This picks "Synth", the only output port the test gives the fake MIDI system, so the control
    // shows a chosen port.
    port->selectPortByName("Synth");
    auto* big = new CBigLabel(CRect(4, 104, 236, 146), 6, nullptr, nullptr, false, "Rareri", nullptr, font, 0);
    const std::pair<const char*, CView*> views[] = {{"CTTText", value},
                                                    {"CNameTTText", name},
                                                    {"DynamicMenu", dynamic},
                                                    {"nOptionMenu", menu},
                                                    {"MidiPortSelectControl", portControl},
                                                    {"CBigLabel", big}};
    // Each view is marked dirty so the first draw paints it. Each is then added to the frame, and
    // its rect is recorded under its type name so a mismatch in the golden comparison is reported
    // per widget.
    for (const auto& [type, view] : views) {
        view->setDirty(true);
        frame->addView(view);
        const CRect r = view->getViewSize();
        shown.push_back({type, int(r.left), int(r.top), int(r.right), int(r.bottom)});
    }
    // The port menu is never added to the frame, so the caller still holds it and must release it
    // with forget once drawing is done.
    return port;
}

TEST(TextWidgetsImage, APageWithOneOfEach)
{
    ASSERT_NE(montserrat(), nullptr);
    ManualFrameClock clock;
    FakeTextEditor editor;
    FakeMidiSystem midi;
    midi.setPorts(MidiPort::Direction::output, {"Synth"});
    auto ports = midi.factory()(MidiPort::Direction::output, "test");
    auto* frame = new OGLFrame(CRect(0, 0, kWidth, kHeight), nullptr, nullptr, nullptr, testFont());
    // The test stops here if the OpenGL frame has no renderer, because nothing could be drawn or
    // read back.
    ASSERT_TRUE(frame->getRender());
    frame->setSize(kWidth, kHeight);
    std::vector<GoldenRegion> widgets;
    MidiPortSelectMenu* port = buildPage(frame, editor, ports.get(), widgets);
    int w = 0, h = 0;
    // w and h receive the size of the image that was read back; an empty vector means nothing was
    // read.
    const std::vector<uint8_t> drawn = drawAndRead(clock, frame, w, h);
    // The menu is released before the asserts, so a failing ASSERT that returns early cannot leave
    // it alive.
    port->forget();
    ASSERT_FALSE(drawn.empty());

    // The whole image is checked against the stored PNG, with each recorded region named after its
    // widget type.
    expectMatchesGolden(std::string(ORVIX_GOLDEN_DIR) + "/text-widgets.png", drawn, w, h, widgets);
}

}  // namespace
