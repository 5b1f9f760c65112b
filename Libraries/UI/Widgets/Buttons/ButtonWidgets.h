#pragma once
// Text-value buttons, selector strips, kick and drag buttons and the resize
// box by layout type name.

class WidgetRegistry;

void registerButtonWidgets(WidgetRegistry& registry);
