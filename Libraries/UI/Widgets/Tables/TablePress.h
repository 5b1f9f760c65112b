#pragma once
// Letting go of a press that a cell holds when the press must be abandoned
// (the rows under it are rebuilt or leave): the cell ends its gesture as a
// cancel, not as a click. A value field ends its drag (the pointer shows
// again, the edit gesture ends); a push button returns to 0 without
// reporting a click; a table row passes the cancel to the cell it holds.

class CView;

void cancelHeldPress(CView* holder);
