#pragma once
// The tooltip views by layout type name; each is handed to its editor, which
// keeps it.

class WidgetRegistry;

void registerTooltipWidgets(WidgetRegistry& registry);
