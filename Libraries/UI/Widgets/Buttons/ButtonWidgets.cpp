/*
 * Registers a factory for each button type name a layout can use. Each factory reads the element's
 * attributes and builds the widget with the shared button font, fixed colours and the font-size
 * settings as they stand at that moment. The list passed after a factory names the attributes it
 * reads. Some names are registered in loops, where one lambda serves several names through a
 * captured flag or form number.
 */
#include "Libraries/UI/Widgets/Buttons/ButtonWidgets.h"

#include "Libraries/UI/Editor/EditorCaches.h"
#include "Libraries/UI/Editor/VGEditor.h"
#include "Libraries/UI/Widgets/Base/TextLabelSlot.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Libraries/UI/Widgets/Buttons/KickButtons.h"
#include "Libraries/UI/Widgets/Buttons/TextValueButtons.h"
#include "Libraries/UI/Widgets/Buttons/nResizeBox.h"

namespace {

// textColour(139, 175, 198) is 0xff8bafc6, the same value that nTTLabelledKickButton below gets as
// a literal.
constexpr uint32_t kValueColour = textColour(139, 175, 198);
constexpr uint32_t kDark = 0x0b1720;

// An opaque grey with all three components at level; for example, grey(128) is 0xff808080.
uint32_t grey(unsigned level) { return textColour(level, level, level); }

// Called each time a widget is built, not once at registration.
const stbtt_fontinfo* buttonFont() { return getTTFont("Montserrat-Bold"); }

void registerTextValueButtons(WidgetRegistry& registry)
{
    // first picks the name and is also passed to the button, so the two names differ only in that
    // argument. The layout's aligntype is raised by one before it reaches the button, so 0 becomes
    // 1.
    for (const bool first : {true, false})
        registry.add(first ? "CTextValueButton" : "CTextValueButton2",
                     [first](const LayoutElement& e) -> CView* {
                         return new CTextValueButton(e.rect, e.listener, e.tag, e.text("text"), e.text("text2"),
                                                     buttonFont(), e.flag("bright"), e.integer("align"),
                                                     e.integer("aligntype") + 1, e.textColour("col", kValueColour),
                                                     first, false, grey(128));
                     },
                     {"text", "text2", "bright", "align", "aligntype", "col"});
    // Reads nothing from the element but its rect, listener and tag. The texts are single spaces,
    // and the last colour is the literal 0x4a4a4a instead of grey(128).
    registry.add("CTextValueButtonD", [](const LayoutElement& e) -> CView* {
        return new CTextValueButton(e.rect, e.listener, e.tag, " ", " ", buttonFont(), false, 0, 1, kValueColour, false,
                                    true, 0x4a4a4a);
    });
    registry.add("CTextValueKickButton",
                 [](const LayoutElement& e) -> CView* {
                     return new CTextValueKickButton(e.rect, e.listener, e.tag, e.text("text"), e.text("text2"),
                                                     buttonFont(), e.integer("aligntype") + 1);
                 },
                 {"text", "text2", "aligntype"});
    registry.add("DashSeparatedValues",
                 [](const LayoutElement& e) -> CView* {
                     // mediumFontSize is read when each widget is built, so a size the editor sets
                     // later only reaches widgets made afterwards.
                     return new CDashSeparatedTextValueButton(e.rect, e.listener, e.tag, buttonFont(), e.text("prefix"),
                                                              float(mediumFontSize), e.text("text1"), e.text("text2"),
                                                              false, kValueColour, grey(128), true, e.integer("align"));
                 },
                 {"prefix", "text1", "text2", "align"});
    // The size: "fontsize" for the plain name, large and medium for the
    // FS1 and FS2 forms.
    for (const int form : {0, 1, 2})
        registry.add(
            form == 0   ? "nStrokedTextValueButton"
            : form == 1 ? "nStrokedTextValueButtonFS1"
                        : "nStrokedTextValueButtonFS2",
            [form](const LayoutElement& e) -> CView* {
                // For example, the FS1 name gives largeFontSize (12 until the editor changes it)
                // and ignores any fontsize attribute; only the plain name reads it. The highlight
                // flag becomes 1 or 0.
                const int fontSize = form == 1 ? largeFontSize : form == 2 ? mediumFontSize : e.integer("fontsize");
                return new nStrokedTextValueButton(e.rect, e.listener, e.tag, e.text("text"), e.text("text2"),
                                                   buttonFont(), e.integer("align"), e.integer("aligntype") + 1,
                                                   kValueColour, e.flag("dualcolour"), e.flag("toggleoff"),
                                                   e.integer("sides"), e.hex("stroke"), e.hex("fill"),
                                                   e.integer("voff"), e.flag("highlight") ? 1 : 0, fontSize);
            },
            {"text", "text2", "align", "aligntype", "dualcolour", "toggleoff", "sides", "stroke", "fill", "voff",
             "highlight", "fontsize"});
    for (const bool large : {true, false})
        registry.add(large ? "VaneSelectorButtonStripFS1" : "VaneSelectorButtonStripFS2",
                     [large](const LayoutElement& e) -> CView* {
                         // large picks both the name and the size: FS1 takes largeFontSize and FS2
                         // mediumFontSize. highlightTop becomes 1 or 0.
                         return new VaneSelectorButtonStrip(e.rect, e.listener, e.tag, e.integer("numButtons"),
                                                            e.text("text"), 0, buttonFont(), grey(204), kValueColour,
                                                            kDark, e.flag("highlightTop") ? 1 : 0,
                                                            float(large ? largeFontSize : mediumFontSize), kDark);
                     },
                     {"numButtons", "text", "highlightTop"});
}

void registerKickButtons(WidgetRegistry& registry)
{
    registry.add("nKickButton2",
                 [](const LayoutElement& e) -> CView* {
                     // The image offset is the origin, and heightOfOneImage is the step between
                     // states in the background strip (see nKickButton::draw).
                     return new nKickButton(e.rect, e.listener, e.tag, e.bitmap("background"), CPoint{},
                                            e.integer("heightOfOneImage"));
                 },
                 {"background", "heightOfOneImage"});
    registry.add("nTTKickButton",
                 [](const LayoutElement& e) -> CView* {
                     // integerOr falls back to mediumFontSize when the layout gives no fontsize.
                     // The offcol default 0xff808080 equals grey(128).
                     return new nTTKickButton(e.rect, e.listener, e.tag, buttonFont(), e.text("text"),
                                              float(e.integerOr("fontsize", mediumFontSize)),
                                              e.textColour("col", kValueColour), e.textColour("offcol", 0xff808080), 1);
                 },
                 {"text", "fontsize", "col", "offcol"});
    registry.add("nTTLabelledKickButton",
                 [](const LayoutElement& e) -> CView* {
                     // Only text and label come from the layout; sizes, colours and alignment are
                     // fixed. leftButtonOnly is false, so presses of any button reach the kick
                     // handling.
                     return new nTTLabelledKickButton(e.rect, e.listener, e.tag, buttonFont(), e.text("text"),
                                                      float(largeFontSize), 0xff8bafc6, 0x808080, 1, e.text("label"),
                                                      float(mediumFontSize), 0xff4ca0df, false);
                 },
                 {"text", "label"});
    registry.add("nStrokedTTKickButton",
                 [](const LayoutElement& e) -> CView* {
                     // sides is fixed at 3. The rcTag attribute gives the tag a right click
                     // reports; when that tag is -1, takeRightClick leaves right clicks alone.
                     return new nStrokedTTKickButton(e.rect, e.listener, e.tag, buttonFont(), e.text("text"),
                                                     float(e.integerOr("fontsize", largeFontSize)),
                                                     e.textColour("textcol", kValueColour), 3, e.kitColour("stroke"),
                                                     e.kitColour("fill"), e.integer("voff"), 0x26282b,
                                                     e.tagNamed("rcTag"), e.flag("sendValOnClick"));
                 },
                 {"text", "fontsize", "textcol", "stroke", "fill", "voff", "rcTag", "sendValOnClick"});
    registry.add("DragButton",
                 [](const LayoutElement& e) -> CView* {
                     // The editor becomes the drag source only when it implements DragDataSource.
                     // Otherwise the cast yields null and nDragButton::onMouseMoved never starts a
                     // drag. Right clicks keep their own meaning (tag -1) and the value goes out
                     // on release.
                     return new nDragButton(e.rect, e.listener, e.tag, buttonFont(), e.text("text"),
                                            float(e.integerOr("fontsize", largeFontSize)), kValueColour, 3,
                                            e.kitColour("stroke"), e.kitColour("fill"), e.integer("voff"), 0x26282b, -1,
                                            false, dynamic_cast<DragDataSource*>(&e.editor));
                 },
                 {"text", "fontsize", "stroke", "fill", "voff"});
    registry.add("CMovieButton3",
                 [](const LayoutElement& e) -> CView* {
                     // Each image is as tall as the element's rect, so the strip steps by the
                     // widget's height.
                     return new CMovieButton3(e.rect, e.listener, e.tag, e.bitmap("background"), CPoint{},
                                              e.rect.height());
                 },
                 {"background"});
}

}  // namespace

void registerButtonWidgets(WidgetRegistry& registry)
{
    registerTextValueButtons(registry);
    registerKickButtons(registry);
    // The layout's tag is not used: the box always answers to the editor's
    // resize tag.
    registry.add("nResizeBox", [](const LayoutElement& e) -> CView* {
        return new nResizeBox(e.rect, e.listener, e.editor.editorTags().resize);
    });
}
