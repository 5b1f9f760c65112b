#pragma once
// The private drag data of tuning-table rows: a JSON object with the sending
// instance's header and "tuningtable", the table steps of the dragged rows in
// the order the table shows them. Readers (the keyboard, the macro lists)
// accept only data whose header matches their own product and whose steps
// are whole numbers within 0..2048; anything else, or a text longer than
// kMaxTuningDragBytes, is refused whole.

#include <functional>
#include <optional>
#include <string>
#include <vector>

class CDragContainer;
class PlugBaseJSON;

namespace rareri {

inline constexpr const char* kTuningTableDragKey = "tuningtable";
inline constexpr int kLargestTableStep = 2048;
// The data of every step of the table takes about 12 KB; a longer text is
// refused before it is parsed (parsed, each value takes about 80 bytes).
inline constexpr int kMaxTuningDragBytes = 65536;

// The formatted JSON text; none when no step is given.
std::optional<std::string> writeTuningTableDragText(PlugBaseJSON& plug, const std::vector<int>& steps);
// The words of the drag picture: "Step " or "Steps ", then the table steps in
// ascending order, each once, joined by ", ", a run of three or more written
// "a-b"; 0 is "Tonic" and stepCount "Period". Steps outside 0..stepCount are
// left out; empty when none is left.
std::string tuningDragPictureText(std::vector<int> steps, int stepCount);
// The steps of a drag item; none for anything that is not such data from
// this product.
std::optional<std::vector<int>> readTuningTableDragData(PlugBaseJSON& plug, const void* bytes, int size);
// The steps of the first private item of the drag that is such data (and
// whose steps accepts takes, when given); none when no item is. The one
// reader of dragged table rows.
std::optional<std::vector<int>>
draggedTuningTableSteps(CDragContainer* drag, PlugBaseJSON& plug,
                        const std::function<bool(const std::vector<int>&)>& accepts = {});

}  // namespace rareri
