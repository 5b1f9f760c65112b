#pragma once
// The number ranges of the master editor's tags that the control dispatch and
// the typed entry tell apart: cells of the tuning table by column, scale-list
// cells, export-location cells and the scale creators' parameter families.

namespace rareri {

inline constexpr int kMaxTableSteps = 2048;

// Tuning-table columns: base is the tonic row, base + 1 + i the cell of step
// index i.
inline constexpr int kTonicRatio = 2000;
inline constexpr int kStep1Ratio = 2001;
inline constexpr int kTonicLog = 5000;
inline constexpr int kStep1Log = 5001;
inline constexpr int kTonicFreq = 8000;
inline constexpr int kStep1Freq = 8001;
inline constexpr int kTonicInterval = 11000;
inline constexpr int kStep1Interval = 11001;

inline constexpr int kScale0Name = 1000;
inline constexpr int kScale0Type = 1500;
inline constexpr int kExportTableLocation = 80000;
inline constexpr int kExportTableRows = 100;

// Scale-creator parameter p of creator c: its value, its option menu, and a
// step through its options.
inline constexpr int kCreatorParamBase = 100000;
inline constexpr int kCreatorMenuBase = 1000000;
inline constexpr int kCreatorStepBase = 2000000;
inline constexpr int kCreatorStride = 1000;

// The step index of a cell tag of the column at base (tonic row tag), -1 when
// the tag is not one of that column's step cells.
inline int stepIndexOfCell(int tag, int base)
{
    const int index = tag - base - 1;
    return index >= 0 && index < kMaxTableSteps ? index : -1;
}

// Scale-information fields the typed entry of cells also handles.
inline constexpr int kScaleName = 563;
inline constexpr int kScaleInfo = 564;
inline constexpr int kSteps = 565;
inline constexpr int kMapSize = 566;
inline constexpr int kMapStartKey = 567;
// MAP SIZE's plain drag and wheel, through the listed sizes.
inline constexpr int kMapSizeSnap = 568;
inline constexpr int kRefKey = 569;
inline constexpr int kRefFreq = 570;
inline constexpr int kScaleInfoPeriod = 571;
inline constexpr int kScaleInfoPeriodLog = 572;
// The setup page's custom comma, typed after "Custom...".
inline constexpr int kCustomCommaRatio = 785;

}  // namespace rareri
