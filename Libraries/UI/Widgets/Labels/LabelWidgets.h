#pragma once
// Static labels, titles, big texts, section labels, text displays and the
// rounded frame by layout type name.

class WidgetRegistry;

void registerLabelWidgets(WidgetRegistry& registry);
