#pragma once
// Every widget family of the framework, registered by layout type name.

class WidgetRegistry;

void registerFrameworkWidgets(WidgetRegistry& registry);
