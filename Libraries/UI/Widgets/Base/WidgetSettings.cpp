/*
 * Holds the shared widget settings with their defaults and maps the modifier preference onto them.
 */
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"

#include "Platform/kit/KitTypes.h"

#include <strings.h>

int32_t resetModifier = kControl;
int32_t fineModifier = kShift;
int32_t altModifier = kAlt;
int32_t largeFontSize = 12;
int32_t mediumFontSize = 11;
uint8_t meterBackgroundByte = 0;
int32_t smallFontSize = 10;

void applyModifierPreference(const char* proToolsOptShift)
{
    // strcasecmp compares the whole string, so values such as "On " or "Only" count as off.
    bool proTools = proToolsOptShift && strcasecmp(proToolsOptShift, "On") == 0;
    resetModifier = proTools ? kAlt : kControl;
    fineModifier = proTools ? kControl : kShift;
    altModifier = proTools ? kShift : kAlt;
}
