#pragma once
// TuningTableRow: one row of the tuning table, showing the table step its
// table maps its row index to. Every tuning cell of the row holds the step's
// position on the ±20-octave axis and shows it as ratio, measure, frequency
// or interval (the editor makes the texts by tag); the tonic's frequency cell
// holds the reference frequency instead. A reset-modifier click on a tuning
// cell posts the record that brings the step back to its saved value; a drag
// that starts on the row's label or key drags the selected rows out.

#include "Libraries/UI/Widgets/Tables/nTableRow.h"

#include <initializer_list>
#include <utility>

namespace rareri {

class TuningTable;

class TuningTableRow : public nTableRow {
public:
    TuningTableRow(const CRect& rect, CFrame* frame, TuningTable* table, CControlListener* listener, VGEditor* editor,
                   float rowHeight, const stbtt_fontinfo* font, int rowNumber);

    void buildCells(long tag) override;
    void updateCells(long tag) override;
    // Every tuning cell but the macro adjustment takes value (on the tonic
    // row only the frequency cell: its ratio is 1/1 whatever moved); the
    // label's mark and the display-only cells are read again.
    void setRowValue(float value) override;
    // The cells whose texts derive from other rows or settings (frequency,
    // key, macro adjustment) make their texts again.
    void refreshDerivedCells();
    // The interval cell makes its text again (the step below moved).
    void refreshIntervalCells();
    // Every cell reads the scale's values of the row's step again.
    void refreshValues() { fillCells(); }
    // The cells take the table's disabled state whenever they are filled.
    void setDisabled(bool) override {}
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, int32_t buttons) override;
    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    // The dragged rows' steps as words (a new bitmap; null with none).
    CBitmap* getDragBitmap() override;
    bool isTypeOf(std::string_view name) const override
    {
        return name == "TuningTableRow" || nTableRow::isTypeOf(name);
    }

    int step() const;
    // The row is shown and its step sounds.
    bool isSounding() const;
    // The sounding dot at x of the table's coordinates (the table puts it
    // beside the row, in its margin, where no cell is).
    void drawSoundingDot(CDrawContext* context, CCoord x) const;

private:
    // The current and saved values of the step, read under the scale's lock.
    struct StepValues {
        int stepCount = 0;
        float value = 0.5f;
        float saved = 0.5f;
        bool modified = false;
        float refFreq = 0;
        float savedRefFreq = 0;
    };
    StepValues readValues() const;
    // Brings the cells in line with the table's columns (making, placing or
    // removing them) and has them show the row's step.
    void fillCells();
    // Every cell whose tag lies in one of the ranges sets its own value
    // again, with the row as the texts' context.
    void refreshTagRanges(std::initializer_list<std::pair<int, int>> ranges);
    // Posts the record that resets the step; false when it is at its saved value.
    bool postReset();

    TuningTable* tuning;
    CPoint pressPoint;
    bool rowPressed = false;
    float backingScale = 1;  // of the last drawing
};

}  // namespace rareri
