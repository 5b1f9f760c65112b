#pragma once
// The kit's views by layout type name: containers, buttons, knobs, sliders,
// switches, text displays and meters, made with the kit's constructors.

class WidgetRegistry;

void registerKitWidgets(WidgetRegistry& registry);
