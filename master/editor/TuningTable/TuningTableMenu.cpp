// The tuning table's row menu: building it for the rows under a context
// click, and turning its choices into records for the engine.
#include "master/editor/TuningTable/StepMacros.h"
#include "master/editor/TuningTable/StepRecords.h"
#include "master/editor/TuningTable/TuningTable.h"
#include "master/editor/TuningTable/TuningTableHost.h"
#include "master/model/Macro.h"
#include "master/model/Macros.h"
#include "master/model/Scale.h"

#include "Platform/kit/COptionMenu.h"

#include <cmath>
#include <cstdio>
#include <mutex>
#include <optional>

namespace rareri {

namespace {

// Indexed by the scope argument of the entry builders: 0 for the single-row menu, 1 for a
// selection of several rows, 2 for the all-edited-steps menu built by addEditedStepsMacroMenu.
const char* const kScopes[] = {"this step", "selected steps", "all edited steps"};

// A menu that the menu given keeps: the caller's own reference is dropped.
COptionMenu* addSubMenu(COptionMenu& parent, int tag, const char* title, CControlListener* listener)
{
    auto* menu = new COptionMenu(CRect(0, 0, 0, 0), listener, tag);
    parent.addEntry(menu, title);
    // The returned pointer stays usable for adding entries while the parent holds it.
    menu->forget();
    return menu;
}

// The format's one %s takes the scope text; unless plain, " and reset" is appended. For example,
// "Create new bend macro for %s" with scope 1 and plain false gives "Create new bend macro for
// selected steps and reset". snprintf cuts longer texts to 159 characters, and scope must be 0 to
// 2.
std::string entryText(const char* format, int scope, bool plain)
{
    char text[160];
    std::snprintf(text, sizeof text, format, kScopes[scope]);
    return plain ? text : std::string(text) + " and reset";
}

// rfind from position 0 matches only at the start, so "Delete step" and "Delete steps" both start
// with "Delete".
bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Whether each macro of a list is usable as a Bend / Switch target.
// The list's macros; the caller holds the list's lock, since the edit worker
// changes them meanwhile.
std::vector<const Macro*> macroList(const Macros& list)
{
    // The raw pointers are only good while the caller keeps the lock and the list stays unchanged.
    std::vector<const Macro*> out;
    for (const auto& macro : list.macros) out.push_back(macro.get());
    return out;
}

// The numbers (from 1) of a list's unbypassed macros of a type.
std::vector<int> macroNumbers(Macros& list, int type)
{
    // Takes the list's own mutex, which is the precondition macroList needs.
    std::lock_guard<std::mutex> lock(list.mutex);
    std::vector<int> numbers;
    const std::vector<const Macro*> macros = macroList(list);
    for (size_t i = 0; i < macros.size(); ++i)
        if (macros[i] && !macros[i]->bypass && macros[i]->type == type) numbers.push_back(int(i) + 1);
    return numbers;
}

}  // namespace

// plain leaves off the " and reset" suffix. Callers pass true when there is nothing to reset: no
// edited step, or a creator-built scale.
void TuningTable::addMacroMenu(COptionMenu& target, bool plain, int scope, bool combined)
{
    // The combined form gathers every entry under "Macro"; the split form
    // puts the create entries under "Create new" and the others under
    // "Add to existing", which stands only when it holds any.
    COptionMenu* create = addSubMenu(target, combined ? kMacroMenuTag : kCreateNewMacroTag,
                                     combined ? "Macro" : "Create new", this);
    // In the combined form add is the same menu as create, so the existing-macro menus land beside
    // the create entries. Otherwise it is a separate menu, held here until the forget at the end.
    COptionMenu* add = combined ? create : new COptionMenu(CRect(0, 0, 0, 0), this, kAddToMacroTag);
    auto fill = [&](COptionMenu& menu, const std::vector<int>& numbers) {
        for (int number : numbers) menu.addEntry(("Macro " + std::to_string(number)).c_str());
    };
    // Each create submenu lists "Global" at index 0 and "Scale" at index 1; macroChosen reads
    // index 0 as the global list.
    for (int tag : {kCreateBendTag, kCreateSwitchTag}) {
        const char* format = tag == kCreateBendTag ? "Create new bend macro for %s" : "Create new switch macro for %s";
        COptionMenu* kind = addSubMenu(*create, tag, entryText(format, scope, plain).c_str(), this);
        kind->addEntry("Global");
        kind->addEntry("Scale");
    }
    for (int type : {kMacroTypeBend, kMacroTypeSwitch}) {
        const bool bend = type == kMacroTypeBend;
        auto* existing = new COptionMenu(CRect(0, 0, 0, 0), this, bend ? kExistingBendTag : kExistingSwitchTag);
        auto* globalMenu = new COptionMenu(CRect(0, 0, 0, 0), this, bend ? kGlobalBendTag : kGlobalSwitchTag);
        auto* scaleMenu = new COptionMenu(CRect(0, 0, 0, 0), this, bend ? kScaleBendTag : kScaleSwitchTag);
        // macroNumbers locks the global list itself.
        fill(*globalMenu, macroNumbers(host.globalMacros(), type));
        {
            ScaleHandle& scale = host.activeScale();
            // The scale's lock is taken before the macro list's mutex, the same order macroChosen
            // uses.
            std::lock_guard<Scale> lock(*scale);
            fill(*scaleMenu, macroNumbers(scale->macros, type));
        }
        // Empty lists are not offered; a submenu that is never added is released by its forget
        // below.
        if (globalMenu->getNbEntries() > 0) existing->addEntry(globalMenu, "Global");
        if (scaleMenu->getNbEntries() > 0) existing->addEntry(scaleMenu, "Scale");
        const char* format = bend ? "Add %s to existing bend macro" : "Add %s to existing switch macro";
        if (existing->getNbEntries() > 0) add->addEntry(existing, entryText(format, scope, plain).c_str());
        globalMenu->forget();
        scaleMenu->forget();
        existing->forget();
    }
    // The combined menu is already owned by target through addSubMenu, so nothing is left to
    // release.
    if (combined) return;
    if (add->getNbEntries() > 0) target.addEntry(add, "Add to existing");
    add->forget();
}

// Builds the menu for all edited steps: disabled and plain while no step is edited.
void TuningTable::addEditedStepsMacroMenu(COptionMenu& target)
{
    bool anyEdited = false;
    {
        ScaleHandle& scale = host.activeScale();
        std::lock_guard<Scale> lock(*scale);
        // The scan stops at the first edited step.
        for (int i = 0; i < scale->definition.octsize && !anyEdited; ++i) anyEdited = !scale->isStepAtReference(i);
    }
    // Only the entries added after this count get disabled; those already in target keep their
    // state.
    const int32_t first = target.getNbEntries();
    addMacroMenu(target, !anyEdited, 2, false);
    if (!anyEdited)
        for (int32_t at = first; at < target.getNbEntries(); ++at) target.setEntryDisabled(at, true);
}

// The edited steps are selected first so that macroChosen, which reads the selection, acts on
// them.
void TuningTable::tableMacroChosen(int tag, int index)
{
    selectEditedSteps();
    macroChosen(tag, index);
}

// Table row steps are scale step indices plus one: scale step s is selected as table step s + 1.
void TuningTable::selectEditedSteps()
{
    // Cleared without a notice: the rows selected next give it.
    selectOnly(-1);
    ScaleHandle& scale = host.activeScale();
    for (int s = 0;; ++s) {
        bool edited = false;
        {
            // The step count is read anew each step: the engine may change it.
            std::lock_guard<Scale> lock(*scale);
            if (s >= scale->definition.octsize) break;
            edited = !scale->isStepAtReference(s);
        }
        // Rows are selected outside the scale's lock.
        if (edited) selectStepRows(s + 1, true);
    }
}

std::vector<int> TuningTable::selectedStepsBeyondTonic() const
{
    std::vector<int> steps = selectedSteps();
    std::erase(steps, 0);
    return steps;
}

// The menu is rebuilt from nothing on each open.
void TuningTable::buildRowMenu()
{
    rowMenu->removeAllEntry();
    const std::vector<int> steps = selectedSteps();
    // menuRowStep is set even when the menu ends up empty, and the insert, reference and mode
    // choices act on it.
    menuRowStep = stepOfRow(contextRow);
    if (steps.empty() || !isAttached()) return;
    ScaleHandle& scale = host.activeScale();
    bool creator = false, anyEdited = false, rowEdited = false, anyInvertible = false;
    int stepCount = 0;
    std::optional<StepToSnap> toApproximate;
    // n is the table step of a single selected row, else -1. Step 0 is the tonic row, and step
    // stepCount is the period.
    const int n = steps.size() == 1 ? steps.front() : -1;
    {
        std::lock_guard<Scale> lock(*scale);
        // A non-null scaleCache marks a creator-built scale, whose steps take no edits.
        creator = scale->scaleCache != nullptr;
        stepCount = scale->definition.octsize;
        for (int t : steps) {
            if (t >= 1 && t <= stepCount && !scale->isStepAtReference(t - 1)) anyEdited = true;
            // The period is not inverted: into itself it would be 1/1.
            if (t >= 1 && t < stepCount) anyInvertible = true;
        }
        rowEdited = n >= 1 && n <= stepCount && !scale->isStepAtReference(n - 1);
        // Approximations are only worked out for one selected row past the tonic on a scale not
        // built by a creator.
        if (n >= 1 && !creator) toApproximate = stepToSnap(*scale, n);
    }
    // Worked out without the scale's lock, which the edit worker may need.
    const std::vector<RatioApproximation> approximations =
        toApproximate ? stepApproximations(*toApproximate, host.snapLimits()) : std::vector<RatioApproximation>();
    // Several rows: only the entries that act on all of them, and the macro menu with scope 1.
    if (steps.size() > 1) {
        if (!creator) {
            rowMenu->addEntry("Delete steps");
            if (anyEdited) rowMenu->addEntry("Reset steps");
            rowMenu->addEntry("Invert ratios", -1, anyInvertible ? 0 : COptionMenu::kMenuDisabled);
            rowMenu->addEntry("Snap to ratios");
        }
        addMacroMenu(*rowMenu, !anyEdited || creator, 1, true);
        return;
    }
    // The tonic row can only get a step after it and give the reference frequency.
    if (n == 0) {
        if (!creator) {
            COptionMenu* after = addSubMenu(*rowMenu, kInsertAfterTag, "Insert step after", this);
            // Entry 0 inserts at the mid ratio; entry 1 inserts at the middle in the measure's
            // unit. insertChosen passes index != 0 to tell them apart.
            after->addEntry("Mid ratio/frequency");
            after->addEntry(("Mid " + host.measure().unitName).c_str());
        }
        rowMenu->addEntry("Set as ref freq");
        return;
    }
    if (!creator) {
        COptionMenu* insert = addSubMenu(*rowMenu, kInsertMenuTag, "Insert step", this);
        for (int tag : {kInsertBeforeTag, kInsertAfterTag}) {
            // Nothing is inserted after the period row.
            if (tag == kInsertAfterTag && n == stepCount) continue;
            COptionMenu* side = addSubMenu(*insert, tag, tag == kInsertBeforeTag ? "Before" : "After", this);
            side->addEntry("Mid ratio/frequency");
            side->addEntry(("Mid " + host.measure().unitName).c_str());
        }
        // The period row cannot be deleted, and later cannot be inverted or used to set the mode.
        if (n != stepCount) rowMenu->addEntry("Delete step");
        rowMenu->addEntry("Reset step", -1, rowEdited ? 0 : COptionMenu::kMenuDisabled);
        rowMenu->addEntry("Invert ratio", -1, n != stepCount ? 0 : COptionMenu::kMenuDisabled);
        rowMenu->addEntry("Snap to ratio");
        if (!approximations.empty()) {
            COptionMenu* best = addSubMenu(*rowMenu, kApproximationsTag, "Best approximations", this);
            for (const RatioApproximation& a : approximations) {
                // Trailing newlines are trimmed because approximationChosen parses the entry title
                // back into a ratio.
                std::string label = formatApproximation(a);
                while (!label.empty() && label.back() == '\n') label.pop_back();
                best->addEntry(label.c_str());
            }
        }
    }
    rowMenu->addEntry("Set as ref freq");
    if (!creator && n != stepCount) rowMenu->addEntry("Set mode from selected step");
    addMacroMenu(*rowMenu, !rowEdited || creator, 0, true);
}

// A null entry posts nothing, not even the notice. Otherwise the notice goes first, so the worker
// updates the adjuster ratios before it applies the record.
void TuningTable::postWithNotice(EDLEntryPtr entry)
{
    if (!entry) return;
    host.post(adjusterNotice());
    host.post(std::move(entry));
}

void TuningTable::valueChanged(CControl* control)
{
    nLazyTable::valueChanged(control);
    int tag = control->getTag();
    // For a menu, the value is the index of the chosen entry within the submenu that holds it.
    int index = int(control->getValue());
    std::string title;
    if (auto* menu = dynamic_cast<COptionMenu*>(control)) {
        // Resolves the submenu the choice was made in; its tag picks the handler, and index refers
        // to its entries.
        const COptionMenu* chosen = menu->getLastItemMenu(index);
        if (!chosen) return;
        tag = chosen->getTag();
        const COptionMenu::Entry* entry = chosen->getEntry(index);
        title = entry ? entry->title : "";
    }
    // A rebuild holding the rows: the choice is dropped.
    if (!tryLock()) return;
    // adopt_lock hands the lock taken by tryLock to the guard, which releases it on return.
    std::lock_guard<PlugBaseMutex> guard(*this, std::adopt_lock);
    // The container tags (macro menu, create new, add to existing, existing bend or switch) land
    // in default and do nothing.
    switch (tag) {
        case kRowMenuTag: rowMenuChosen(title); break;
        case kInsertBeforeTag:
        case kInsertAfterTag: insertChosen(tag, index); break;
        case kApproximationsTag: approximationChosen(title); break;
        case kCreateBendTag:
        case kCreateSwitchTag:
        case kGlobalBendTag:
        case kScaleBendTag:
        case kGlobalSwitchTag:
        case kScaleSwitchTag: macroChosen(tag, index); break;
        default: break;
    }
}

// The choice is told apart by the prefix of its title, so the entry titles of buildRowMenu must
// keep these prefixes.
void TuningTable::rowMenuChosen(const std::string& title)
{
    if (!isAttached()) return;
    const int scaleIndex = host.activeScaleIndex();
    const std::vector<int> steps = selectedSteps();
    ScaleHandle& scale = host.activeScale();
    std::unique_lock<Scale> lock(*scale);
    const int stepCount = scale->definition.octsize;
    if (startsWith(title, "Delete")) {
        // The record is built under the scale's lock, and the lock is dropped before posting.
        auto entry = deleteStepsRecord(scaleIndex, stepCount, steps);
        lock.unlock();
        postWithNotice(std::move(entry));
    } else if (startsWith(title, "Set as ref")) {
        if (menuRowStep < 0) return;
        // The step's frequency is read while the lock is still held; this record goes without the
        // adjuster notice.
        host.post(std::make_unique<RefFreqEDLEntry>(scaleIndex, scale->stepFrequency(menuRowStep), true));
    } else if (startsWith(title, "Set mode")) {
        lock.unlock();
        if (menuRowStep >= 0) postWithNotice(std::make_unique<SetModeEDLEntry>(scaleIndex, menuRowStep));
    } else {
        std::unique_ptr<EDLGroupEntry> group;
        std::string failures;
        // Reset and invert groups are computed from the scale under its lock.
        if (startsWith(title, "Reset")) group = resetStepsGroup(*scale, scaleIndex, steps);
        if (startsWith(title, "Invert")) group = invertStepsGroup(*scale, scaleIndex, steps);
        const std::vector<StepToSnap> toSnap =
            startsWith(title, "Snap") ? stepsToSnap(*scale, steps) : std::vector<StepToSnap>();
        lock.unlock();
        // The snaps (up to seconds) run without the scale's lock.
        if (!toSnap.empty()) group = snapStepsGroup(scaleIndex, toSnap, host.snapLimits(), &failures);
        // Snap failures are reported first; any snaps that did succeed are still posted.
        if (!failures.empty()) host.alert(failures);
        // A null group (a snap with no result, or a title that matches nothing) posts nothing.
        postWithNotice(std::move(group));
    }
}

void TuningTable::insertChosen(int tag, int index)
{
    if (menuRowStep < 0) return;
    // The worker brings the adjuster ratios up to date ahead of the insert:
    // they are its to read while it edits the macro lists.
    host.post(adjusterNotice());
    // Before inserts at the row's step, after at the next one: menuRowStep 3 with "After" gives
    // position 4.
    const int p = menuRowStep + (tag == kInsertAfterTag ? 1 : 0);
    host.post(insertStepRecord(host.activeScaleIndex(), p, index != 0));
}

void TuningTable::approximationChosen(const std::string& title)
{
    const std::vector<int> steps = selectedSteps();
    // Acts on the first selected step only, and never on the tonic.
    if (steps.empty() || steps.front() == 0) return;
    const int n = steps.front();
    const Ratio parsed = parseRatioText(title.c_str());
    Ratio current;
    {
        ScaleHandle& scale = host.activeScale();
        std::lock_guard<Scale> lock(*scale);
        current = scale->stepIndexRatio(n - 1);
    }
    // A choice equal to the step's current ratio posts nothing.
    if (parsed.num == current.num && parsed.den == current.den) return;
    const Ratio r = clampedStepRatio(parsed.num, parsed.den);
    // The table step n is scale step index n - 1.
    postWithNotice(std::make_unique<RatioEDLEntry>(host.activeScaleIndex(), r.num, r.den, true, n - 1));
}

void TuningTable::macroChosen(int tag, int index)
{
    // Out of the view tree the table has no steps to give: a new macro is
    // still made, without them; an existing one gets nothing.
    const bool attached = isAttached();
    const bool create = tag == kCreateBendTag || tag == kCreateSwitchTag;
    if (!attached && !create) return;
    MacroTarget target;
    target.activeScale = host.activeScaleIndex();
    // For a create tag the index chooses the list (0 global, 1 the active scale's); for an
    // existing macro the tag chooses the list.
    const bool global = create ? index == 0 : (tag == kGlobalBendTag || tag == kGlobalSwitchTag);
    target.listScale = global ? -1 : target.activeScale;
    const bool bend = tag == kCreateBendTag || tag == kGlobalBendTag || tag == kScaleBendTag;
    // A change to the global list is preceded by the adjuster notice.
    if (global) host.post(adjusterNotice());

    ScaleHandle& scale = host.activeScale();
    std::vector<MacroStep> steps;
    // count is the list's size, used to create a macro; m is the chosen macro's list position;
    // groups is how many bend destinations it holds.
    int count = 0, m = -1, groups = 0;
    std::vector<int> existing;
    // The chosen macro's steps are read under its list's lock: the edit
    // worker inserts and removes them meanwhile.
    const auto read = [&](Macros& macros) {
        std::lock_guard<std::mutex> lock(macros.mutex);
        const std::vector<const Macro*> list = macroList(macros);
        count = int(list.size());
        if (create) return;
        // The menu index counts macros of one type only; nthMacroOfType maps it back to a list
        // position, and -1 leaves the choice undone.
        m = nthMacroOfType(list, bend ? kMacroTypeBend : kMacroTypeSwitch, index);
        if (m < 0) return;
        groups = int(list[size_t(m)]->stepMods.size());
        for (const DiscreteStepMod& item : list[size_t(m)]->discreteStepMods) existing.push_back(item.step);
    };
    {
        // Selected steps and the scale's own macro list are read under one scale lock; the global
        // list is read after it is released.
        std::lock_guard<Scale> lock(*scale);
        if (attached) steps = macroSteps(*scale, selectedSteps());
        if (!global) read(scale->macros);
    }
    if (global) read(host.globalMacros());
    std::unique_ptr<EDLGroupEntry> group;
    if (create) {
        group = createMacroGroup(bend, target, count, steps);
    } else {
        if (m < 0) return;
        if (bend) {
            // A full macro takes none of them: nothing is reset or added.
            if (size_t(groups) + steps.size() > kMaxMacroDestinations) {
                host.alert(bendMacroFullNotice(m, steps.size()));
                return;
            }
            group = addToBendGroup(target, m, groups, steps);
        } else {
            // A switch gets its macro's current host-parameter value, truncated to an integer.
            const int p = int(host.macroPosition(target.listScale, m));
            group = addToSwitchGroup(target, m, p, existing, steps);
        }
    }
    if (group) host.post(std::move(group));
}

}  // namespace rareri
