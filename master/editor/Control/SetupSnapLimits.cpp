/*
 * Copies the Setup's snap settings into one SnapLimits under the engine's setupSnapMutex, so a
 * long snap can then run on the copy.
 */
#include "master/editor/Control/SetupSnapLimits.h"

#include "master/engine/Plug.h"

#include <mutex>

namespace rareri {

SnapLimits setupSnapSettings(Plug& plug)
{
    SnapLimits limits;
    std::lock_guard<std::recursive_mutex> lock(plug.setupSnapMutex);
    limits.primeLimit = plug.primeLimit;
    limits.compoundLimit = plug.compoundLimit;
    limits.maxTenneyHeight = plug.maxTenneyHeight;
    limits.measure = plug.getLIMConvert();
    limits.maxErrorUnits = limits.measure.ratioToUnits(plug.maxError.value());
    // With default prime settings, primes is left as SnapLimits sets it.
    if (!plug.primeSettingsAreDefault()) limits.primes = plug.primeSettings;
    return limits;
}

}  // namespace rareri
