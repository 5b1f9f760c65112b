#pragma once
// Letting go of a press that a cell holds when the press must be abandoned
// (the rows under it are rebuilt or leave): the cell ends its gesture as a
// cancel, not as a click, as each control forgets a press whose release
// never comes (a field or a fader ends its drag, the pointer shows again and
// the edit gesture ends; a push button returns to 0 and ends its gesture
// without reporting a click); a table row passes the cancel to the cell it
// holds.

class CView;

void cancelHeldPress(CView* holder);
