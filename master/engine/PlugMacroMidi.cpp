// MIDI control of macros on the edit worker: every MIDI message that reaches
// the master ends here, one 3-byte message at a time. It completes macro MIDI
// learns, keeps the held keys, selects scales by MIDI, fires trigger notes and
// controllers, and turns notes, velocity, controllers, aftertouch and pitch
// bend into values of the macros' host parameters.
#include "master/engine/KeyMapping.h"
#include "master/engine/MacroMidiWords.h"
#include "master/engine/Plug.h"
#include "master/engine/grid/LaunchpadControl.h"
#include "master/model/Scale.h"

#include "Libraries/PlugBase/MidiMap.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace rareri {

namespace {

// The scale index a MIDI data byte selects as the active (0) or morph (1)
// scale: the index its Scale or Morph Scale parameter value would name.
int scaleIndexOfData(Plug& plug, int which, int data)
{
    // The data byte becomes a normalised value (127 gives 1.0) that the parameter maps to a plain
    // value, rounded to the nearest scale index.
    return static_cast<int>(std::lround(plug.toPlain(which == 0 ? kParamScale : kParamMorphScale, data / 127.0f)));
}

// Pitch bend (and a 14-bit controller pair) 0..16383 to 0..1, 8192 at 0.5.
float bendValue(int b) { return b <= 8192 ? b / 16384.0f : 0.5f + (b - 8192) * 0.5f / 8191.0f; }

bool channelMatches(int word, int channel)
{
    // The word's high 16 bits hold channel + 1, and 0 there means any channel; e.g. 3 in the high
    // bits matches only channel 2.
    const int wanted = (static_cast<uint32_t>(word) >> 16) - 1;
    return wanted == -1 || wanted == channel;
}

// The effect whose MIDI macro control runs on this thread, for as long as it
// handles one message: the parameters it sets are no user's gesture.
thread_local const Plug* midiControlRunning = nullptr;

class MidiControlScope {
public:
    // Saving the outer value and restoring it on exit lets scopes nest. Being thread_local, it
    // marks only the thread running MIDI control.
    explicit MidiControlScope(const Plug* plug) : outer(midiControlRunning) { midiControlRunning = plug; }
    ~MidiControlScope() { midiControlRunning = outer; }
    MidiControlScope(const MidiControlScope&) = delete;
    MidiControlScope& operator=(const MidiControlScope&) = delete;

private:
    const Plug* outer;
};

}  // namespace

bool Plug::settingFromMidiControl() const { return midiControlRunning == this; }

void Plug::clearPickupTargets()
{
    // −1 means no pickup target, so applyControllerPickup passes controller values straight
    // through.
    for (std::atomic<float>& target : pickupTarget) target.store(-1.0f);
}

Macro* Plug::macroOf(int macro) { return macroOfScale(macro, activeIndex.load()); }

Macro* Plug::macroOfScale(int macro, int scale)
{
    // Numbers below kNumMacros address the global list; the next kNumMacros address the given
    // scale's list at the same position.
    if (macro < 0 || macro >= 2 * kNumMacros) return nullptr;
    Macros* list = &macros;
    if (macro >= kNumMacros) {
        if (scale < 0 || scale >= scaleCount()) return nullptr;
        ScaleHandle& owner = scaleAt(scale);
        std::lock_guard<Scale> lock(*owner);
        list = &owner->macros;
    }
    const int index = macro % kNumMacros;
    return index < list->count() ? list->macroAt(index) : nullptr;
}

void Plug::followPendingLearn(const EDLEntry& entry, const EDLEntryList& inverse)
{
    // A controller below zero means no learn waits for its 14-bit partner.
    if (pendingLearn.controller < 0) return;
    // By number: the record's address may be another record's by then.
    if (pendingLearn.serial != 0 && entry.kind == kEDLMacro &&
        static_cast<const MacroEDLEntry&>(entry).learnSerial == pendingLearn.serial) {
        pendingLearn.serial = 0;  // applied: now the newest edit
        return;
    }
    // Applying into the redo history means an undo is running; that, or any new edit, drops the
    // pending learn so a later partner controller cannot pair with it.
    const bool undoing = &inverse == &redoHistory;
    if (entry.newEdit || undoing) pendingLearn = PendingLearn{};
}

void Plug::setMacroLearnTarget(int target)
{
    // The target packs a kind and a macro number as kind × kMacroLearnKindStride + number; a
    // target without a macro disarms the learn.
    if (target < 0 || !macroOf(target % kMacroLearnKindStride)) {
        macroLearnTarget.store(-1);
        return;
    }
    macroLearnTarget.store(target);
    // The host-parameter learn is cancelled so one message is not learned by both.
    MidiMap::instance().cancelLearnOf(this);
}

// A learn of the armed macro from a host message; true when it posted.
bool Plug::learnMacro(const uint8_t* m)
{
    const uint8_t status = m[0] & 0xF0;
    const int channel = m[0] & 0x0F, d1 = m[1], d2 = m[2];
    // Global macro numbers post with scale −1. The serial returned lets followPendingLearn
    // recognise this record once it is applied.
    auto postFor = [this](int scale, int number, int control, int32_t word, int32_t stepWord) {
        auto entry = std::make_unique<MacroEDLEntry>(MacroEDLEntry::kMidi, number < kNumMacros ? -1 : scale,
                                                     number % kNumMacros, true);
        entry->value = word;
        entry->value2 = stepWord;
        entry->midiControl = control;
        entry->learnSerial = ++lastLearnSerial;
        postEntry(std::move(entry));
        return lastLearnSerial;
    };
    auto post = [&](int number, int control, int32_t word, int32_t stepWord) {
        return postFor(activeIndex.load(), number, control, word, stepWord);
    };

    // The low controller of a pair just learned, followed by its partner:
    // the controller learn is undone and the pair learned as 14-bit control,
    // for the macro of the scale the learn was made on.
    if (status == 0xB0 && pendingLearn.controller >= 0 && pendingLearn.controller < 32 &&
        d1 == pendingLearn.controller + 32) {
        const PendingLearn learn = pendingLearn;
        pendingLearn = PendingLearn{};
        // The plain controller learn is undone first, so the 14-bit learn replaces it rather than
        // following it in the history.
        postEntry(makePlainEntry(kEDLUndo));
        if (const Macro* macro = macroOfScale(learn.macro, learn.scale))
            postFor(learn.scale, learn.macro, 4, learn.controller, macro->stepCC);
        return true;
    }

    const int target = macroLearnTarget.load();
    if (target < 0) return false;
    // Kind 0 learns the main control, kind 1 the step-down pair and any other kind the step-up
    // pair.
    const int kind = target / kMacroLearnKindStride;
    const int number = target % kMacroLearnKindStride;
    const Macro* macro = macroOf(number);
    if (!macro) {
        macroLearnTarget.store(-1);  // the macro went away
        return false;
    }
    const bool stepping = isSteppingMacro(macro->type);
    if (kind == 0) {
        if (status == 0x90) {
            // Switch and Transpose learn a note range on this channel (channel + 1 in the high
            // bits, as channelMatches reads); Bend and Randomise learn control 7, which every
            // note-on drives.
            if (macro->type == kMacroTypeSwitch || macro->type == kMacroTypeTranspose)
                post(number, 5, 0x7F00 | (channel + 1) << 16, macro->stepCC);
            else if (macro->type == kMacroTypeBend || macro->type == kMacroTypeRandomise)
                post(number, 7, macro->midiCC, macro->stepCC);
            else
                return false;  // this type takes no note: stay armed
        } else if (status == 0xB0) {
            // A controller already used by a step pair is not taken as the main control, and the
            // learn stays armed.
            if (stepping && stepWordUsesController(macro->stepCC, d1)) return false;
            const uint64_t serial = post(number, 3, d1, macro->stepCC);
            // Only non-stepping macros remember the learn, since only they can become 14-bit when
            // the partner controller follows.
            if (!stepping) pendingLearn = {number, activeIndex.load(), d1, serial};
        } else if ((status == 0xE0 || status == 0xD0) && !stepping) {
            // Pitch bend learns control 1 and channel aftertouch control 2; stepping macros take
            // neither.
            post(number, status == 0xE0 ? 1 : 2, macro->midiCC, macro->stepCC);
        } else {
            return false;
        }
        macroLearnTarget.store(-1);
        return true;
    }
    // Step pairs are learned from controller messages only, and only for stepping macros.
    if (!stepping || status != 0xB0) return false;
    // A controller that already drives the macro, including the second half of its 14-bit pair, is
    // refused as a step pair.
    const bool mainController = (macro->midiControl == 3 && macro->midiCC == d1) ||
                                (macro->midiControl == 4 && (macro->midiCC == d1 || macro->midiCC + 32 == d1));
    // A step pair is a controller and a value together: controller 20 at value 127 gives 0x147F.
    const int pair = d1 << 8 | d2;
    const int32_t word = macro->stepCC;
    const bool otherPair = kind == 1 ? stepDownAssigned(word) && stepDownPair(word) == pair
                                     : stepUpAssigned(word) && stepUpPair(word) == pair;
    if (mainController || otherPair) return false;
    const auto w = static_cast<uint32_t>(word);
    // The step-down pair sits in the word's high 16 bits and the step-up pair in its low 16; only
    // the half being learned is replaced.
    const uint32_t next = kind == 1 ? static_cast<uint32_t>(pair) << 16 | (w & 0xFFFF) : (w & 0xFFFF0000u) | pair;
    post(number, macro->midiControl, macro->midiCC, static_cast<int32_t>(next));
    macroLearnTarget.store(-1);
    return true;
}

void Plug::selectScaleByNote(int key, int channel, bool& matched)
{
    // Slot 0 selects the active scale and slot 1 the morph scale; both may match one note.
    for (int s = 0; s < 2; ++s) {
        const ScaleSelectWords select = scaleSelectMidi[static_cast<size_t>(s)].load();
        if (select.control != 5) continue;
        const MidiControl range = unpackMidiControl(select.word);
        if (!range.matches(key, channel)) continue;
        // With startAtZero, the range's first key gives 0: start 60 and key 62 give 2, and keys
        // below the start give 0.
        const int v = range.startAtZero ? std::max(0, key - range.start) : key;
        selectFromMidi(s, scaleIndexOfData(*this, s, v));
        matched = true;
    }
}

void Plug::stepParameter(int parameter, int stepWord, int d1, int d2)
{
    const int pair = d1 << 8 | d2;
    int step = 0;
    if (stepUpAssigned(stepWord) && stepUpPair(stepWord) == pair) step = 1;
    if (stepDownAssigned(stepWord) && stepDownPair(stepWord) == pair) step = -1;
    if (step == 0) return;
    // From the scale selected now.
    const int index = (parameter == kParamScale ? activeIndex.load() : morphIndex.load()) + step;
    if (index < 0 || index >= scaleCount()) return;
    selectFromMidi(parameter == kParamScale ? 0 : 1, index);
}

void Plug::selectFromMidi(int which, int index)
{
    // Without scales the clamp below would get an upper bound of −1.
    if (scaleCount() == 0) return;
    auto select = std::make_unique<ScaleEDLEntry>(std::clamp(index, 0, scaleCount() - 1), which, false);
    select->updateAdjusters = true;
    EDLEntryPtr record = std::move(select);
    // A selection leaves no undo step.
    EDLEntryList none;
    // The inverse goes to a list that is discarded, so no undo step is recorded.
    applyEntry(record, none);
}

void Plug::selectScaleByController(int controller, int value)
{
    for (int s = 0; s < 2; ++s) {
        const ScaleSelectWords select = scaleSelectMidi[static_cast<size_t>(s)].load();
        const int parameter = s == 0 ? kParamScale : kParamMorphScale;
        // Control 3 keeps its controller number in the word's low 7 bits; any other controller is
        // tried as a step pair.
        if (select.control == 3 && controller == (select.word & 0x7F))
            selectFromMidi(s, scaleIndexOfData(*this, s, value));
        else
            stepParameter(parameter, select.stepWord, controller, value);
    }
}

// Randomise regeneration and Transpose drift-reset triggers of kind trigger
// (2 note, 3 controller) on number.
void Plug::fireTriggers(int number, int channel, int trigger, bool& matched)
{
    // macroOf gives null past a list's end: the global list's end jumps to the scale's list, and
    // the scale list's end stops the walk.
    for (int number2 = 0; number2 < 2 * kNumMacros; ++number2) {
        const Macro* macro = macroOf(number2);
        if (!macro) {
            if (number2 < kNumMacros)
                number2 = kNumMacros - 1;  // on to the scale's list
            else
                break;
            continue;
        }
        if (macro->bypass) continue;
        int action = -1;
        // The low 7 bits hold the note or controller number; channelMatches reads the channel from
        // the high bits.
        if (macro->type == kMacroTypeRandomise && macro->regenTrigger == trigger &&
            (macro->regenMidi & 0x7F) == number && channelMatches(macro->regenMidi, channel))
            action = MacroEDLEntry::kRandomSeed;
        if (macro->type == kMacroTypeTranspose && macro->transposeType >= 2 && macro->allowDrift &&
            macro->resetDriftTrigger == trigger && (macro->resetDriftMidi & 0x7F) == number &&
            channelMatches(macro->resetDriftMidi, channel))
            action = MacroEDLEntry::kResetDrift;
        if (action < 0) continue;
        matched = true;
        // Global macros post with scale −1; scale macros with the active scale's index.
        const int scale = number2 < kNumMacros ? -1 : activeIndex.load();
        postEntry(std::make_unique<MacroEDLEntry>(action, scale, number2 % kNumMacros, false));
    }
}

void Plug::playKey(const uint8_t* m, int channel, EDLEntryList& inverse)
{
    // A note-on with velocity 0 counts as a note-off.
    const bool on = (m[0] & 0xF0) == 0x90 && m[2] > 0;
    const int key = m[1];
    // Only note-ons are filtered, so a note-off still clears its key.
    if ((m[0] & 0xF0) == 0x90 && filterUnmappedNotes.load() && isUnmappedKey(key)) return;
    // Read before the channel bit changes, so a key already held on another channel marks the
    // note-on as an update.
    const bool held = heldKeys[static_cast<size_t>(key)].load() != 0;
    auto keyboard = std::make_unique<KeyboardEDLEntry>(on ? KeyboardEDLEntry::kNoteOn : KeyboardEDLEntry::kNoteOff,
                                                       activeIndex.load(), key, -1, false);
    keyboard->update = on && held;
    EDLEntryPtr entry = std::move(keyboard);
    applyEntry(entry, inverse);
    // Each key keeps one bit per channel; the key stays held until its last bit clears.
    const auto bit = static_cast<uint16_t>(1u << channel);
    if (on)
        heldKeys[static_cast<size_t>(key)].fetch_or(bit);
    else
        heldKeys[static_cast<size_t>(key)].fetch_and(static_cast<uint16_t>(~bit));
    auto grid = std::make_unique<ControllerEDLEntry>(on ? kGridHostNoteOn : kGridHostNoteOff);
    grid->message = {static_cast<uint8_t>(m[0] & 0xF0), m[1], m[2]};
    postEntry(std::move(grid));

    // The held keys moved: Priority adjusters may follow another key now.
    updateAdjusterRatios(true, nullptr, false);
    refreshAdjusterRatios(false);
    const int learn = macroLearnTarget.load();
    // While a scale macro is being learned, the priority adjusters are left alone.
    if (learn >= 0 && learn % kMacroLearnKindStride >= kNumMacros) return;  // a scale macro is being learned
    for (int number = 0; number < macros.count(); ++number) {
        const Macro* macro = macros.macroAt(number);
        // Only unbypassed priority adjusters whose step moved with the keys need their parameter
        // refreshed.
        if (!macro || macro->type != kMacroTypePriorityAdjuster || macro->bypass ||
            macro->adjusterStep.load() == macro->previousAdjusterStep.load())
            continue;
        const int32_t parameter = kGlobalMacroParamOffset + number;
        // With pickup 1 the tuning is asked to update; otherwise the parameter is set to its own
        // value so it is sent on again.
        if (macro->pickup == 1)
            requestTuningUpdate(true, -1, number, -1, false);
        else
            setParameterAutomated(parameter, getParameter(parameter));
    }
}

void Plug::forgetHostKey(int key, int channel)
{
    // Removes every entry for this key and channel, so repeated note-ons leave no duplicates.
    heldMidiKeys.erase(std::remove(heldMidiKeys.begin(), heldMidiKeys.end(),
                                   std::pair<uint8_t, uint8_t>(static_cast<uint8_t>(key), static_cast<uint8_t>(channel))),
                       heldMidiKeys.end());
}

void Plug::releaseAllHeldKeys(EDLEntryList& inverse)
{
    // Keys a note filter kept from sounding are in the host's list alone.
    std::vector<std::pair<uint8_t, uint8_t>> held = heldMidiKeys;
    // Adds the keys whose note-ons sounded, one entry per channel bit.
    for (int key = 0; key < kNumKeys; ++key) {
        const uint16_t channels = heldKeys[static_cast<size_t>(key)].load();
        for (int channel = 0; channel < 16; ++channel)
            if ((channels >> channel & 1u) != 0)
                held.emplace_back(static_cast<uint8_t>(key), static_cast<uint8_t>(channel));
    }
    // Sorting and removing duplicates releases a key listed in both places only once.
    std::sort(held.begin(), held.end());
    held.erase(std::unique(held.begin(), held.end()), held.end());
    for (const auto& [key, channel] : held) {
        forgetHostKey(key, channel);
        // A note-off on the key's channel with velocity 0 goes through playKey, which clears the
        // channel bit.
        const uint8_t off[3] = {static_cast<uint8_t>(0x80 | channel), key, 0};
        playKey(off, channel, inverse);
    }
}

void Plug::applyControllerPickup(int macro, float value)
{
    if (macro < 0 || macro >= 2 * kNumMacros) return;
    const auto m = static_cast<size_t>(macro);
    // The controller's own previous value is kept across a new target, so a
    // controller that jumps across the value takes it.
    const float previous = pickupLastSeen[m] < 0.0f ? value : pickupLastSeen[m];
    pickupLastSeen[m] = value;
    float target = pickupTarget[m].load();
    if (target >= 0.0f) {
        // Reached means equal to the target or crossing it since the last value: target 0.5,
        // previous 0.4 and value 0.6 reach it.
        const bool reached =
            value == target || (previous < target && value > target) || (previous > target && value < target);
        // A gesture may have set a new target meanwhile: that one waits.
        if (!reached || !pickupTarget[m].compare_exchange_strong(target, -1.0f)) return;
    }
    const MidiControlScope scope(this);
    setParameterAutomated(kGlobalMacroParamOffset + macro, value);
}

void Plug::setDriven(int macro, float value, bool viaPickup)
{
    if (viaPickup)
        applyControllerPickup(macro, value);
    else
        setParameterAutomated(kGlobalMacroParamOffset + macro, value);
}

void Plug::handleMacroMidi(const uint8_t message[3], bool internalSource, EDLEntryList& inverse)
{
    const uint8_t m[3] = {message[0], message[1], message[2]};
    // A status byte needs its top bit and data bytes must be below 0x80; anything else is dropped.
    if (m[0] < 0x80 || m[1] >= 0x80 || m[2] >= 0x80) return;  // not a MIDI message
    const MidiControlScope scope(this);
    const uint8_t status = m[0] & 0xF0;
    const int channel = m[0] & 0x0F, d1 = m[1], d2 = m[2];
    const bool isNote = status == 0x80 || status == 0x90;
    const bool noteOn = status == 0x90 && d2 > 0;
    const bool host = !internalSource;
    // The driven lists belong to this one message and are refilled for it.
    drivenMacros.clear();
    fourteenBitMacros.clear();

    // Only host messages are learned; notes the master sends itself never arm a control.
    if (host) learnMacro(m);

    bool controlMatched = false;
    const auto eachMacro = [this](auto&& visit) {
        for (int number = 0; number < 2 * kNumMacros; ++number) {
            const Macro* macro = macroOf(number);
            if (!macro) {
                if (number >= kNumMacros) return;
                number = kNumMacros - 1;  // on to the active scale's list
                continue;
            }
            visit(number, *macro);
        }
    };

    if (host && noteOn) {
        forgetHostKey(d1, channel);
        // forgetHostKey first, then insertion at the front, keeps one entry per key and channel
        // with the newest first.
        heldMidiKeys.insert(heldMidiKeys.begin(), {m[1], static_cast<uint8_t>(channel)});
        int keyStep = -1;
        {
            ScaleHandle& active = activeScale();
            std::lock_guard<Scale> lock(*active);
            const ScaleDefinition& d = active->definition;
            const int step = stepOfKey(d, d1);
            // A key on step 0 counts as step octsize − 1 and others as step − 1; in a 12-step
            // scale step 0 gives 11 and step 5 gives 4, and an unmapped key gives −1.
            keyStep = step < 0 ? -1 : step == 0 ? d.octsize - 1 : step - 1;
        }
        eachMacro([&](int number, const Macro& macro) {
            bool driven = false;
            if (macro.midiControl == 5 && unpackMidiControl(macro.midiCC).matches(d1, channel)) {
                driven = true;
                controlMatched = true;
            }
            // Control 7 follows every note-on; control 8 only notes on the step in the macro's
            // controller field.
            if (macro.midiControl == 7) driven = true;
            if (macro.midiControl == 8 && keyStep >= 0 && macro.midiCC == keyStep) driven = true;
            if (driven) drivenMacros.push_back(number);
        });
        selectScaleByNote(d1, channel, controlMatched);
        fireTriggers(d1, channel, 2, controlMatched);
    } else if (host && isNote) {
        forgetHostKey(d1, channel);
    }

    // Only host notes that matched a control are filtered, so internal notes always play.
    bool filtered = controlMatched && filterControlNotes.load();
    if (host && isNote) {
        // One bit per channel and key: channel 2, key 60 gives 316.
        const size_t slot = size_t(channel) * 128 + size_t(d1);
        if (noteOn) {
            // The decision at note-on is kept so the matching note-off is filtered the same way,
            // even if the controls changed meanwhile.
            filteredControlKeys[slot] = filtered;
        } else {
            filtered = filteredControlKeys.test(slot);
            filteredControlKeys.reset(slot);
        }
    }
    if (isNote && !filtered) playKey(m, channel, inverse);
    // The preview synth stops its voices on these; the held keys go with them.
    if (host && status == 0xB0 && (d1 == 120 || d1 == 123) && d2 == 0) releaseAllHeldKeys(inverse);

    float controllerValue = 0.0f;
    int fourteenBit = -1;
    if (status == 0xB0) {
        controllerValue = MidiMap::controllerValue(d2);
        // A controller 32..63 right after its partner 32 below completes a 14-bit pair, e.g. 7
        // then 39.
        const bool pairCompleted = d1 >= 32 && d1 < 64 && lastController == d1 - 32;
        eachMacro([&](int number, const Macro& macro) {
            if (pairCompleted && macro.midiControl == 4 && macro.midiCC == d1 - 32)
                fourteenBitMacros.push_back(number);
            else if ((macro.midiControl == 3 && macro.midiCC == d1) ||
                     (isSteppingMacro(macro.type) && stepWordUsesController(macro.stepCC, d1)))
                drivenMacros.push_back(number);
        });
        if (pairCompleted) {
            // Partner value 64 and this value 0 give 8192, which bendValue turns into 0.5.
            fourteenBit = lastControllerValue * 128 + d2;
            // Cleared so a repeated low controller does not pair again.
            lastController = -1;
        } else {
            lastController = d1;
        }
        lastControllerValue = d2;
        selectScaleByController(d1, d2);
    } else {
        // Program change selects a scale in each slot set to control 6.
        if (status == 0xC0)
            for (int s = 0; s < 2; ++s)
                if (scaleSelectMidi[static_cast<size_t>(s)].load().control == 6)
                    selectFromMidi(s, scaleIndexOfData(*this, s, d1));
        if (status == 0xD0 || status == 0xE0) {
            const int control = status == 0xE0 ? 1 : 2;
            eachMacro([&](int number, const Macro& macro) {
                if (macro.midiControl == control) drivenMacros.push_back(number);
            });
        }
        // Any message other than a controller ends a pending 14-bit learn and breaks a controller
        // pair.
        pendingLearn = PendingLearn{};
        lastController = -1;
    }

    const bool pickup = midiCcPickup.load();
    for (int number : drivenMacros) {
        const Macro* macro = macroOf(number);
        if (!macro) continue;
        const int32_t parameter = kGlobalMacroParamOffset + number;
        const bool stepping = isSteppingMacro(macro->type);
        // A matching step pair moves the parameter one plain unit up or down; a controller used by
        // the step word but at another value does nothing.
        if (status == 0xB0 && stepping && stepWordUsesController(macro->stepCC, d1)) {
            const int pair = d1 << 8 | d2;
            int step = 0;
            if (stepUpAssigned(macro->stepCC) && stepUpPair(macro->stepCC) == pair) step = 1;
            if (stepDownAssigned(macro->stepCC) && stepDownPair(macro->stepCC) == pair) step = -1;
            if (step != 0)
                setParameterAutomated(parameter,
                                      toNormalised(parameter, getPlain(parameter) + static_cast<float>(step)));
            continue;
        }
        switch (macro->midiControl) {
            // Stepping macros take the controller value linearly as d2 / 127; others take
            // MidiMap's controller value, through pickup when it is on.
            case 3: setDriven(number, stepping ? d2 / 127.0f : controllerValue, pickup); break;
            case 5: {
                const MidiControl range = unpackMidiControl(macro->midiCC);
                if (macro->type == kMacroTypeTranspose && !macro->bypass) {
                    int key = d1;
                    // Uses the lowest held host key on the range's channel; 128 means none is
                    // held, and the key played is used.
                    if (range.lowestHeld) {
                        key = 128;
                        for (const auto& [held, heldChannel] : heldMidiKeys)
                            if (range.channel == -1 || range.channel == heldChannel) key = std::min<int>(key, held);
                        if (key == 128) key = d1;
                    }
                    // The key becomes an offset around 64, clamped below at 0: start 60,
                    // zeroOffset 0 and key 62 give 66, set as 66 / 127, and results above 127 are
                    // ignored.
                    const int x = std::max(-64, key - range.start - range.zeroOffset) + 64;
                    if (x >= 0 && x <= 127) setParameterAutomated(parameter, x / 127.0f);
                } else {
                    setParameterAutomated(parameter, (range.startAtZero ? std::max(0, d1 - range.start) : d1) / 127.0f);
                }
                break;
            }
            case 7:
            case 8: setParameterAutomated(parameter, stepping ? d2 / 127.0f : MidiMap::controllerValue(d2)); break;
            // Pitch bend carries its low 7 bits in d1 and its high 7 in d2.
            case 1: setParameterAutomated(parameter, bendValue(d1 + 128 * d2)); break;
            // Channel aftertouch carries its pressure in d1.
            case 2: setParameterAutomated(parameter, MidiMap::controllerValue(d1)); break;
            default: break;
        }
    }
    // Each 14-bit macro takes the pair's value, through pickup when it is on.
    for (int number : fourteenBitMacros) setDriven(number, bendValue(fourteenBit), pickup);

    // Controller triggers fire only at value 127; whether one matched does not matter here.
    if (status == 0xB0 && d2 == 127) {
        bool ignored = false;
        fireTriggers(d1, channel, 3, ignored);
    }
}

}  // namespace rareri
