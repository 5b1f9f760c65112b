#pragma once
// The tooltip text of a tag in the master's editor, from the active scale,
// the scale creators and the preference schema; and the tag whose help
// shows at a point of the window.

#include <string>

class CFrame;
struct CPoint;

namespace rareri {

class PlugEd;

std::string masterTooltipText(PlugEd& editor, int tag);

// The help tag at a frame point: the control's tag there; in a table, which
// takes the pointer for its rows, the tag of the cell (or add marker) under
// it when that has one; for the keyboard, which draws its keys itself rather
// than holding controls, the key's (kGUIKey) or the keyboard's own
// (kGUIKeyboard: its scroll bar and the space around the keys).
int helpTagAt(CFrame* frame, const CPoint& where, int controlTag);
// The tag of the control at a frame point whose help shows: its own, but a
// tuning graph's while a drag lends the graph the dragged step's tag.
int controlHelpTagAt(CFrame* frame, const CPoint& where, int controlTag);

}  // namespace rareri
