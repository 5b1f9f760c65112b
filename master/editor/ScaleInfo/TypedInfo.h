#pragma once
// The typed text of the snapped map-size field: a whole count. (The other
// scale settings read the editor's own grammar.)

#include <optional>
#include <string>

namespace rareri {

// The whole text as one whole number (surrounding blanks allowed); none for
// any other text.
std::optional<int> typedCount(const std::string& text);

}  // namespace rareri
