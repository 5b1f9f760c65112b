#pragma once
// Pages, page selectors, sections, separators, overlays and the setup window
// by layout type name.

class WidgetRegistry;

void registerPageWidgets(WidgetRegistry& registry);
