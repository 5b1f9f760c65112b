#pragma once
// The value-row family's layout names: "ControlText", "ControlNameText",
// "MultiLineControlNameText", "ControlButton", "ControlMenu",
// "DynamicControlMenu", "ControlFader", "DualControlText",
// "LinkedControlText" and "SnappedLinkedControlText". Stepped rows take the
// parameter's step count and the normalised size of one step from the
// effect.

class WidgetRegistry;

void registerValueWidgets(WidgetRegistry& registry);
