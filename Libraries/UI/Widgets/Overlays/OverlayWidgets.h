/*
 * Declares the function that adds the overlay widgets to a registry.
 */
#pragma once

class WidgetRegistry;

void registerOverlayWidgets(WidgetRegistry& registry);
