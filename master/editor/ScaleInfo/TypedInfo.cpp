#include "master/editor/ScaleInfo/TypedInfo.h"

#include "master/engine/RareriEditorTags.h"
#include "master/model/Ratio.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace rareri {

namespace {

// The whole text as one finite number (surrounding blanks allowed).
std::optional<double> number(const std::string& text)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    const double value = std::strtod(begin, &end);
    if (end == begin) return std::nullopt;
    while (*end && std::isspace(static_cast<unsigned char>(*end))) ++end;
    if (*end || !std::isfinite(value)) return std::nullopt;
    return value;
}

// "a/b" or a plain number, positive.
std::optional<double> ratio(const std::string& text)
{
    const size_t slash = text.find('/');
    if (slash == std::string::npos) {
        const std::optional<double> value = number(text);
        return value && *value > 0 ? value : std::nullopt;
    }
    const std::optional<double> num = number(text.substr(0, slash)), den = number(text.substr(slash + 1));
    if (!num || !den || *num <= 0 || *den <= 0) return std::nullopt;
    return *num / *den;
}

}  // namespace

std::optional<int> parseKey(const std::string& text, int octaveOffset)
{
    if (const std::optional<double> plain = number(text)) {
        if (*plain < 0 || *plain > 127 || *plain != std::floor(*plain)) return std::nullopt;
        return int(*plain);
    }
    static constexpr int kPitchClass[] = {9, 11, 0, 2, 4, 5, 7};  // A..G
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i >= text.size()) return std::nullopt;
    const int letter = std::toupper(static_cast<unsigned char>(text[i])) - 'A';
    if (letter < 0 || letter > 6) return std::nullopt;
    int pitch = kPitchClass[letter];
    ++i;
    if (i < text.size() && text[i] == '#') {
        ++pitch;
        ++i;
    } else if (i < text.size() && text[i] == 'b') {
        --pitch;
        ++i;
    }
    const std::optional<double> octave = number(text.substr(i));
    if (!octave || *octave != std::floor(*octave)) return std::nullopt;
    const double key = (*octave - octaveOffset) * 12 + pitch;
    if (key < 0 || key > 127) return std::nullopt;
    return int(key);
}

std::optional<double> parseFrequency(const std::string& text)
{
    const std::optional<double> hz = number(text);
    if (!hz || *hz < 0.001 || *hz > 22000.0) return std::nullopt;
    return hz;
}

std::optional<float> typedInfoValue(int tag, const std::string& text, const LIMConvert& measure,
                                    const std::vector<int>& refChoices, int octaveOffset)
{
    switch (tag) {
        case kSteps:
        case kMapSize:
        case kMapSizeSnap: {
            const std::optional<double> n = number(text);
            if (!n || *n != std::floor(*n)) return std::nullopt;
            return float(*n);
        }
        case kMapStartKey: {
            const std::optional<int> key = parseKey(text, octaveOffset);
            return key ? std::optional<float>(float(*key)) : std::nullopt;
        }
        case kRefKey: {
            const std::optional<int> key = parseKey(text, octaveOffset);
            if (!key) return std::nullopt;
            const auto found = std::find(refChoices.begin(), refChoices.end(), *key);
            if (found == refChoices.end()) return std::nullopt;
            return float(found - refChoices.begin());
        }
        case kRefFreq: {
            const std::optional<double> hz = parseFrequency(text);
            return hz ? std::optional<float>(float((*hz - 0.001) / 21999.999)) : std::nullopt;
        }
        case kScaleInfoPeriod: {
            const std::optional<double> r = ratio(text);
            return r ? std::optional<float>(float(ratioToSliderValue({*r, 1.0}))) : std::nullopt;
        }
        case kScaleInfoPeriodLog: {
            const std::optional<double> units = number(text);
            if (!units) return std::nullopt;
            const double r = measure.unitsToValue(*units);
            if (!std::isfinite(r) || r <= 0) return std::nullopt;
            return float(ratioToSliderValue({r, 1.0}));
        }
        default: return std::nullopt;
    }
}

}  // namespace rareri
