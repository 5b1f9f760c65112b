#pragma once
// The twelve value curves that map a parameter's plain value (minimum ..
// maximum) to the normalised value 0..1 a host sees, and back. Stepped curves
// give each integer plain value its own band of the normalised range.

#include <cstdint>

enum PlugCurve : int64_t {
    kCurveLinear = 0,
    kCurveLogarithmic = 1,
    kCurveSquare = 2,
    kCurveCube = 3,
    kCurveIntegerSteps = 4,
    kCurveStepsOfSix = 5,
    kCurveOnOff = 6,
    kCurveStepsOfTwelve = 7,
    kCurveBipolarCube = 8,
    kCurvePowersOfTwo = 9,
    kCurveRoundedLinear = 10,
    kCurveQuartic = 11,
};

// Plain to normalised: the plain value is clamped to [minimum, maximum] first,
// the result to [0, 1]; an unknown curve (or a degenerate range) gives 0.
float plainToNormalised(int64_t curve, float plain, float minimum, float maximum);

// Normalised to plain: the normalised value is clamped to [0, 1] first, the
// result to [minimum, maximum]; an unknown curve gives minimum.
float normalisedToPlain(int64_t curve, float normalised, float minimum, float maximum);

// Number of steps a host should offer (0: continuous).
int32_t curveStepCount(int64_t curve, float minimum, float maximum);

// Plain distance between two neighbouring steps.
int32_t curveStepSize(int64_t curve);
