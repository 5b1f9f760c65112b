#pragma once
// The global-preference page by layout type name ("Preferences").

class WidgetRegistry;

void registerPreferenceWidgets(WidgetRegistry& registry);
