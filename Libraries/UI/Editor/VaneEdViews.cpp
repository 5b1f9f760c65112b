// VaneEd: the framework's widgets by layout type name. Names are matched
// without regard to case; a name without a widget here makes nothing, so
// the layout element and its children are skipped.

#include "Libraries/PlugBase/PlugBaseJSON.h"
#include "Libraries/UI/Editor/EditorCaches.h"
#include "Libraries/UI/Widgets/Pages/LayoutControls.h"
#include "Libraries/UI/Statics/PresetFolders.h"
#include "Libraries/UI/Widgets/Pages/SetupWindow.h"
#include "Libraries/UI/Widgets/Buttons/TextValueButtons.h"
#include "Libraries/UI/Widgets/Text/TextWidgetFactory.h"
#include "Libraries/UI/Editor/VaneEd.h"
#include "Libraries/UI/Preferences/VanePreferences.h"
#include "Libraries/UI/Widgets/Pages/nPage.h"
#include "Libraries/UI/Widgets/Buttons/nResizeBox.h"

#include <strings.h>

// A layout colour written 0xRRGGBB as a kit colour word (red in the low
// byte, opaque).
uint32_t kitColourFromLayout(unsigned rgb) { return kitWordFromRgb(rgb); }

// Checks the framework's own element types first, then text widgets, then buttons and labels.
CView* VaneEd::createView(const char* name, const CRect& rect, CControlListener* listener, int tag, CViewContainer*,
                          const CPoint&, const CPoint&, char** attributes)
{
    auto is = [name](const char* candidate) { return name && strcasecmp(name, candidate) == 0; };
    auto integer = [&](const char* key) { return getIntAttribute(attributes, key); };
    // A hex value of 0 gives 0 instead of being converted into a kit colour.
    auto colour = [&](const char* key) {
        const unsigned hex = getHexAttribute(attributes, key);
        return hex ? kitColourFromLayout(hex) : 0u;
    };

    if (is("nPage")) return new nPage(rect, frame, tag, integer("pagenumber"), nullptr, colour("fill"));
    if (is("nPageR")) return new nPageR(rect, frame, tag, integer("pagenumber"));
    if (is("nDraggablePage"))
        return new nDraggablePageTiled(rect, frame, tag, integer("pagenumber"),
                                       getBitmapAttribute(attributes, "background"));
    if (is("nPageSelect")) return new nPageSelect(rect, listener, tag, integer("val"));
    if (is("Section")) return new nSection(rect, frame, unsigned(integer("colour")), tag, false);
    if (is("Separator")) return new nSeparator(rect, unsigned(integer("colour")));
    if (is("nDarken")) return new nDarken(rect, tag, listener, 204, 0, true);
    // A vertical marker in a fixed colour, with tag 0, that ignores the mouse.
    if (is("RedLine")) {
        auto* marker = new nVerticalMarker(rect, 0xff0c214a);
        marker->setTag(0);
        marker->setMouseEnabled(false);
        return marker;
    }
    // The resize box always takes the shared resize tag, whatever the layout says, so valueChanged
    // routes it to resizeByPointer.
    if (is("nResizeBox")) return new nResizeBox(rect, listener, guiTags.resize);
    if (is("SetupWindow")) return new SetupWindow(rect, listener, tag, getTTFont("Montserrat-Bold"));
    // The preferences page reports through the prefsChange tag, which makes valueChanged apply the
    // global preferences.
    if (is("Preferences"))
        return new VanePreferences(rect, frame, guiTags.prefsChange, listener, this, getTTFont("Montserrat-Bold"),
                                   getStringAttribute(attributes, "pages"), integer("numPages"));
    // Stepped host parameters pass their step count to the text widget; other tags pass 0.
    const int stepCount = plug && isHostParameter(tag) ? plug->getStepCount(tag) : 0;
    if (CView* view = makeTextWidget(this, name, rect, listener, tag, attributes, {stepCount, guiTags.presetName}))
        return view;
    // Used when no text widget was made for the name.
    return createButtonOrLabelView(name, rect, listener, tag, attributes);
}
