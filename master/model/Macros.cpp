// The macro list: holding, copying, parking, counting and its stored form.

#include "master/model/Macros.h"

#include <cJSON.h>

#include <algorithm>
#include <cmath>

#include "master/model/EngineServices.h"

namespace rareri {

// The queue starts with room for 192 parked pointers, and the default macro is built as a Bend
// macro. It is what macroAt returns while the list is empty.
Macros::Macros(EngineServices* o, int64_t offset)
    : parkedMacros(192), defaultMacro(std::make_unique<Macro>(kMacroTypeBend)), owner(o), typeCounts(kNumMacroTypes, 0),
      paramOffset(offset)
{
    // -1 lies outside the type range that recountTypes counts and validateJSON accepts (0 to
    // kNumMacroTypes - 1).
    defaultMacro->setType(-1);
}

// defaultMacro is left null here, so macroAt on an empty copied list returns nullptr.
Macros::Macros(const Macros& other)
    : parkedMacros(192), owner(other.owner), paramOffset(other.paramOffset), parallel(other.parallel)
{
    // Held until the constructor ends, so the counts and the macros are read from one consistent
    // state of the other list.
    std::lock_guard<std::mutex> lock(other.mutex);
    typeCounts = other.typeCounts;
    macros.reserve(other.macros.size());
    // Each macro is copied through Macro's copy constructor, which keeps its random amounts until
    // redrawRandomValues is called.
    for (const auto& macro : other.macros) macros.push_back(std::make_unique<Macro>(*macro));
}

void Macros::redrawRandomValues()
{
    std::lock_guard<std::mutex> lock(mutex);
    for (auto& macro : macros) macro->redrawRandomValues();
}

Macros::~Macros()
{
    // Only parked macros need freeing by hand; the ones still in the list are freed by their
    // unique_ptrs.
    Macro* parked = nullptr;
    while (parkedMacros.try_dequeue(parked)) delete parked;
}

bool Macros::canInsertAt(int index) const
{
    // index == count appends at the end. A list that already holds kNumMacros macros refuses every
    // index.
    return index >= 0 && index <= kNumMacros && index <= count() && count() < kNumMacros;
}

bool Macros::insertNew(int index, int32_t type)
{
    if (!canInsertAt(index)) return false;
    macros.insert(macros.begin() + index, std::make_unique<Macro>(type));
    // typeCounts must be kept current after every edit, because hasMorphScaleMacro trusts them.
    recountTypes();
    return true;
}

bool Macros::insert(int index, std::unique_ptr<Macro>& macro)
{
    // The move happens only after both checks pass, so a refused macro stays with the caller.
    if (!macro || !canInsertAt(index)) return false;
    macros.insert(macros.begin() + index, std::move(macro));
    recountTypes();
    return true;
}

namespace {

// Moves every step reference of the macros to to(step); a reference whose
// step goes (a negative answer) is dropped, and so is a destination left
// without steps.
template <typename To>
void moveStepReferences(std::vector<std::unique_ptr<Macro>>& macros, const To& to)
{
    // Negative steps (the tonic) never pass through to() and are kept as they are.
    const auto gone = [&to](int32_t step) { return step >= 0 && to(step) < 0; };
    const auto place = [&to](int32_t& step) {
        if (step >= 0) step = to(step);
    };
    const auto follow = [&](std::vector<int32_t>& steps) {
        std::erase_if(steps, gone);
        std::for_each(steps.begin(), steps.end(), place);
    };
    for (auto& macro : macros) {
        // A StepMod is dropped only when every one of its steps goes. One that already has no
        // steps is kept.
        std::erase_if(macro->stepMods, [&gone](const StepMod& mod) {
            return !mod.steps.empty() && std::all_of(mod.steps.begin(), mod.steps.end(), gone);
        });
        // Surviving StepMods lose their gone steps first, and then the rest are renumbered.
        for (StepMod& mod : macro->stepMods) follow(mod.steps);
        std::erase_if(macro->discreteStepMods, [&gone](const DiscreteStepMod& mod) { return gone(mod.step); });
        for (DiscreteStepMod& mod : macro->discreteStepMods) place(mod.step);
        follow(macro->randomModSteps);
    }
}

}  // namespace

void Macros::stepInserted(int index)
{
    // With index 2, references 0 and 1 stay, 2 becomes 3 and 5 becomes 6.
    moveStepReferences(macros, [index](int32_t step) { return step >= index ? step + 1 : step; });
}

void Macros::stepRemoved(int index)
{
    // With index 2, references to step 2 go, 3 becomes 2, and 1 stays.
    moveStepReferences(macros, [index](int32_t step) { return step == index ? -1 : step > index ? step - 1 : step; });
}

void Macros::stepsMoved(const std::vector<int32_t>& to)
{
    moveStepReferences(macros, [&to](int32_t step) {
        // Only called for steps >= 0, so the cast gives the plain index. For example, with to =
        // {1, 0}, step 0 becomes 1 and step 4 stays 4.
        return static_cast<size_t>(step) < to.size() ? to[static_cast<size_t>(step)] : step;
    });
}

std::vector<MacroStepReferences> Macros::stepReferences() const
{
    std::vector<MacroStepReferences> out;
    out.reserve(macros.size());
    // Each entry pairs macro index m with its own copies of the three reference lists.
    for (size_t m = 0; m < macros.size(); ++m)
        out.push_back(
            {static_cast<int32_t>(m), macros[m]->stepMods, macros[m]->discreteStepMods, macros[m]->randomModSteps});
    return out;
}

void Macros::restoreStepReferences(const std::vector<MacroStepReferences>& references)
{
    for (const MacroStepReferences& r : references) {
        // Entries for macros that are no longer in the list are skipped.
        if (r.macro < 0 || r.macro >= count()) continue;
        Macro& macro = *macros[static_cast<size_t>(r.macro)];
        macro.stepMods = r.stepMods;
        macro.discreteStepMods = r.discreteStepMods;
        macro.randomModSteps = r.randomModSteps;
    }
}

void Macros::removeAt(int index)
{
    if (index < 0 || index >= count()) return;
    // Moved out before the erase so that the macro can be parked rather than destroyed. A pointer
    // from macroAt may still be in use.
    std::unique_ptr<Macro> removed = std::move(macros[static_cast<size_t>(index)]);
    macros.erase(macros.begin() + index);
    park(std::move(removed));
    recountTypes();
}

void Macros::park(std::unique_ptr<Macro> macro)
{
    Macro* raw = macro.release();
    // A macro the queue cannot take (no memory) is destroyed at once.
    if (!parkedMacros.enqueue(raw)) delete raw;
    // Counted whether the pointer was queued or deleted. The editor compares this count to decide
    // when to drain.
    parkings.fetch_add(1, std::memory_order_release);
}

void Macros::clear(bool parkThem)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (parkThem)
        for (auto& macro : macros) park(std::move(macro));
    macros.clear();
    std::fill(typeCounts.begin(), typeCounts.end(), 0);
}

Macro* Macros::macroAt(double index)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (macros.empty()) return defaultMacro.get();
    const double last = static_cast<double>(macros.size() - 1);
    // With 3 macros, index 2.7 clamps to 2, 1.9 truncates to 1, and NaN or -4 gives 0.
    const double clamped = std::isnan(index) || index < 0.0 ? 0.0 : std::min(index, last);
    return macros[static_cast<size_t>(clamped)].get();
}

void Macros::drainParkedMacros()
{
    // Each dequeued pointer is deleted once. Macros parked while this runs are picked up by the
    // same loop or by a later call.
    Macro* parked = nullptr;
    while (parkedMacros.try_dequeue(parked)) delete parked;
}

void Macros::recountTypes()
{
    std::fill(typeCounts.begin(), typeCounts.end(), 0);
    for (const auto& macro : macros)
        if (macro->type >= 0 && macro->type < static_cast<int32_t>(typeCounts.size())) ++typeCounts[macro->type];
}

bool Macros::hasMorphScaleMacro()
{
    // The counts give a cheap early no. The scan is still needed because only macros without a
    // fixed scale qualify.
    if (typeCounts.size() <= kMacroTypeScaleMorph || typeCounts[kMacroTypeScaleMorph] <= 0) return false;
    for (const auto& macro : macros)
        if (macro->type == kMacroTypeScaleMorph && !macro->fixedScale) return true;
    return false;
}

cJSON* Macros::toJSON() const
{
    cJSON* object = cJSON_CreateObject();
    // An empty list writes no "macros" key. fromJSON then loops over nothing (cJSON_ArrayForEach
    // on null), so the empty list loads back as empty.
    if (!macros.empty()) {
        cJSON* array = cJSON_AddArrayToObject(object, "macros");
        for (const auto& macro : macros) cJSON_AddItemToArray(array, macro->toJSON());
    }
    // Written only when true; an absent key loads as false.
    if (parallel) cJSON_AddTrueToObject(object, "parallel");
    cJSON_AddNumberToObject(object, "versionNumber", kMacroListVersion);
    return object;
}

bool Macros::validateJSON(const cJSON* node, std::string* error)
{
    // Stores the message only when error is non-null and always answers false.
    auto fail = [error](std::string message) {
        if (error) *error = std::move(message);
        return false;
    };
    if (!cJSON_IsObject(node)) return fail("The macro list is not a JSON object.");
    const cJSON* version = cJSON_GetObjectItem(node, "versionNumber");
    if (version && !cJSON_IsNumber(version)) return fail("The macro list's \"versionNumber\" is not a number.");
    const cJSON* list = cJSON_GetObjectItem(node, "macros");
    // An object without "macros" is valid and loads as an empty list.
    if (!list) return true;
    if (!cJSON_IsArray(list)) return fail("The macro list's \"macros\" is not an array.");
    const int size = cJSON_GetArraySize(list);
    if (size > kNumMacros)
        return fail("The macro list holds " + std::to_string(size) + " macros; at most " + std::to_string(kNumMacros) +
                    " are allowed.");
    int index = 0;
    const cJSON* element = nullptr;
    cJSON_ArrayForEach(element, list)
    {
        // Counted from 1 in messages, so the first element is "Macro 1".
        ++index;
        if (!cJSON_IsObject(element)) return fail("Macro " + std::to_string(index) + " is not a JSON object.");
        const cJSON* type = cJSON_GetObjectItem(element, "type");
        // A macro with no type is accepted here.
        if (!type) continue;
        if (!cJSON_IsNumber(type) ||
            !(type->valuedouble >= 0.0 && type->valuedouble < static_cast<double>(kNumMacroTypes)))
            return fail("Macro " + std::to_string(index) + " has an unknown type.");
    }
    return true;
}

bool Macros::skippedAsAdjuster(const cJSON* element)
{
    const cJSON* type = cJSON_GetObjectItem(element, "type");
    // The stored value is truncated, so a type of kMacroTypePriorityAdjuster + 0.5 also counts as
    // an adjuster.
    return cJSON_IsNumber(type) && static_cast<int>(type->valuedouble) == kMacroTypePriorityAdjuster;
}

bool Macros::fromJSON(const cJSON* node, bool skipAdjusters, int scaleCount, int stepCount, std::string* error)
{
    // Validation runs before anything changes, so a refused node leaves the list untouched.
    if (node && !validateJSON(node, error)) return false;
    if (!node) {
        clear(true);
        return true;
    }
    const cJSON* versionItem = cJSON_GetObjectItem(node, "versionNumber");
    // With no "versionNumber", the owner's vendor version is used, or kMacroListVersion when there
    // is no owner.
    int version = owner ? owner->getVendorVersion() : kMacroListVersion;
    if (versionItem) {
        const double v = versionItem->valuedouble;
        // Values outside the int range, and NaN, become version 0 instead of an out-of-range
        // conversion.
        version = v > -2147483648.0 && v < 2147483648.0 ? static_cast<int>(v) : 0;
    }
    // Built aside and swapped in under one hold of the mutex: a reader sees
    // the old list or the new one, never an empty one between them.
    std::vector<std::unique_ptr<Macro>> loaded;
    const cJSON* element = nullptr;
    cJSON_ArrayForEach(element, cJSON_GetObjectItem(node, "macros"))
    {
        if (skipAdjusters && skippedAsAdjuster(element)) continue;
        loaded.push_back(std::make_unique<Macro>(element, scaleCount, stepCount, version));
    }
    const cJSON* parallelItem = cJSON_GetObjectItem(node, "parallel");
    std::lock_guard<std::mutex> lock(mutex);
    // The old macros are parked, not freed, because a reader may still hold one from macroAt.
    for (auto& macro : macros) park(std::move(macro));
    macros = std::move(loaded);
    // Any value other than JSON false turns the mode on, so "parallel": 0 counts as true.
    parallel = parallelItem != nullptr && !cJSON_IsFalse(parallelItem);
    recountTypes();
    return true;
}

}  // namespace rareri
