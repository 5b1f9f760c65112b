#include "Libraries/UI/Editor/FrameworkWidgets.h"

#include "Libraries/UI/Preferences/PreferenceWidgets.h"
#include "Libraries/UI/Widgets/Buttons/ButtonWidgets.h"
#include "Libraries/UI/Widgets/Faders/FaderWidgets.h"
#include "Libraries/UI/Widgets/Labels/LabelWidgets.h"
#include "Libraries/UI/Widgets/Menus/MenuWidgets.h"
#include "Libraries/UI/Widgets/Meters/MeterWidgets.h"
#include "Libraries/UI/Widgets/Pages/PageWidgets.h"
#include "Libraries/UI/Widgets/Tables/TableWidgets.h"
#include "Libraries/UI/Widgets/Text/TextWidgets.h"
#include "Libraries/UI/Widgets/Toggles/ToggleWidgets.h"
#include "Libraries/UI/Widgets/Tooltips/TooltipWidgets.h"
#include "Libraries/UI/Widgets/Values/ValueWidgets.h"

void registerFrameworkWidgets(WidgetRegistry& registry)
{
    registerPageWidgets(registry);
    registerLabelWidgets(registry);
    registerButtonWidgets(registry);
    registerTextWidgets(registry);
    registerMenuWidgets(registry);
    registerTooltipWidgets(registry);
    registerPreferenceWidgets(registry);
    registerTableWidgets(registry);
    registerFaderWidgets(registry);
    registerMeterWidgets(registry);
    registerToggleWidgets(registry);
    registerValueWidgets(registry);
}
