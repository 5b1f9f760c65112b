#pragma once
// One stored scale-creator parameter value. Which of the three forms is used
// depends on the value type of the parameter's spec; the unused parts stay
// zero in default cells.

#include <cstdint>

#include "master/Plug/Ratio.h"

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
