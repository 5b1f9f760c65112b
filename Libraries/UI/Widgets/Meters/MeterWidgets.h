#pragma once
// The meter family's layout names: "CVU", "CVUOut", "CVUGR" and
// "CMeterText", each with the bundle's pixel-font strip (bitmap 101).

class WidgetRegistry;

void registerMeterWidgets(WidgetRegistry& registry);
