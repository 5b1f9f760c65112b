#pragma once
// The text fields and menus of the editor's layout by type name (matched
// without regard to case): null for a name that is not one of them.

#include "Platform/kit/KitTypes.h"

class CControlListener;
class CView;
class VGEditor;

// What the widgets take from the editor besides its attributes.
struct TextWidgetContext {
    // The steps of the tag's parameter (0 for continuous values and tags that
    // are not parameters).
    int stepCount = 0;
    // The editor's tag of the preset name.
    int presetNameTag = 519;
};

// attributes as the editor's layout gives them.
CView* makeTextWidget(VGEditor* editor, const char* name, const CRect& rect, CControlListener* listener, int tag,
                      char** attributes, const TextWidgetContext& context);
