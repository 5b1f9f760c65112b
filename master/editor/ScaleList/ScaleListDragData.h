#pragma once
// The "scalelist" private drag data: the rows of a drag out of the list, as
// JSON text with the engine's header. Only the list that made it takes it
// back (other instances receive the dragged scales as files): besides the
// header the text carries a token drawn when the list was made, and both
// must match. Rows are kept once each, in range and ascending.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class PlugBaseJSON;

namespace rareri {

class ScaleListDragData {
public:
    explicit ScaleListDragData(PlugBaseJSON& plug);

    std::string write(const std::vector<int32_t>& rows) const;
    // The rows of data made by this list, for a list of count rows; none for
    // anything else (another instance, damaged or oversized text, no rows).
    std::optional<std::vector<int32_t>> read(const void* bytes, size_t length, int count) const;

    static constexpr size_t kMaxLength = 65536;

private:
    PlugBaseJSON& plug;
    std::string token;
};

}  // namespace rareri
