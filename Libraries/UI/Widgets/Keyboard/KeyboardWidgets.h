/*
 * Declares the hook that adds the keyboard widget to a widget registry.
 */
#pragma once

class WidgetRegistry;

void registerKeyboardWidgets(WidgetRegistry& registry);
