#pragma once
// The preference pages and panels by layout type name: "Preferences" (the
// global-preference page), "PreferencesPanel", "UIPreferences" and
// "UIGraphPreferences".

class WidgetRegistry;

void registerPreferenceWidgets(WidgetRegistry& registry);
