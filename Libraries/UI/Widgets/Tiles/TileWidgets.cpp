/*
 * Registers each tiled control under its layout type name, with a factory that builds it from a
 * layout element's attributes and a list of the attribute names it reads. Every factory looks up
 * the same bold font when the control is built.
 */
#include "Libraries/UI/Widgets/Tiles/TileWidgets.h"

#include "Libraries/UI/Editor/EditorCaches.h"
#include "Libraries/UI/Editor/WidgetRegistry.h"
#include "Libraries/UI/Statics/MenuText.h"
#include "Libraries/UI/Widgets/Tiles/TiledControls.h"

namespace {

const stbtt_fontinfo* tileFont() { return getTTFont("Montserrat-Bold"); }

template <class Menu>
Menu* withEntries(Menu* menu, const LayoutElement& e)
{
    // A missing "txt" attribute yields an empty entry text.
    setTextWithLineBreaks(menu, e.text("txt") ? e.text("txt") : "");
    return menu;
}

}  // namespace

void registerTileWidgets(WidgetRegistry& registry)
{
    registry.add("nTiled",
                 [](const LayoutElement& e) -> CView* {
                     return new nTiled(e.rect, e.tag, e.bitmap("background"), e.flag("clickthru"));
                 },
                 {"background", "clickthru"});
    registry.add("tiledButton",
                 [](const LayoutElement& e) -> CView* {
                     // No second tile is passed, so the constructor splits the background bitmap
                     // into normal and active halves.
                     return new tiledButton(e.rect, e.listener, e.tag, e.bitmap("background"), e.text("text"),
                                            tileFont(), e.integer("invert") != 0, e.text("ontxt"), nullptr);
                 },
                 {"background", "text", "invert", "ontxt"});
    registry.add("tiledMenu",
                 [](const LayoutElement& e) -> CView* {
                     return new tiledMenu(e.rect, e.listener, e.tag, e.bitmap("background"), tileFont(),
                                          e.text("text"), e.integer("invert") != 0);
                 },
                 {"background", "text", "invert"});
    registry.add("tiledKickButton",
                 [](const LayoutElement& e) -> CView* {
                     return new tiledKickButton(e.rect, e.listener, e.tag, e.bitmap("background"), e.text("text"),
                                                tileFont(), nullptr);
                 },
                 {"background", "text"});
    registry.add("tiledMSButton",
                 [](const LayoutElement& e) -> CView* {
                     return new tiledMSButton(e.rect, e.listener, e.tag, e.bitmap("background"), tileFont());
                 },
                 {"background"});
    // One factory serves two names: "tiledSCMenu" adds the MIDI entry, and "tiledSCMenuNM" leaves
    // it out.
    for (const bool withMIDI : {true, false})
        registry.add(withMIDI ? "tiledSCMenu" : "tiledSCMenuNM",
                     [withMIDI](const LayoutElement& e) -> CView* {
                         return new tiledSCMenu(e.rect, e.listener, e.tag, e.bitmap("background"), tileFont(),
                                                withMIDI);
                     },
                     {"background"});
    registry.add("SOptionMenu",
                 [](const LayoutElement& e) -> CView* {
                     return withEntries(new tiledSOptionMenu(e.rect, e.listener, e.tag, e.bitmap("background"),
                                                             tileFont(), e.integer("alttag"), nullptr),
                                        e);
                 },
                 {"background", "alttag", "txt"});
    registry.add("CopyToMenu",
                 [](const LayoutElement& e) -> CView* {
                     return withEntries(
                         new tiledCopyToMenu(e.rect, e.listener, e.tag, e.bitmap("background"), tileFont(), nullptr),
                         e);
                 },
                 {"background", "txt"});
}
