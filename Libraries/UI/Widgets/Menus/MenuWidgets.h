#pragma once
// The option, dynamic, preset and MIDI port menus by layout type name.

class WidgetRegistry;

void registerMenuWidgets(WidgetRegistry& registry);
