/*
 * Fills one widget registry with the framework's own widget families by calling each family's
 * registration function in turn, so that a layout can name any of their types.
 */
#include "Libraries/UI/Editor/FrameworkWidgets.h"

#include "Libraries/UI/Preferences/PreferenceWidgets.h"
#include "Libraries/UI/Widgets/Buttons/ButtonWidgets.h"
#include "Libraries/UI/Widgets/Calipers/CaliperWidgets.h"
#include "Libraries/UI/Widgets/Faders/FaderWidgets.h"
#include "Libraries/UI/Widgets/Keyboard/KeyboardWidgets.h"
#include "Libraries/UI/Widgets/Labels/LabelWidgets.h"
#include "Libraries/UI/Widgets/Menus/MenuWidgets.h"
#include "Libraries/UI/Widgets/Meters/MeterWidgets.h"
#include "Libraries/UI/Widgets/Overlays/OverlayWidgets.h"
#include "Libraries/UI/Widgets/Pages/PageWidgets.h"
#include "Libraries/UI/Widgets/Panels/PanelWidgets.h"
#include "Libraries/UI/Widgets/Tables/TableWidgets.h"
#include "Libraries/UI/Widgets/Text/TextWidgets.h"
#include "Libraries/UI/Widgets/Tiles/TileWidgets.h"
#include "Libraries/UI/Widgets/Toggles/ToggleWidgets.h"
#include "Libraries/UI/Widgets/Tooltips/TooltipWidgets.h"
#include "Libraries/UI/Widgets/Values/ValueWidgets.h"

// Each call adds a family's layout type names to the registry passed in; nothing here checks or
// resolves overlapping names, which is left to the registry's add. The registry must be filled
// before a layout naming these types is built from it.
void registerFrameworkWidgets(WidgetRegistry& registry)
{
    registerPageWidgets(registry);
    registerLabelWidgets(registry);
    registerButtonWidgets(registry);
    registerTextWidgets(registry);
    registerMenuWidgets(registry);
    registerTooltipWidgets(registry);
    registerPreferenceWidgets(registry);
    registerCaliperWidgets(registry);
    registerFaderWidgets(registry);
    registerKeyboardWidgets(registry);
    registerMeterWidgets(registry);
    registerOverlayWidgets(registry);
    registerPanelWidgets(registry);
    registerTableWidgets(registry);
    registerTileWidgets(registry);
    registerToggleWidgets(registry);
    registerValueWidgets(registry);
}
