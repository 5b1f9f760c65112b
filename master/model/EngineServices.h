#pragma once
// What the scale model, the macros and the scale creators ask of the master
// engine that owns them. The master's Plug implements it; the model's tests
// use a small fake, so the model builds and runs without the engine.

#include <cstdint>

template <class T>
class LockedAccessPtr;

namespace rareri {

class LIMConvert;
class Scale;
class Macros;

class EngineServices {
public:
    virtual ~EngineServices() = default;

    // A scale recomputed its frequencies or loaded a tuning file; the engine
    // republishes when the scale takes part in the published tuning.
    virtual void scaleChanged(Scale* scale) = 0;

    // A scale's steps changed; the engine refreshes the statistics when the
    // scale is the active one.
    virtual void updateScaleStats(Scale* scale) = 0;

    // Sum of the key offsets of the active Transpose macros of the given kinds.
    virtual int macroKeyOffset(bool first, bool second, Macros* list) = 0;

    // The scale selected in the scale list, else the engine's fallback scale.
    virtual LockedAccessPtr<Scale>& activeScale() = 0;

    // Version written into stored macro lists and read when they carry none.
    virtual int getVendorVersion() = 0;

    // The normalised value (0..1) of a host parameter, and its plain value
    // through the parameter's curve (0..127 for macro parameters); the macros
    // read their driving parameters through these.
    virtual double parameterValue(int64_t index) = 0;
    virtual double parameterPlainValue(int64_t index) = 0;

    // A copy of the effect's interval measure (macro evaluation computes powers and
    // snap errors in its units).
    virtual LIMConvert intervalMeasure() = 0;

    // How long one macro may search for the ratio a step snaps to, in
    // milliseconds; a search that runs out leaves the step unsnapped.
    virtual int32_t snapTimeLimitMs() { return 1; }
};

}  // namespace rareri
