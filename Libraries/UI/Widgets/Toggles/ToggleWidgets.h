#pragma once
// The toggle family's layout names: "MuteButton" and "nResizeBoxXY" (which
// answers to the editor's resize tags, whatever the layout's tag says).

class WidgetRegistry;

struct ResizeTags {
    int x = 508;
    int y = 509;
};

void registerToggleWidgets(WidgetRegistry& registry, ResizeTags tags = {});
