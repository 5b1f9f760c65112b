#pragma once
// The gallery's demonstration table: a table container with headings over
// a lazy table of 2,049 rows (row number, a value per row, an on/off
// column), multiple selection, keyboard on. Built straight into the frame
// while layouts cannot name tables yet.

class CFrame;
class CControlListener;
class VGEditor;

// The first tag of the value column; its texts are the demo's own.
constexpr int kTableDemoFirstTag = 20000;
void addTableDemo(CFrame* frame, CControlListener* listener, VGEditor* editor);
