/*
 * Registers the label layout names with factories for static labels, titles, section labels, text
 * displays and the rounded frame. Each factory reads its element's rectangle and attributes when
 * the layout creates the view. The list after each factory names the attributes it reads. Shared
 * font and colour helpers give the labels the same look.
 */
#include "Libraries/UI/Widgets/Labels/LabelWidgets.h"

#include "Libraries/UI/Editor/EditorCaches.h"
#include "Libraries/UI/Editor/VGEditor.h"
#include "Libraries/UI/Widgets/Base/TextLabelSlot.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Libraries/UI/Widgets/Labels/RoundEdgedFrame.h"
#include "Libraries/UI/Widgets/Labels/StaticTextLabels.h"

#include <string>

namespace {

// The normal, unselected text colour of section labels.
constexpr uint32_t kValueColour = textColour(139, 175, 198);

uint32_t grey(unsigned level) { return textColour(level, level, level); }

// Looked up again each time a label is created.
const stbtt_fontinfo* labelFont() { return getTTFont("Montserrat-Bold"); }

// Held as constants so addFixedLabel can take these sizes by pointer, like the sizes the editor
// sets.
constexpr int32_t kBigSize = 26, kSmallerBigSize = 25;

// A plain label in a fixed colour: align, size and letter spacing of the
// row. The size is read when the label is made (the text sizes are set by
// the editor).
void addFixedLabel(WidgetRegistry& registry, const char* name, int align, const int32_t* size, float spacing,
                   uint32_t colour)
{
    // The lambda captures the size pointer, not its value, so a font size changed before the
    // layout is built still applies.
    registry.add(name,
                 [=](const LayoutElement& e) -> CView* {
                     return new CStaticTextLabel(e.rect, e.text("text"), labelFont(), align, *size, spacing, 0, colour);
                 },
                 {"text"});
}

void registerStaticLabels(WidgetRegistry& registry)
{
    // Registers two names. The FS2 one uses mediumFontSize and the other largeFontSize, both read
    // at creation, and col falls back to textColour(190, 143, 87).
    for (const bool medium : {false, true})
        registry.add(medium ? "StaticTextLabelFS2" : "StaticTextLabel",
                     [medium](const LayoutElement& e) -> CView* {
                         return new CStaticTextLabel(e.rect, e.text("text"), labelFont(), e.integer("align"),
                                                     medium ? mediumFontSize : largeFontSize, 0, 0,
                                                     e.textColour("col", textColour(190, 143, 87)));
                     },
                     {"text", "align", "col"});
    addFixedLabel(registry, "StaticTextLabelW", 0, &largeFontSize, 0, grey(224));
    addFixedLabel(registry, "StaticTextLabelMini", 1, &largeFontSize, 0, grey(132));
    addFixedLabel(registry, "BigText", 1, &kBigSize, 0, grey(72));
    addFixedLabel(registry, "BigText2", 1, &kSmallerBigSize, 0, grey(72));
    // Same as BigText, but with the letters drawn one unit closer together.
    addFixedLabel(registry, "BigText3", 1, &kBigSize, -1.0f, grey(72));
    for (const bool medium : {false, true})
        registry.add(medium ? "StaticTitleLabelFS2" : "StaticTitleLabel",
                     [medium](const LayoutElement& e) -> CView* {
                         // hilit names the word drawn in highCol; both colours fall back to white.
                         return new CTitleLabel(e.rect, e.text("text"), e.text("hilit"), labelFont(),
                                                medium ? mediumFontSize : largeFontSize, e.textColour("col", grey(255)),
                                                e.textColour("highCol", grey(255)));
                     },
                     {"text", "hilit", "col", "highCol"});
}

}  // namespace

void registerLabelWidgets(WidgetRegistry& registry)
{
    registerStaticLabels(registry);
    registry.add("SectionLabel",
                 [](const LayoutElement& e) -> CView* {
                     // The section label gets the layout's hex colour as its background, grey 128
                     // for selected text and kValueColour otherwise.
                     return new nSectionLabel(e.rect, e.listener, e.tag, e.integer("value"), e.text("text"),
                                              labelFont(), e.hex("colour"), grey(128), kValueColour);
                 },
                 {"value", "text", "colour"});
    registry.add("nTextDisplay",
                 [](const LayoutElement& e) -> CView* {
                     return new nTextDisplay(e.rect, e.tag, e.text("text"), labelFont(), 0, 12, false, grey(255));
                 },
                 {"text"});
    registry.add("AboutText",
                 [](const LayoutElement& e) -> CView* {
                     const char* extra = e.text("text");
                     // The backslash starts a second display line, so the element's text sits
                     // under the product name and version, and a missing text leaves that line
                     // empty. The display copies the string into its own member, so the temporary
                     // can end after construction.
                     const std::string about =
                         e.editor.productName() + " " + e.editor.versionText() + "\\" + (extra ? extra : "");
                     return new nTextDisplay(e.rect, e.tag, about.c_str(), labelFont(), 0, 12, false, grey(255));
                 },
                 {"text"});
    registry.add("nRoundFrame",
                 [](const LayoutElement& e) -> CView* {
                     // Colours are read as kit colours, and flags choose which corners are
                     // rounded.
                     return new roundEdgedFrame(e.rect, e.frame, e.tag, e.kitColour("stroke"), e.kitColour("fill"),
                                                e.integer("flags"), e.integer("radius"));
                 },
                 {"stroke", "fill", "flags", "radius"});
}
