/*
 * Registers the three tooltip views. Each factory builds its view with a fixed font, hands it to
 * the editor's keepServiceView under its own slot, and returns it to the layout.
 */
#include "Libraries/UI/Widgets/Tooltips/TooltipWidgets.h"

#include "Libraries/UI/Editor/EditorCaches.h"
#include "Libraries/UI/Editor/VGEditor.h"
#include "Libraries/UI/Widgets/Base/TextLabelSlot.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Libraries/UI/Widgets/Tooltips/Tooltips.h"

void registerTooltipWidgets(WidgetRegistry& registry)
{
    registry.add("MouseoverTooltip", [](const LayoutElement& e) -> CView* {
        // Both tag text views take tag -1 whatever the layout says; this one is left-aligned (0),
        // medium size, with up to 2 lines.
        auto* tooltip = new MouseoverTooltip(e.rect, e.listener, -1, &e.editor, getTTFont("OpenSans-Regular"), 0,
                                             float(mediumFontSize), 2);
        e.editor.keepServiceView(VGEditor::ServiceView::mouseoverTooltip, tooltip);
        return tooltip;
    });
    registry.add("SliderTooltip", [](const LayoutElement& e) -> CView* {
        auto* tooltip = new SliderTooltip(e.rect, e.listener, -1, &e.editor, getTTFont("OpenSans-Regular"));
        e.editor.keepServiceView(VGEditor::ServiceView::sliderTooltip, tooltip);
        return tooltip;
    });
    registry.add("ToolTips", [](const LayoutElement& e) -> CView* {
        // ToolTips keeps the layout tag, which its click handling needs, since a negative tag lets
        // clicks pass. Its constructor takes no listener, so it is set afterwards.
        auto* tooltips =
            new nToolTips(e.rect, e.tag, getTTFont("Montserrat-Bold"), textColour(128, 128, 128), 0xff808080, false);
        tooltips->setListener(e.listener);
        e.editor.keepServiceView(VGEditor::ServiceView::toolTips, tooltips);
        return tooltips;
    });
}
