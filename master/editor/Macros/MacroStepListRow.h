#pragma once
// A row of the macro step or discrete list: its RANGE or VALUE cell is a
// tuning value cell, which reads a ratio such as 81/80 as one number and
// drags by the tuning cells' steps (coarse 0.05, fine 0.0005 of the
// ±20-octave axis, swapped by "Default Tuning Adjust").

#include "Libraries/UI/Widgets/Tables/nTableRow.h"

#include <utility>

namespace rareri {

class MacroStepListRow : public nTableRow {
public:
    MacroStepListRow(const CRect& rect, CFrame* frame, long tag, CControlListener* listener, VGEditor* editor,
                     float rowHeight, float cellInset, nTable* table, const stbtt_fontinfo* font, int rowNumber,
                     std::pair<double, double> adjustSteps);

    void buildCells(long tag) override;
    // New coarse and fine drag steps for the value cells.
    void setAdjustSteps(double coarse, double fine);

private:
    // The value columns' plain cells become tuning value cells.
    void useTuningCells();

    std::pair<double, double> adjustSteps;
};

}  // namespace rareri
