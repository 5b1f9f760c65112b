/*
 * Declares the hook that adds the tiled buttons and menus to a widget registry.
 */
#pragma once

class WidgetRegistry;

void registerTileWidgets(WidgetRegistry& registry);
