/*
 * Declares the hook that adds the caliper widget factories to a registry.
 */
#pragma once

class WidgetRegistry;

void registerCaliperWidgets(WidgetRegistry& registry);
