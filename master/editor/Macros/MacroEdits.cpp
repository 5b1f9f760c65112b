/*
 * Turns the macro views' edits into engine records and hands each one to the poster; no macro is
 * written here. Each method first reads the macro's current facts from the page and returns
 * quietly when the macro is not there or a value is out of range. It then builds a MacroEDLEntry,
 * a list record, a parameter record or a group of them, and posts it. Fields the edit does not
 * change, such as the MIDI word beside a type change, are copied from those facts. Edits that must
 * undo as one step go out as one EDLGroupEntry or between beginGroup and endGroup.
 */
#include "master/editor/Macros/MacroEdits.h"

#include "master/engine/MacroMidiWords.h"
#include "master/engine/Plug.h"

#include <algorithm>

namespace rareri {

namespace {

// The learn kinds are 0 the value, 1 increment and 2 decrement; learn() refuses any other kind.
constexpr int kLearnKinds = 3;

// Packs start into bits 0-7, end into bits 8-15, channel plus one from bit 16, the lowest-held
// flag at bit 23, the zero offset from bit 24 and the start-at-zero flag at bit 31.
int32_t packNoteControl(const MidiControl& c)
{
    const auto word = static_cast<uint32_t>(c.start) | static_cast<uint32_t>(c.end) << 8 |
                      static_cast<uint32_t>(c.channel + 1) << 16 | (c.lowestHeld ? 1u : 0u) << 23 |
                      static_cast<uint32_t>(c.zeroOffset) << 24 | (c.startAtZero ? 1u : 0u) << 31;
    return static_cast<int32_t>(word);
}

// Each 7-bit field's position in the control word. It agrees with packNoteControl, so the channel
// field holds the stored channel-plus-one form.
int fieldShift(NoteField field)
{
    switch (field) {
        case NoteField::start: return 0;
        case NoteField::end: return 8;
        case NoteField::channel: return 16;
        case NoteField::zero: return 24;
    }
    // Reached only for a value outside the enum; the start field is then used.
    return 0;
}

}  // namespace

int32_t replaceNoteField(int32_t word, NoteField field, int value)
{
    // The old word is kept to see whether the first key moved.
    const MidiControl old = unpackMidiControl(word);
    const int shift = fieldShift(field);
    auto raw = static_cast<uint32_t>(word);
    // Clears only the field's seven bits, so the flag bits 23 and 31 are kept. The value is
    // clamped to 0..127 first, so it cannot spill into the next field.
    raw = (raw & ~(0x7Fu << shift)) | (static_cast<uint32_t>(std::clamp(value, 0, 127)) << shift);
    // Unpacking and packing again applies the reading rules to the raw word before it is posted.
    MidiControl fresh = unpackMidiControl(static_cast<int32_t>(raw));
    int32_t packed = packNoteControl(fresh);
    if (fresh.start != old.start) {
        // The zero key keeps its distance from the range start, as far as
        // the old range reaches; it is stored as it is and read within the
        // new range.
        const int offset = std::clamp(old.zeroOffset + fresh.start - old.start, 0, old.end - old.start);
        packed = static_cast<int32_t>((static_cast<uint32_t>(packed) & ~(0x7Fu << 24)) |
                                      static_cast<uint32_t>(offset) << 24);
    }
    return packed;
}

// Delegates to setupSnapLimits on the page's plug.
MacroSnapLimits MacroEdits::snapLimits() { return setupSnapLimits(page.plug); }

// Every macro record is addressed to the page's record scale, with both entry indices zeroed.
// Callers that address a step entry or a switch position set them afterwards.
std::unique_ptr<MacroEDLEntry> MacroEdits::record(int action, int macro)
{
    auto entry = std::make_unique<MacroEDLEntry>(action, page.recordScale(), macro);
    entry->stepModIndex = 0;
    entry->discreteValIndex = 0;
    return entry;
}

void MacroEdits::setOperator(int macro, int op)
{
    // Only operators 0, 1 and 2 are accepted.
    if (!page.facts(macro) || op < 0 || op > 2) return;
    auto entry = record(MacroEDLEntry::kOp, macro);
    entry->value = op;
    poster.post(std::move(entry));
}

void MacroEdits::toggleBypass(int macro)
{
    const auto facts = page.facts(macro);
    if (!facts) return;
    auto entry = record(MacroEDLEntry::kType, macro);
    // A bypassed macro gets its kept type back; any other macro gets -1, which bypasses it.
    entry->value = facts->bypass ? facts->type : -1;
    // The MIDI word and mode ride along, so the type record keeps the macro's assignment.
    entry->value2 = facts->midiCC;
    entry->midiControl = facts->midiControl;
    poster.post(std::move(entry));
}

void MacroEdits::chooseType(int macro, int type)
{
    const auto facts = page.facts(macro);
    // No record is made for the type already shown; -1 is allowed and bypasses.
    if (!facts || type == facts->shownType() || type < -1 || type >= kNumMacroTypes) return;
    if (type == kMacroTypePriorityAdjuster && page.scalePage) return;  // a scale takes no adjusters
    // The group makes the centring gesture and the type change one undo step.
    poster.beginGroup();
    if (type == kMacroTypeTranspose || type == kMacroTypeRefFreqStep) {
        const int parameter = page.parameter(macro);
        // Centres the macro's parameter at plain value 64, converted to the host's normalised
        // range.
        poster.setParameterGesture(parameter, poster.normalisedOf(parameter, 64.0f));
    }
    auto entry = record(MacroEDLEntry::kType, macro);
    entry->value = type;
    entry->value2 = facts->midiCC;
    entry->midiControl = facts->midiControl;
    poster.post(std::move(entry));
    poster.endGroup();
}

void MacroEdits::insertNew(int position, int type)
{
    // Unlike chooseType, -1 is refused: a new macro cannot start bypassed.
    if (type < 0 || type >= kNumMacroTypes || (type == kMacroTypePriorityAdjuster && page.scalePage)) return;
    auto entry = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, page.recordScale(), position);
    entry->type = type;
    poster.post(std::move(entry));
}

void MacroEdits::insertCopy(int position, int source)
{
    // A null copy, for a source that is not there, posts nothing.
    std::unique_ptr<Macro> copy = page.newCopyOf(source);
    if (!copy) return;
    auto entry = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertCopy, page.recordScale(), position);
    entry->indices = {position};
    entry->macros.push_back(std::move(copy));
    poster.post(std::move(entry));
}

void MacroEdits::remove(const std::vector<int>& macros)
{
    if (macros.empty()) return;
    // A removal names its macros in indices, so the record's own position is -1.
    auto entry = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kRemove, page.recordScale(), -1);
    entry->indices.assign(macros.begin(), macros.end());
    poster.post(std::move(entry));
}

void MacroEdits::paste(int position, const Macro& copied)
{
    // Paste needs an existing macro at the position; adjusters are refused on the scale page.
    if (!page.facts(position)) return;
    if (page.scalePage && copied.type == kMacroTypePriorityAdjuster) return;
    auto entry = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kPaste, page.recordScale(), position);
    // Each paste is a new macro: it draws new random amounts.
    auto pasted = std::make_unique<Macro>(copied);
    pasted->redrawRandomValues();
    entry->macros.push_back(std::move(pasted));
    poster.post(std::move(entry));
}

void MacroEdits::setMidiMode(int macro, int mode, int value)
{
    const auto facts = page.facts(macro);
    if (!facts) return;
    // Mode 0 on a macro with no mode is refused, because there is nothing to unlearn.
    if (mode == 0 && facts->midiControl == 0) return;
    auto entry = record(MacroEDLEntry::kMidi, macro);
    entry->midiControl = mode;
    entry->value = value;
    // The step word is passed unchanged, so a change of mode keeps the step controllers.
    entry->value2 = facts->stepCC;
    poster.post(std::move(entry));
}

void MacroEdits::setNoteField(int macro, NoteField field, int value)
{
    const auto facts = page.facts(macro);
    if (!facts) return;
    // Note fields are always posted as mode 5, with the word rebuilt from the current midiCC.
    setMidiMode(macro, 5, replaceNoteField(facts->midiCC, field, value));
}

void MacroEdits::toggleNoteFlag(int macro, int bit)
{
    const auto facts = page.facts(macro);
    // Only the two flag bits may be flipped; XOR toggles the chosen bit and leaves the rest alone.
    if (!facts || (bit != 23 && bit != 31)) return;
    setMidiMode(macro, 5, static_cast<int32_t>(static_cast<uint32_t>(facts->midiCC) ^ (1u << bit)));
}

void MacroEdits::unlearn(int macro) { setMidiMode(macro, 0, 0); }

void MacroEdits::continueAssigning(int macro)
{
    const auto facts = page.facts(macro);
    if (!facts || (facts->midiControl != 3 && facts->midiControl != 4)) return;
    const int mode = facts->midiControl;
    // A plain CC goes up to 127; a 14-bit CC stops at 31, the top of the MIDI CC range that has
    // 14-bit pairs.
    const int limit = mode == 3 ? 127 : 31;
    int cc = facts->midiCC & 0x7F;
    auto group = std::make_unique<EDLGroupEntry>();
    // Walks the following macros until one is missing or the number reaches the limit. With macro
    // 2 on CC 20, macros 3 and 4 get 21 and 22.
    for (int next = macro + 1; cc < limit; ++next) {
        const auto other = page.facts(next);
        if (!other) break;
        // With 14-bit control, stepping macros are skipped and use up no number.
        if (mode == 4 && isSteppingMacro(other->type)) continue;
        auto entry = record(MacroEDLEntry::kMidi, next);
        entry->midiControl = mode;
        entry->value = ++cc;
        entry->value2 = other->stepCC;
        group->children.push_back(std::move(entry));
    }
    // The whole run is posted as one group, so it undoes as one step. Nothing is posted when no
    // macro followed.
    if (!group->children.empty()) poster.post(std::move(group));
}

void MacroEdits::setStepByte(int macro, int byte, int value)
{
    const auto facts = page.facts(macro);
    if (!facts || byte < 0 || byte > 3 || value < 0 || value > 127) return;
    const int shift = 8 * byte;
    // Replaces one 8-bit byte of the step word. Byte 3 with value 20 sets bits 24-31 to 20.
    const auto word = (static_cast<uint32_t>(facts->stepCC) & ~(0xFFu << shift)) | static_cast<uint32_t>(value) << shift;
    auto entry = record(MacroEDLEntry::kMidi, macro);
    // The macro's MIDI mode and word are copied, so only the step word changes.
    entry->midiControl = facts->midiControl;
    entry->value = facts->midiCC;
    entry->value2 = static_cast<int32_t>(word);
    poster.post(std::move(entry));
}

void MacroEdits::unlearnStep(int macro, bool increment)
{
    const auto facts = page.facts(macro);
    if (!facts) return;
    // A half counts as mapped only when it is assigned and its top bit (31 up, 15 down) is clear.
    const bool mapped = increment ? stepUpAssigned(facts->stepCC) && (facts->stepCC & (1 << 31)) == 0
                                  : stepDownAssigned(facts->stepCC) && (facts->stepCC & (1 << 15)) == 0;
    if (!mapped) return;
    const uint32_t mask = increment ? 0xFFFF0000u : 0x0000FFFFu;
    auto entry = record(MacroEDLEntry::kMidi, macro);
    entry->midiControl = facts->midiControl;
    entry->value = facts->midiCC;
    // Setting the whole half to ones is the unassigned state this check reads as not mapped.
    entry->value2 = static_cast<int32_t>(static_cast<uint32_t>(facts->stepCC) | mask);
    poster.post(std::move(entry));
}

void MacroEdits::learn(int macro, int kind)
{
    if (!page.facts(macro) || kind < 0 || kind >= kLearnKinds) return;
    // The target encodes page row and kind together, so each macro and kind has its own number; -1
    // means no learn.
    poster.setLearnTarget(macroRow(macro, page.scalePage) + kind * kMacroLearnKindStride);
}

bool MacroEdits::isLearning(int macro, int kind)
{
    return poster.learnTarget() == macroRow(macro, page.scalePage) + kind * kMacroLearnKindStride;
}

void MacroEdits::cancelLearn(int macro, int kind)
{
    // Clears the target only when this macro and kind are the ones armed, so a learn for another
    // macro is left running.
    if (isLearning(macro, kind)) poster.setLearnTarget(-1);
}

void MacroEdits::chooseStep(int macro, int entry, int step)
{
    const auto facts = page.facts(macro);
    if (!facts) return;
    // Switch macros address their discrete list; all other macros address their step groups.
    auto e = record(switchMacro(*facts) ? MacroEDLEntry::kRatioModDiscreteRatioIndex : MacroEDLEntry::kRatioModRatioIndex,
                    macro);
    e->value = step;
    e->stepModIndex = entry;
    poster.post(std::move(e));
}

void MacroEdits::insertEntry(int macro, int entry, int step)
{
    const auto facts = page.facts(macro);
    if (!facts) return;
    if (switchMacro(*facts)) {
        auto e = record(MacroEDLEntry::kInsertDiscreteRatioMod, macro);
        auto added = std::make_unique<DiscreteStepMod>();
        added->step = step;
        e->discreteRatioMods.push_back(std::move(added));
        e->stepModIndex = entry;
        poster.post(std::move(e));
        return;
    }
    auto e = record(MacroEDLEntry::kInsertRatioMod, macro);
    auto added = std::make_unique<StepMod>();
    // A new step group starts with a 1/1 amount on the single chosen step.
    added->amount = Ratio{1.0, 1.0};
    added->steps = {step};
    e->ratioMods.push_back(std::move(added));
    e->stepModIndex = entry;
    poster.post(std::move(e));
}

void MacroEdits::removeEntry(int macro, int entry)
{
    const auto facts = page.facts(macro);
    if (!facts) return;
    const bool discrete = switchMacro(*facts);
    // The bound is checked against the list that matches the macro's type.
    const size_t count = discrete ? facts->discreteStepMods.size() : facts->stepMods.size();
    if (entry < 0 || static_cast<size_t>(entry) >= count) return;
    auto e = record(discrete ? MacroEDLEntry::kRemoveDiscreteRatioMod : MacroEDLEntry::kRemoveRatioMod, macro);
    e->value = 1;
    e->stepModIndex = entry;
    poster.post(std::move(e));
}

void MacroEdits::setAmount(int macro, int entry, Ratio amount)
{
    const auto facts = page.facts(macro);
    // Only the step groups have amounts, so the bound is that list's size.
    if (!facts || entry < 0 || static_cast<size_t>(entry) >= facts->stepMods.size()) return;
    auto e = record(MacroEDLEntry::kRatioModAmt, macro);
    e->value = amount.num;
    // A ratio travels split into numerator and denominator.
    e->value2 = amount.den;
    e->stepModIndex = entry;
    poster.post(std::move(e));
}

void MacroEdits::setDiscreteValue(int macro, int entry, Ratio value)
{
    const auto facts = page.facts(macro);
    if (!facts || entry < 0 || static_cast<size_t>(entry) >= facts->discreteStepMods.size()) return;
    auto e = record(MacroEDLEntry::kRatioModDiscreteVal, macro);
    e->value = value.num;
    e->value2 = value.den;
    e->stepModIndex = entry;
    // The value is tied to the switch position current now, so other positions keep theirs.
    e->discreteValIndex = page.switchPosition(macro);
    poster.post(std::move(e));
}

void MacroEdits::setAllDiscreteValues(int macro, int entry, const SwitchValues& values)
{
    const auto facts = page.facts(macro);
    if (!facts || entry < 0 || static_cast<size_t>(entry) >= facts->discreteStepMods.size()) return;
    auto e = record(MacroEDLEntry::kRatioModAllDiscreteVals, macro);
    auto set = std::make_unique<DiscreteStepMod>();
    set->step = 1;
    set->values = values;
    e->discreteRatioMods.push_back(std::move(set));
    e->stepModIndex = entry;
    poster.post(std::move(e));
}

void MacroEdits::dropRandomSteps(int macro, const std::vector<int>& steps)
{
    const auto facts = page.facts(macro);
    if (!facts || steps.empty()) return;
    auto group = std::make_unique<EDLGroupEntry>();
    // Dropped steps only take effect in random mode 2. The mode is switched in the same group, so
    // undo reverts both.
    if (facts->randomMode != 2)
        group->children.push_back(std::make_unique<MacroParamEDLEntry>(page.recordScale(), macro, kMacroRandomMode, 2));
    auto e = record(MacroEDLEntry::kRandomStepDrop, macro);
    auto mod = std::make_unique<StepMod>();
    // The dropped indices travel as the steps of one StepMod with a 1/1 amount.
    mod->amount = Ratio{1.0, 1.0};
    mod->steps.assign(steps.begin(), steps.end());
    e->ratioMods.push_back(std::move(mod));
    group->children.push_back(std::move(e));
    poster.post(std::move(group));
}

void MacroEdits::setParam(int macro, int tag, double value, bool newEdit)
{
    if (!page.facts(macro)) return;
    // newEdit is passed on to the parameter record.
    poster.post(std::make_unique<MacroParamEDLEntry>(page.recordScale(), macro, static_cast<uint64_t>(tag), value,
                                                     newEdit));
}

void MacroEdits::setAdjusterMode(int macro, bool on)
{
    const auto facts = page.facts(macro);
    if (!facts) return;
    auto group = std::make_unique<EDLGroupEntry>();
    // Turning the mode off takes pickup 2 back to 0 before the mode change; both are in one group.
    if (!on && facts->pickup == 2)
        group->children.push_back(std::make_unique<MacroParamEDLEntry>(page.recordScale(), macro, kMacroPAdjPickup, 0));
    group->children.push_back(std::make_unique<MacroParamEDLEntry>(page.recordScale(), macro, kMacroPAdjMode, on ? 1 : 0));
    poster.post(std::move(group));
}

void MacroEdits::setRatioParam(int macro, int tag, Ratio value)
{
    if (!page.facts(macro)) return;
    // An interval setting is posted as a numerator and denominator pair in its own record type.
    poster.post(std::make_unique<MacroIntervalParamEDLEntry>(page.recordScale(), macro, static_cast<uint64_t>(tag),
                                                             value.num, value.den));
}

void MacroEdits::macroAction(int macro, int action, double value, double value2, bool newEdit)
{
    if (!page.facts(macro)) return;
    auto e = record(action, macro);
    e->newEdit = newEdit;
    e->value = value;
    e->value2 = value2;
    poster.post(std::move(e));
}

void MacroEdits::setParallel(bool on)
{
    // The parallel flag belongs to the whole list, so the record names macro 0.
    auto e = record(MacroEDLEntry::kParallel, 0);
    e->value = on ? 1.0 : 0.0;
    poster.post(std::move(e));
}

}  // namespace rareri
