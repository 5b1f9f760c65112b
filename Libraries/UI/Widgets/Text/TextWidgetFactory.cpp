/*
 * Builds one newly allocated text widget from a layout element's type name and attributes,
 * choosing class, font size and colours by that name. Every widget except CPresetMenu and
 * CPresetSubMenu gets the Montserrat-Bold TrueType font. The editor's attribute getters supply the
 * alignment, tags and flags; any other name gives null.
 */
#include "Libraries/UI/Widgets/Text/TextWidgetFactory.h"

#include "Libraries/UI/Widgets/Text/CTTText.h"
#include "Libraries/UI/Widgets/Base/TextWidgetColours.h"
#include "Libraries/UI/Editor/EditorCaches.h"
#include "Libraries/UI/Statics/MenuText.h"
#include "Libraries/UI/Widgets/Menus/MidiPortMenus.h"
#include "Libraries/UI/Widgets/Menus/OptionMenus.h"
#include "Libraries/UI/Widgets/Menus/PresetMenus.h"
#include "Libraries/UI/Widgets/Text/TextFieldVariants.h"
#include "Libraries/UI/Editor/VGEditor.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"

#include <strings.h>

namespace {
constexpr uint32_t kMiniBlue = 0xff4e9acc;
}  // namespace

CView* makeTextWidget(VGEditor* editor, const char* name, const CRect& rect, CControlListener* listener, int tag,
                      char** attributes, const TextWidgetContext& context)
{
    const int stepCount = context.stepCount;
    // A null name matches nothing, so it leads to null.
    auto is = [name](const char* candidate) { return name && strcasecmp(name, candidate) == 0; };
    auto integer = [&](const char* key) { return editor->getIntAttribute(attributes, key); };
    auto flag = [&](const char* key) { return editor->getBoolAttribute(attributes, key); };
    const stbtt_fontinfo* font = getTTFont("Montserrat-Bold");

    if (is("CTTText")) {
        // Stepped parameters drag by their steps.
        const float snap = stepCount ? 1.0f / float(stepCount) : 0.0f;
        // aligntype is one below the alignment CTTText takes, hence the + 1; isText fields draw
        // their unit in the value colour. For example, 4 steps give a snap of 0.25.
        return new CTTText(rect, listener, tag, editor, font, 1, 0.1, snap, integer("aligntype") + 1, largeFontSize,
                           kFieldBlue, false, flag("isText") ? kFieldBlue : kUnitBlue, stepCount, true);
    }
    if (is("CTTTextMini")) {
        auto* field = new CTTText(rect, listener, tag, editor, font, 1, 0.1, 0, kCenterText, 10, kMiniBlue, false,
                                  kDarkUnitBlue, 0, true);
        field->setHideUnit(true);
        return field;
    }
    // Both names build the same class. The header variant is large orange text with a blue
    // triangle; the plain one is medium blue text with an orange triangle.
    if (is("DynamicMenu") || is("DynamicHeaderMenu")) {
        const bool header = is("DynamicHeaderMenu");
        auto* menu = new DynamicMenu(rect, listener, tag, integer("buildMenuTag"), editor, font, integer("align"),
                                     header ? largeFontSize : mediumFontSize, header ? kHeaderOrange : kFieldBlue);
        if (flag("showTriangle")) menu->setShowTriangle(true, header ? kFieldBlue : kHeaderOrange);
        return menu;
    }
    if (is("TextParam"))
        return new CNameTTText(rect, listener, tag, editor, font, 1, 0.1, 0, integer("align"), mediumFontSize,
                               kFieldBlue, false, kDarkUnitBlue, 0, true);
    if (is("nOptionMenu")) {
        auto* menu = new nOptionMenu(rect, listener, tag, font, integer("align"), float(mediumFontSize), kFieldBlue,
                                     COptionMenu::kRightAlignedPopup, nullptr, kDisabledRed, accentTextColour, false);
        // The text attribute is optional; without it no text is set on the menu.
        if (const char* text = editor->getStringAttribute(attributes, "text")) setTextWithLineBreaks(menu, text);
        return menu;
    }
    if (is("CPresetSubMenu")) return new nVanePresetSubMenu(rect, listener, tag);
    // The menu draws from the font and background bitmaps given as attributes, and is tied to the
    // preset name tag from the context.
    if (is("CPresetMenu"))
        return new CPresetMenu(rect, listener, tag, editor->getBitmapAttribute(attributes, "font"),
                               context.presetNameTag, editor->getBitmapAttribute(attributes, "background"));
    if (is("CTTPresetMenu")) return new CTTPresetMenu(rect, listener, tag, context.presetNameTag, font);
    if (is("MidiPortSelect")) {
        // The editor attaches the port menu later.
        return new MidiPortSelectControl(rect, listener, tag, editor->getFrame(), editor, float(integer("colonXPos")),
                                         font, editor->getStringAttribute(attributes, "label"), nullptr);
    }
    // Names not listed here are not text widgets.
    return nullptr;
}
