#pragma once
// The private drag data of tuning-table rows: a JSON object with the sending
// instance's header and "tuningtable", the table steps of the dragged rows in
// the order the table shows them. Readers (the keyboard, the macro lists)
// accept only data whose header matches their own product and whose steps
// are whole numbers within 0..2048; anything else is refused whole.

#include <optional>
#include <string>
#include <vector>

class PlugBaseJSON;

namespace rareri {

inline constexpr const char* kTuningTableDragKey = "tuningtable";
inline constexpr int kLargestTableStep = 2048;

// The formatted JSON text; none when no step is given.
std::optional<std::string> writeTuningTableDragText(PlugBaseJSON& plug, const std::vector<int>& steps);
// The steps of a drag item; none for anything that is not such data from
// this product.
std::optional<std::vector<int>> readTuningTableDragData(PlugBaseJSON& plug, const void* bytes, int size);

}  // namespace rareri
