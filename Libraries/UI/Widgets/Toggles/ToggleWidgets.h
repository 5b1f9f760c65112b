#pragma once
// The toggle family's layout names: "MuteButton", "selectorTab" and
// "nResizeBoxXY" (which answers to the editor's resize tags, whatever the
// layout's tag says).

class WidgetRegistry;

void registerToggleWidgets(WidgetRegistry& registry);
