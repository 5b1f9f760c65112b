#pragma once
// The meter family's layout names: "CVU", "CVUOut", "CVUGR" and
// "CMeterText", each with the bundle's pixel-font strip (bitmap 101), and
// "CTTVU" with TrueType labels.

class WidgetRegistry;

void registerMeterWidgets(WidgetRegistry& registry);
