#pragma once
// The fader family's layout names: "nFader", "nFaderH", "LineFader" and
// "VLineFader".

class WidgetRegistry;

void registerFaderWidgets(WidgetRegistry& registry);
