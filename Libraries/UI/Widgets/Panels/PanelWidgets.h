/*
 * Declares the function that adds the panel widget factories to a registry.
 */
#pragma once

class WidgetRegistry;

void registerPanelWidgets(WidgetRegistry& registry);
