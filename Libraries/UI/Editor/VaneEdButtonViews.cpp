// VaneEd: labels, text buttons, kick buttons, tooltips and rounded frames
// by layout type name. Layout colours are written 0xRRGGBB; text colours
// become opaque 0xAARRGGBB, background colours kit words.

#include <strings.h>

#include "Libraries/UI/Editor/EditorCaches.h"
#include "Libraries/UI/Widgets/Buttons/KickButtons.h"
#include "Libraries/UI/Widgets/Labels/RoundEdgedFrame.h"
#include "Libraries/UI/Widgets/Labels/StaticTextLabels.h"
#include "Libraries/UI/Widgets/Buttons/TextValueButtons.h"
#include "Libraries/UI/Widgets/Tooltips/Tooltips.h"
#include "Libraries/UI/Editor/VaneEd.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"

namespace {

constexpr uint32_t kValueColour = textColour(139, 175, 198);

uint32_t grey(unsigned level) { return textColour(level, level, level); }

}  // namespace

// Builds the view a layout names, matching name case-insensitively against a fixed list of type
// names and reading the rest from the layout's attributes; each match returns a newly allocated
// view, and any other name returns nullptr.
CView* VaneEd::createButtonOrLabelView(const char* name, const CRect& rect, CControlListener* listener, int tag,
                                       char** attributes)
{
    // A null name matches no type name, so it falls through to the final nullptr.
    auto is = [name](const char* candidate) { return name && strcasecmp(name, candidate) == 0; };
    auto text = [&](const char* key) { return getStringAttribute(attributes, key); };
    auto integer = [&](const char* key) { return getIntAttribute(attributes, key); };
    auto flag = [&](const char* key) { return getBoolAttribute(attributes, key); };
    auto has = [&](const char* key) { return getAttribute(attributes, key) != nullptr; };
    // A text colour attribute, or the fallback when it is missing.
    auto colourOr = [&](const char* key, uint32_t fallback) {
        // Layout colours are 0xRRGGBB; setting the top byte makes them opaque, so col "123456"
        // becomes 0xff123456, while a missing key yields the fallback unchanged because the
        // fallbacks are already full words.
        return has(key) ? 0xff000000u | getHexAttribute(attributes, key) : fallback;
    };
    // Background colours (stroke, fill) go through kitColourFromLayout instead of gaining an alpha
    // byte.
    auto kitColour = [&](const char* key) { return kitColourFromLayout(getHexAttribute(attributes, key)); };
    // Most widgets here share this font; the two hover tooltips load OpenSans-Regular instead.
    const stbtt_fontinfo* font = getTTFont("Montserrat-Bold");

    // The plain label uses largeFontSize and the FS2 variant mediumFontSize; without "col" the
    // text takes the fixed colour given here.
    if (is("StaticTextLabel") || is("StaticTextLabelFS2"))
        return new CStaticTextLabel(rect, text("text"), font, integer("align"),
                                    is("StaticTextLabel") ? largeFontSize : mediumFontSize, 0, 0,
                                    colourOr("col", textColour(190, 143, 87)));
    if (is("StaticTextLabelW"))
        return new CStaticTextLabel(rect, text("text"), font, 0, largeFontSize, 0, 0, grey(224));
    if (is("StaticTextLabelMini"))
        return new CStaticTextLabel(rect, text("text"), font, 1, largeFontSize, 0, 0, grey(132));
    // BigText2 is drawn at size 25 and the other two at 26; only BigText3 passes -1 in the fifth
    // argument, the others 0.
    if (is("BigText") || is("BigText2") || is("BigText3"))
        return new CStaticTextLabel(rect, text("text"), font, 1, is("BigText2") ? 25 : 26, is("BigText3") ? -1.0f : 0,
                                    0, grey(72));
    if (is("StaticTitleLabel") || is("StaticTitleLabelFS2"))
        return new CTitleLabel(rect, text("text"), text("hilit"), font,
                               is("StaticTitleLabel") ? largeFontSize : mediumFontSize, colourOr("col", grey(255)),
                               colourOr("highCol", grey(255)));
    // The "colour" attribute is passed as parsed, without the alpha byte that colourOr adds.
    if (is("SectionLabel"))
        return new nSectionLabel(rect, listener, tag, integer("value"), text("text"), font,
                                 getHexAttribute(attributes, "colour"), grey(128), kValueColour);
    if (is("nTextDisplay")) return new nTextDisplay(rect, tag, text("text"), font, 0, 12, false, grey(255));
    if (is("AboutText")) {
        const char* extra = text("text");
        // The text is the product name, a space, the version, one backslash character, then the
        // layout's text, or nothing after the backslash when "text" is absent.
        const std::string about = productName() + " " + versionText() + "\\" + (extra ? extra : "");
        return new nTextDisplay(rect, tag, about.c_str(), font, 0, 12, false, grey(255));
    }
    // The layout's aligntype is shifted by one, so 0 becomes 1; only the plain CTextValueButton
    // passes true in the later flag, the "2" variant false.
    if (is("CTextValueButton") || is("CTextValueButton2"))
        return new CTextValueButton(rect, listener, tag, text("text"), text("text2"), font, flag("bright"),
                                    integer("align"), integer("aligntype") + 1, colourOr("col", kValueColour),
                                    is("CTextValueButton"), false, grey(128));
    // This variant reads no attributes: both texts are a single space.
    if (is("CTextValueButtonD"))
        return new CTextValueButton(rect, listener, tag, " ", " ", font, false, 0, 1, kValueColour, false, true, 0);
    if (is("CTextValueKickButton"))
        return new CTextValueKickButton(rect, listener, tag, text("text"), text("text2"), font,
                                        integer("aligntype") + 1);
    if (is("DashSeparatedValues"))
        return new CDashSeparatedTextValueButton(rect, listener, tag, font, text("prefix"), float(mediumFontSize),
                                                 text("text1"), text("text2"), false, kValueColour, grey(128), true,
                                                 integer("align"));
    if (is("nStrokedTextValueButton") || is("nStrokedTextValueButtonFS1") || is("nStrokedTextValueButtonFS2")) {
        // FS1 and FS2 fix the size; only the plain name reads "fontsize" from the layout.
        const int fontSize = is("nStrokedTextValueButtonFS1")   ? largeFontSize
                             : is("nStrokedTextValueButtonFS2") ? mediumFontSize
                                                                : integer("fontsize");
        return new nStrokedTextValueButton(rect, listener, tag, text("text"), text("text2"), font, integer("align"),
                                           integer("aligntype") + 1, kValueColour, flag("dualcolour"),
                                           flag("toggleoff"), integer("sides"), getHexAttribute(attributes, "stroke"),
                                           getHexAttribute(attributes, "fill"), integer("voff"),
                                           flag("highlight") ? 1 : 0, fontSize);
    }
    // The two strip variants differ only in font size: FS1 large, FS2 medium.
    if (is("VaneSelectorButtonStripFS1") || is("VaneSelectorButtonStripFS2"))
        return new VaneSelectorButtonStrip(rect, listener, tag, integer("numButtons"), text("text"), 0, font, grey(204),
                                           kValueColour, 0x0b1720, flag("highlightTop") ? 1 : 0,
                                           float(is("VaneSelectorButtonStripFS1") ? largeFontSize : mediumFontSize),
                                           0x0b1720);

    // Each frame's height comes from heightOfOneImage, whereas CMovieButton3 below takes the whole
    // rectangle's height.
    if (is("nKickButton2"))
        return new nKickButton(rect, listener, tag, getBitmapAttribute(attributes, "background"), CPoint{},
                               integer("heightOfOneImage"));
    // An absent "fontsize" means mediumFontSize; "col" is passed as parsed, while "offcol" is made
    // opaque and defaults to 0xff808080.
    if (is("nTTKickButton"))
        return new nTTKickButton(rect, listener, tag, font, text("text"),
                                 has("fontsize") ? float(integer("fontsize")) : float(mediumFontSize),
                                 getHexAttribute(attributes, "col"), colourOr("offcol", 0xff808080), 1);
    if (is("nTTLabelledKickButton"))
        return new nTTLabelledKickButton(rect, listener, tag, font, text("text"), float(largeFontSize), 0xff8bafc6,
                                         0x808080, 1, text("label"), float(mediumFontSize), 0xff4ca0df, false);
    if (is("nStrokedTTKickButton") || is("DragButton")) {
        const bool drag = is("DragButton");
        // A fontsize of 0 counts as unset and falls back to largeFontSize.
        const float fontSize = integer("fontsize") ? float(integer("fontsize")) : float(largeFontSize);
        // DragButton ignores "textcol" and always uses the fixed on colour.
        const uint32_t onColour = drag ? 0xff8bafc6 : colourOr("textcol", 0xff8bafc6);
        // The dynamic_cast yields null when the concrete editor is not a DragDataSource.
        if (drag)
            return new nDragButton(rect, listener, tag, font, text("text"), fontSize, onColour, 3, kitColour("stroke"),
                                   kitColour("fill"), integer("voff"), 0x26282b, -1, false,
                                   dynamic_cast<DragDataSource*>(this));
        // An absent rcTag is passed as -1.
        return new nStrokedTTKickButton(rect, listener, tag, font, text("text"), fontSize, onColour, 3,
                                        kitColour("stroke"), kitColour("fill"), integer("voff"), 0x26282b,
                                        has("rcTag") ? integer("rcTag") : -1, flag("sendValOnClick"));
    }
    if (is("CMovieButton3"))
        return new CMovieButton3(rect, listener, tag, getBitmapAttribute(attributes, "background"), CPoint{},
                                 rect.height());
    // The frame receives the editor's frame rather than the listener.
    if (is("nRoundFrame"))
        return new roundEdgedFrame(rect, frame, tag, kitColour("stroke"), kitColour("fill"), integer("flags"),
                                   integer("radius"));

    // Hover tooltips get tag -1 and are remembered in the editor's fields; a second such view in a
    // layout replaces the remembered pointer.
    if (is("MouseoverTooltip")) {
        auto* tooltip =
            new MouseoverTooltip(rect, listener, -1, this, getTTFont("OpenSans-Regular"), 0, float(mediumFontSize), 2);
        mouseoverTooltip = tooltip;
        return tooltip;
    }
    if (is("SliderTooltip")) {
        auto* tooltip = new SliderTooltip(rect, listener, -1, this, getTTFont("OpenSans-Regular"));
        sliderTooltip = tooltip;
        return tooltip;
    }
    // The view is kept in toolTipsView so the editor can reach it after building.
    if (is("ToolTips")) {
        auto* tooltips = new nToolTips(rect, tag, font, grey(128), 0xff808080, false);
        toolTipsView = tooltips;
        return tooltips;
    }
    // Unlisted type names produce no view here.
    return nullptr;
}
