#pragma once
// One stored scale-creator parameter value. Which of the three forms is used
// depends on the value type of the parameter's spec; the unused parts stay
// zero in default cells.

#include <cstdint>
#include <string>

#include "master/model/Ratio.h"

namespace rareri {

// Value types of creator parameter specs.
inline constexpr int32_t kCreatorValueInt = 0;
inline constexpr int32_t kCreatorValueFloat = 1;
inline constexpr int32_t kCreatorValueRatio = 2;

struct CreatorValue {
    int32_t intValue = 0;
    float floatValue = 0.0f;
    Ratio ratio{0.0, 0.0};

    static CreatorValue fromInt(int32_t v)
    {
        CreatorValue c;
        c.intValue = v;
        return c;
    }
    static CreatorValue fromFloat(float v)
    {
        CreatorValue c;
        c.floatValue = v;
        return c;
    }
    static CreatorValue fromRatio(double num, double den)
    {
        CreatorValue c;
        c.ratio = Ratio{num, den};
        return c;
    }
};

// Display kinds of a parameter spec, read by the editor.
inline constexpr int32_t kCreatorDisplayPlain = 0;
inline constexpr int32_t kCreatorDisplayOptionMenu = 1;   // fixed item list in `unit`
inline constexpr int32_t kCreatorDisplayDynamicMenu = 3;  // items built on demand

// Description of one parameter of a group.
struct CreatorParamSpec {
    int32_t valueType = kCreatorValueInt;
    CreatorValue minimum;
    CreatorValue maximum;
    CreatorValue defaultValue;
    std::string name;
    std::string unit;  // unit text, or menu items separated by "\\n"
    std::string altUnit;
    int32_t precision = 0;
    int32_t altPrecision = 0;
    double coarseStep = 1.0;
    double fineStep = 0.1;
    double dragFactor = 1.0;
    int64_t curve = 4;
    int32_t displayKind = kCreatorDisplayPlain;
};

}  // namespace rareri
