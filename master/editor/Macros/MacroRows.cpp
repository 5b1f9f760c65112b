/*
 * Implements MacroPageAccess's reads. Most of them go through withList, which locks either the
 * global list's mutex or the active scale and then its list's mutex, and runs a callback on that
 * list. Results are copied out under the lock (a count, a MacroFacts or a whole Macro), so callers
 * keep nothing pointing into the list. When a scale page has no active scale, those reads return
 * 0, false, nullopt or null.
 */
#include "master/editor/Macros/MacroRows.h"

#include "master/engine/Plug.h"
#include "master/model/Scale.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace rareri {

// The active index is read atomically; the global page always names -1.
int MacroPageAccess::recordScale() const { return scalePage ? plug.activeIndex.load() : -1; }

template <typename Use>
bool MacroPageAccess::withList(Use use) const
{
    if (!scalePage) {
        std::lock_guard<std::mutex> lock(plug.macros.mutex);
        use(plug.macros);
        return true;
    }
    ScaleHandle& active = plug.activeScale();
    // Without an active scale the callback never runs, and callers keep their defaults.
    if (!active) return false;
    std::lock_guard<Scale> scaleLock(*active);
    // The scale lock comes first, then the list's mutex.
    std::lock_guard<std::mutex> lock(active->macros.mutex);
    use(active->macros);
    return true;
}

int MacroPageAccess::count() const
{
    int n = 0;
    withList([&](Macros& list) { n = list.count(); });
    return n;
}

bool MacroPageAccess::parallel() const
{
    bool combined = false;
    withList([&](Macros& list) { combined = list.parallel; });
    return combined;
}

std::optional<MacroFacts> MacroPageAccess::facts(int macro) const
{
    std::optional<MacroFacts> result;
    withList([&](Macros& list) {
        // An out-of-range index leaves the result empty.
        if (macro < 0 || macro >= list.count()) return;
        const Macro& m = *list.macros[static_cast<size_t>(macro)];
        MacroFacts f;
        f.index = macro;
        f.bypass = m.bypass;
        f.type = m.type;
        f.op = m.macroOperator;
        f.midiControl = m.midiControl;
        f.midiCC = m.midiCC;
        f.stepCC = m.stepCC;
        f.randomMode = m.randomMode;
        f.pickup = m.pickup;
        // The adjuster mode is the parameter value cast to int, so any fraction is dropped.
        f.adjusterMode = static_cast<int>(m.getParam(kMacroPAdjMode));
        f.morphType = m.scaleMorphType;
        f.stepMods = m.stepMods;
        f.discreteStepMods = m.discreteStepMods;
        result = std::move(f);
    });
    return result;
}

std::unique_ptr<Macro> MacroPageAccess::copyOf(int macro) const
{
    std::unique_ptr<Macro> copy;
    withList([&](Macros& list) {
        if (macro >= 0 && macro < list.count()) copy = std::make_unique<Macro>(*list.macros[static_cast<size_t>(macro)]);
    });
    return copy;
}

std::unique_ptr<Macro> MacroPageAccess::newCopyOf(int macro) const
{
    std::unique_ptr<Macro> copy = copyOf(macro);
    // Only the new copy redraws its random amounts; copyOf keeps the ones playing.
    if (copy) copy->redrawRandomValues();
    return copy;
}

int MacroPageAccess::stepCount() const
{
    ScaleHandle& active = plug.activeScale();
    if (!active) return 0;
    std::lock_guard<Scale> lock(*active);
    return active->definition.octsize;
}

int MacroPageAccess::switchPosition(int macro) const
{
    const double plain = plug.parameterPlainValue(parameter(macro));
    // A non-finite plain value reads as 0. For example, 63.6 gives 64, 140 gives 127, and -2 gives
    // 0.
    return std::isfinite(plain) ? static_cast<int>(std::clamp(std::lround(plain), 0L, 127L)) : 0;
}

}  // namespace rareri
