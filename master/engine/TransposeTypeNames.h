#pragma once
// The names of a Transpose macro's types, as its TYPE field shows them and
// takes them typed: 0 moves every step up the scale's own steps (the tonic
// with them), 1 changes the mode on the same tonic, 2 shifts the keys over
// the unchanged scale, 3 modulates (mode and keys), 4 is 0 with the
// ADAPTIVE switch deciding which intervals it moves by.

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string>
#include <strings.h>

namespace rareri {

inline constexpr std::array<const char*, 5> kTransposeTypeNames = {"TRANSPOSE", "MODE", "SHIFT KEYS", "MODULATE",
                                                                   "TRANSPOSE ALT"};

inline const char* transposeTypeName(int type)
{
    return kTransposeTypeNames[size_t(std::clamp(type, 0, int(kTransposeTypeNames.size()) - 1))];
}

// The type a typed name stands for (any case, blanks around it ignored).
inline std::optional<int> transposeTypeOfName(const char* text)
{
    std::string name = text ? text : "";
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!name.empty() && blank(static_cast<unsigned char>(name.back()))) name.pop_back();
    const size_t start = static_cast<size_t>(
        std::find_if_not(name.begin(), name.end(), [&](char c) { return blank(static_cast<unsigned char>(c)); }) -
        name.begin());
    for (size_t t = 0; t < kTransposeTypeNames.size(); ++t)
        if (strcasecmp(name.c_str() + start, kTransposeTypeNames[t]) == 0) return int(t);
    return std::nullopt;
}

}  // namespace rareri
