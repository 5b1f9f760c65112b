#pragma once
// A stand-in for the master engine: counts the scale notifications and
// answers a fixed transpose offset.

#include "master/model/EngineServices.h"
#include "master/model/LIMConvert.h"
#include "master/model/Scale.h"

using namespace rareri;

class FakeEngine : public EngineServices {
public:
    void scaleChanged(Scale*) override { ++changedCount; }
    void updateScaleStats(Scale*) override { ++statsCount; }
    int macroKeyOffset(bool, bool, Macros*) override { return keyOffset; }
    LockedAccessPtr<Scale>& activeScale() override { return active; }
    int getVendorVersion() override { return 109; }
    double parameterValue(int64_t) override { return 0.0; }
    double parameterPlainValue(int64_t) override { return 0.0; }
    LIMConvert intervalMeasure() override { return measure; }

    int changedCount = 0;
    int statsCount = 0;
    int keyOffset = 0;
    LIMConvert measure;
    LockedAccessPtr<Scale> active;
};

// A scale with the engine's measure and no creators.
inline Scale makeScale(FakeEngine& engine)
{
    return Scale([&engine] { return engine.measure; }, &engine, kScaleMacroParamOffset, nullptr);
}
