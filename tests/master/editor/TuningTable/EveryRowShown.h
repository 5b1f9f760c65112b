#pragma once
// The tuning table of an open editor laid out, then made tall enough that
// every row of a 12-step scale has a view: no layout at a later idle step
// sizes it again.

#include "master/editor/PlugEd.h"
#include "master/editor/TuningTable/TuningTable.h"

inline void showEveryRow(rareri::PlugEd& editor, rareri::TuningTable& table)
{
    editor.relayout();
    CRect tall = table.getViewSize();
    tall.bottom = tall.top + 14 * rareri::TuningTable::kRowHeight;
    table.setViewSize(tall);
    table.setMouseableArea(tall);
    table.rebuild(false, true);
}
