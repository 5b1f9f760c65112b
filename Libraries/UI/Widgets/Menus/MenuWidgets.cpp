/*
 * Registers, under layout type names, factories that build each menu widget from a layout
 * element's rect, listener, tag and attributes. Each factory reads only the attributes named in
 * the list passed with it, and the font-based menus share one TrueType font. The dynamic menu is
 * registered twice, once per header flag. The MIDI port control is built with no menu; a menu goes
 * in through its setMenu.
 */
#include "Libraries/UI/Widgets/Menus/MenuWidgets.h"

#include "Libraries/UI/Editor/EditorCaches.h"
#include "Libraries/UI/Editor/VGEditor.h"
#include "Libraries/UI/Statics/MenuText.h"
#include "Libraries/UI/Widgets/Base/TextWidgetColours.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Libraries/UI/Widgets/Menus/MidiPortMenus.h"
#include "Libraries/UI/Widgets/Menus/OptionMenus.h"
#include "Libraries/UI/Widgets/Menus/PresetMenus.h"
#include "Libraries/UI/Widgets/Text/TextFieldVariants.h"

namespace {

const stbtt_fontinfo* menuFont() { return getTTFont("Montserrat-Bold"); }

void registerDynamicMenus(WidgetRegistry& registry)
{
    // One factory per flag: the header variant uses the large font size and header orange, the
    // plain one the medium size and field blue.
    for (const bool header : {false, true})
        registry.add(header ? "DynamicHeaderMenu" : "DynamicMenu",
                     [header](const LayoutElement& e) -> CView* {
                         auto* menu =
                             new DynamicMenu(e.rect, e.listener, e.tag, e.tagNamed("buildMenuTag"), &e.editor,
                                             menuFont(), e.integer("align"), header ? largeFontSize : mediumFontSize,
                                             header ? kHeaderOrange : kFieldBlue);
                         // The triangle takes the other variant's colour, so it always differs
                         // from the text colour: blue on a header menu, orange on a plain one.
                         if (e.flag("showTriangle")) menu->setShowTriangle(true, header ? kFieldBlue : kHeaderOrange);
                         return menu;
                     },
                     {"buildMenuTag", "align", "showTriangle"});
}

}  // namespace

void registerMenuWidgets(WidgetRegistry& registry)
{
    registerDynamicMenus(registry);
    registry.add("nOptionMenu",
                 [](const LayoutElement& e) -> CView* {
                     // No editor is passed, so fit mode on this menu can never take the editor's
                     // display text; the triangle is off.
                     auto* menu = new nOptionMenu(e.rect, e.listener, e.tag, menuFont(), e.integer("align"),
                                                  float(mediumFontSize), kFieldBlue, COptionMenu::kRightAlignedPopup,
                                                  nullptr, kDisabledRed, accentTextColour, false);
                     // The text attribute is optional; without it the menu keeps no preset text.
                     if (const char* text = e.text("text")) setTextWithLineBreaks(menu, text);
                     return menu;
                 },
                 {"align", "text"});
    registry.add("CPresetSubMenu",
                 [](const LayoutElement& e) -> CView* { return new nVanePresetSubMenu(e.rect, e.listener, e.tag); });
    registry.add("CPresetMenu",
                 [](const LayoutElement& e) -> CView* {
                     // The name view is tagged with the editor's preset name tag, not the
                     // element's own tag.
                     return new CPresetMenu(e.rect, e.listener, e.tag, e.bitmap("font"),
                                            e.editor.editorTags().presetName, e.bitmap("background"));
                 },
                 {"font", "background"});
    registry.add("CTTPresetMenu", [](const LayoutElement& e) -> CView* {
        return new CTTPresetMenu(e.rect, e.listener, e.tag, e.editor.editorTags().presetName, menuFont());
    });
    // The editor attaches the port menu later.
    registry.add("MidiPortSelect",
                 [](const LayoutElement& e) -> CView* {
                     // A null label makes the control fall back to the editor's name for the tag;
                     // a colonXPos of 0 puts the colon at half the width.
                     return new MidiPortSelectControl(e.rect, e.listener, e.tag, e.editor.getFrame(), &e.editor,
                                                      float(e.integer("colonXPos")), menuFont(), e.text("label"),
                                                      nullptr);
                 },
                 {"colonXPos", "label"});
}
