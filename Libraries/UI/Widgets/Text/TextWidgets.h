#pragma once
// The value and name text fields by layout type name.

class WidgetRegistry;

void registerTextWidgets(WidgetRegistry& registry);
