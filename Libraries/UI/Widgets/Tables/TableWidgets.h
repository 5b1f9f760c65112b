#pragma once
// The layout names of the table family: "TableContainer", "nBypassButton"
// and "nLinkButton".

class WidgetRegistry;

void registerTableWidgets(WidgetRegistry& registry);
