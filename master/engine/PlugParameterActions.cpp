// What the master does when a host parameter (or an editor tag routed the
// same way) changes: macro triggers and tuning requests per value, and the
// engine actions the whole parameter set stands for (bypass, the active and
// morph scale, the dump trigger); and the parameters' value texts.
#include "master/engine/Plug.h"
#include "master/engine/MacroMidiWords.h"
#include "master/engine/EditorLink.h"
#include "Libraries/PlugBase/Utilities.h"
#include "Libraries/PlugBase/ValueCurves.h"
#include "master/model/Scale.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <span>

namespace rareri {

namespace {

constexpr int32_t kFirstStepTag = 2001;
constexpr int32_t kLastStepTag = 4048;
constexpr int32_t kTagRefFreq = 570;
constexpr int32_t kNoteRangeControl = 5;  // a macro's midiControl: played by a key range

int nearest(float plain)
{
    return std::isfinite(plain) ? static_cast<int>(std::lround(std::clamp(plain, -1e6f, 1e6f))) : 0;
}

// Editor tags of the macro page whose change asks for a new tuning: the
// snap settings and prime table of the shown list, and settings of the
// selected macro.
bool isSnapSettingTag(int32_t tag) { return (tag >= 686 && tag <= 689) || (tag >= 704 && tag <= 707); }

bool isMacroSettingTag(int32_t tag)
{
    switch (tag) {
        case 651:
        case 654:
        case 655:
        case 658:
        case 667:
        case 670:
        case 683:
        case 684: return true;
        default: return tag >= 659 && tag <= 664;
    }
}

// The run-time triggers every value of a macro's parameter feeds.
void feedTriggers(Macros& list, int n, float v, int plain)
{
    std::lock_guard<std::mutex> lock(list.mutex);
    if (n < 0 || n >= list.count()) return;
    Macro& macro = *list.macros[static_cast<size_t>(n)];
    macro.checkRandomiseTrigger(v);
    macro.checkDriftReset(plain);
}

}  // namespace

void Plug::seeMacroTriggerValues()
{
    const auto see = [this](Macros& list, int32_t offset) {
        std::lock_guard<std::mutex> lock(list.mutex);
        for (int n = 0; n < list.count() && n < kNumMacros; ++n)
            list.macros[static_cast<size_t>(n)]->seeTriggerValue(getParameter(offset + n),
                                                                 nearest(getPlain(offset + n)));
    };
    see(macros, kGlobalMacroParamOffset);
    ScaleHandle& active = activeScale();
    std::lock_guard<Scale> lock(*active);
    see(active->macros, kScaleMacroParamOffset);
}

void trimPartialCharacter(char* text)
{
    const size_t length = std::strlen(text);
    size_t start = length;
    while (start > 0 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80) --start;
    if (start == 0) return;
    const auto lead = static_cast<unsigned char>(text[start - 1]);
    const size_t needed = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (length - (start - 1) < needed) text[start - 1] = '\0';
}

void Plug::setParameter(int32_t index, float v)
{
    const bool fromProcess = PlugBase::onAudioThread() && index >= 0 && index < kRareriNumParams;
    // A user's gesture on a macro leaves its value for a MIDI controller to
    // pick up; automation, presets, loads and the MIDI control itself do not.
    if (index >= kGlobalMacroParamOffset && index < kRareriNumParams && isParameterEditing(index) &&
        !settingFromMidiControl())
        pickupTarget[static_cast<size_t>(index - kGlobalMacroParamOffset)].store(v);
    PlugBaseEDL::setParameter(index, v);
    // The host's automation arrives inside its process call: what follows
    // locks the scale and posts records, so the main thread's idle does it.
    if (fromProcess) {
        const size_t word = static_cast<size_t>(index) / 64;
        const uint64_t bit = uint64_t{1} << (index % 64);
        // Several values may come before the idle step runs: a macro's 0,
        // middle, lowest and highest in between are kept, as the triggers
        // (and a global macro's takeover) must see a 0 or a crossing there.
        if (v == 0.0f && index >= kGlobalMacroParamOffset) pendingParameterZero[word].fetch_or(bit);
        if (index >= kGlobalMacroParamOffset && nearest(toPlain(index, v)) == 64)
            pendingParameterCentre[static_cast<size_t>(index - kGlobalMacroParamOffset)].value.store(v);
        if (index >= kGlobalMacroParamOffset)
            passedValues[static_cast<size_t>(index - kGlobalMacroParamOffset)].note(v);
        pendingParameterWork[word].fetch_or(bit);
        return;
    }
    parameterWork(index, v);
}

void Plug::runPendingParameterWork()
{
    for (size_t word = 0; word < pendingParameterWork.size(); ++word) {
        uint64_t bits = pendingParameterWork[word].exchange(0);
        const uint64_t zeros = pendingParameterZero[word].exchange(0);
        while (bits) {
            const int bit = std::countr_zero(bits);
            bits &= bits - 1;
            const auto index = static_cast<int32_t>(word * 64 + static_cast<size_t>(bit));
            const float v = getParameter(index);
            const bool zeroFed = (zeros >> bit & 1u) != 0 && v != 0.0f;
            if (zeroFed) feedMacroTriggers(index, 0.0f, nearest(toPlain(index, 0.0f)));
            std::array<float, 2> passed{};
            size_t passedCount = 0;
            if (index >= kGlobalMacroParamOffset) {
                const auto m = static_cast<size_t>(index - kGlobalMacroParamOffset);
                const float centre = pendingParameterCentre[m].value.exchange(-1.0f);
                if (centre >= 0.0f && centre != v) feedMacroTriggers(index, centre, 64);
                // The lowest, then the highest: a trigger point crossed on
                // the way and back lies between them (or between them and
                // the value before). The new value comes last anyway.
                passedCount = passedValues[m].take(passed);
                for (size_t k = 0; k < passedCount; ++k)
                    if (passed[k] != v && !(zeroFed && passed[k] == 0.0f))
                        feedMacroTriggers(index, passed[k], nearest(toPlain(index, passed[k])));
            }
            parameterWork(index, v, std::span<const float>(passed.data(), passedCount));
        }
    }
}

void Plug::PassedValues::note(float v)
{
    float seen = low.load();
    while (v < seen && !low.compare_exchange_weak(seen, v)) {}
    seen = high.load();
    while (v > seen && !high.compare_exchange_weak(seen, v)) {}
}

size_t Plug::PassedValues::take(std::array<float, 2>& out)
{
    out = {low.exchange(2.0f), high.exchange(-1.0f)};
    // A value noted between the two exchanges leaves one bound: it is still
    // the parameter's new value, which the work reads anyway.
    return out[0] <= out[1] ? 2 : 0;
}

void Plug::feedMacroTriggers(int32_t index, float v, int plain)
{
    if (index >= kGlobalMacroParamOffset && index < kScaleMacroParamOffset) {
        feedTriggers(macros, index - kGlobalMacroParamOffset, v, plain);
    } else if (index >= kScaleMacroParamOffset && index < kRareriNumParams) {
        ScaleHandle& active = activeScale();
        std::lock_guard<Scale> lock(*active);
        feedTriggers(active->macros, index - kScaleMacroParamOffset, v, plain);
    }
}

void Plug::parameterWork(int32_t index, float v, std::span<const float> passed)
{
    if (index >= kGlobalMacroParamOffset && index < kScaleMacroParamOffset) {
        macroTakeover(index - kGlobalMacroParamOffset, v, passed);
        feedMacroTriggers(index, v, nearest(getPlain(index)));
        requestTuningUpdate(true, -1, index - kGlobalMacroParamOffset, -1, true);
    } else if (index >= kScaleMacroParamOffset && index < kRareriNumParams) {
        feedMacroTriggers(index, v, nearest(getPlain(index)));
        requestTuningUpdate(true, activeIndex.load(), index - kScaleMacroParamOffset, -1, true);
    } else if (index >= kFirstStepTag && index <= kLastStepTag) {
        int step = index - kFirstStepTag;
        {
            ScaleHandle& active = activeScale();
            std::lock_guard<Scale> lock(*active);
            if (active->scaleCache && index - 2000 == active->definition.octsize) step = -1;
        }
        requestTuningUpdate(true, -2, -1, step, false);
    } else if (index == kTagRefFreq) {
        postUpdateEntry();
    } else if (editorLink && isSnapSettingTag(index)) {
        // The editor's macro page edits the list it shows.
        requestTuningUpdate(true, editorLink->selectedMacroScale(), -1, -1, true);
    } else if (editorLink && isMacroSettingTag(index) && editorLink->selectedMacro.load() >= 0) {
        requestTuningUpdate(true, editorLink->selectedMacroScale(), editorLink->selectedMacro.load() % kNumMacros, -1, true);
    }
}

// Runs once at a time: a call that finds another running, or one made on the
// audio thread, leaves a pending run for the idle call.
void Plug::parametersChanged(bool /*full*/)
{
    // A state load sets the parameters before its scale list is in place;
    // the load ends with a full run of its own.
    if (loadingState.load()) return;
    // Inside the host's process call it posts nothing: the idle runs it.
    if (PlugBase::onAudioThread()) {
        pendingRefresh.set();
        return;
    }
    if (stateChangeBusy.exchange(true)) {
        pendingRefresh.set();
        return;
    }
    postEntry(makePlainEntry(kEDLBypassRequest));
    const int count = scaleCount();
    auto select = [&](int32_t parameter, int current, std::atomic<int>& last, int32_t whichScale) {
        // An index past the list selects the last scale, and counts as
        // selected once it is: a clamped value must not post again each time.
        const int own = nearest(getPlain(parameter));
        const int b = std::max(0, std::min(own, count - 1));
        std::atomic<int>& following = selectionToFollow[static_cast<size_t>(whichScale)];
        if (int waiting = following.load(); waiting >= 0) {
            // A value past a shortened list only clamps to the selection:
            // the parameter has not taken it and would later name another
            // scale.
            if (own == waiting) {
                // The parameter has taken the selection.
                following.compare_exchange_strong(waiting, -1);
                last.store(own);
                return;
            }
            // Still the value from before the selection: it follows it soon.
            if (own == last.load()) return;
            // The host moved the parameter since: its value wins.
            following.compare_exchange_strong(waiting, -1);
        }
        const bool selected = b == current && current == lastNamed(last);
        // Also a value that clamps to the same scale: a later list change
        // must not take it for a move by the host.
        last.store(own);
        if (selected) return;
        auto entry = std::make_unique<ScaleEDLEntry>(b, whichScale, false);
        entry->update = false;
        entry->updateAdjusters = true;
        entry->fromParameter = true;
        postEntry(std::move(entry));
    };
    select(kParamScale, activeIndex.load(), lastScaleParameter, 0);
    select(kParamMorphScale, morphIndex.load(), lastMorphParameter, 1);
    const float dump = getPlain(kParamSendDump);
    if (dump == 1.0f && lastDumpParameter != 1.0f) postEntry(makePlainEntry(kEDLDumpRequest));
    lastDumpParameter = dump;
    stateChangeBusy.store(false);
}

int Plug::lastNamed(const std::atomic<int>& last) { return std::max(0, std::min(last.load(), scaleCount() - 1)); }

void Plug::noteSelectionToFollow(int32_t parameter, int index)
{
    const size_t which = parameter == kParamScale ? 0 : 1;
    // Against the parameter's own value: while a list is replaced, a value
    // past the end may name the new row by chance and still need to follow.
    selectionToFollow[which].store(nearest(getPlain(parameter)) == index ? -1 : index);
}

void Plug::followSelection(int32_t parameter)
{
    std::atomic<int>& following = selectionToFollow[parameter == kParamScale ? 0u : 1u];
    int index = following.load();
    if (index < 0) return;
    // The parameter's own value, not the one clamped to the list: after a
    // removal the old value may clamp to the new index without naming it.
    const int own = nearest(getPlain(parameter));
    if (index >= scaleCount() || own == index) {
        following.compare_exchange_strong(index, -1);
        return;
    }
    // The host moved the parameter after the selection: the parameter pass
    // gives the host's value precedence and drops the selection. Compared
    // unclamped: a value past the list is still the one the pass last saw
    // after the list grew under it.
    const std::atomic<int>& last = parameter == kParamScale ? lastScaleParameter : lastMorphParameter;
    if (own != last.load()) return;
    // The parameter pass this starts finds the selection taken.
    setValueWithGesture(parameter, true, toNormalised(parameter, static_cast<float>(index)));
}

float Plug::getDefaultNormalised(int32_t tag)
{
    if (tag < kCreatorTagBase)
        return tag >= 0 && tag < kRareriNumParams ? PlugBaseEDL::getDefaultNormalised(tag) : 0.0f;
    // Scale-creator parameters: integers by their plain default, floats on
    // their curve, ratios as the step slider places them.
    const int c = (tag - kCreatorTagBase) / 1000, p = (tag - kCreatorTagBase) % 1000;
    const CreatorParamSpec* spec = creators.spec(creators.parameterGroupRow(c, p), creators.parameterGroupIndex(c, p));
    if (!spec) return 0.0f;
    switch (spec->valueType) {
        case kCreatorValueInt: return static_cast<float>(spec->defaultValue.intValue);
        case kCreatorValueFloat:
            return plainToNormalised(spec->curve, spec->defaultValue.floatValue, spec->minimum.floatValue,
                                     spec->maximum.floatValue);
        case kCreatorValueRatio: {
            const Ratio r = spec->defaultValue.ratio;
            return static_cast<float>((std::log2(r.num / r.den) / 20.0 + 1.0) * 0.5);
        }
        default: return 0.0f;
    }
}

void Plug::getParameterText(int32_t index, char* text, bool flag, int32_t precision, float normalised)
{
    if (index < 0 || index >= kRareriNumParams) return;
    const float p = toPlain(index, normalised);
    const int whole = nearest(p);  // stepped values arrive a rounding error off
    auto write = [text](const char* format, auto... values) {
        std::snprintf(text, kPlugTextSize, format, values...);
        trimPartialCharacter(text);
    };
    switch (index) {
        case kParamBypass:
        case kParamSendDump: PlugBaseEDL::getParameterText(index, text, flag, precision, normalised); return;
        case kParamScale:
        case kParamMorphScale: {
            // The value's own number, and the scale it selects, which is not
            // yet the active or morph scale while the host asks for the text
            // of another value; past the list's end that is the last scale.
            const int row = std::max(0, std::min(whole, scaleCount() - 1));
            ScaleHandle& scale = scaleAt(row);
            std::lock_guard<Scale> lock(*scale);
            write("%d : %s", whole + 1, scale->definition.name.c_str());
            return;
        }
        case kParamSynthMode: {
            static const char* const modes[] = {"OFF", "SINE", "SAW", "SQUARE", "TRIANGLE"};
            write("%s", whole >= 0 && whole < 5 ? modes[whole] : "");
            return;
        }
        case kParamSynthRelease: {
            const float magnitude = std::fabs(p);
            // Numbers with a point whatever the host's locale.
            if (magnitude < 1000.0f)
                write("%s ms", fixedText(p, magnitude < 10.0f ? 1 : 0).c_str());
            else
                write("%s s", fixedText(p / 1000.0, magnitude < 10000.0f ? 1 : 0).c_str());
            return;
        }
        case kParamSynthLevel:
            if (p == 0.0f)
                write("-inf dB");
            else
                write("%s dB", fixedText(20.0 * std::log10(static_cast<double>(p)), 1).c_str());
            return;
        case kParamSynthVelSense:
            if (p == 0.0f)
                write("OFF");
            else
                write("%s%%", fixedText(p, 0).c_str());
            return;
        default: break;
    }
    // A macro's value: Transpose and Reference frequency step count from 64;
    // a macro played by a key range also names the key the value stands for.
    const bool global = index < kScaleMacroParamOffset;
    const int n = index - (global ? kGlobalMacroParamOffset : kScaleMacroParamOffset);
    ScaleHandle& active = activeScale();
    std::lock_guard<Scale> scaleLock(*active);
    Macros& list = global ? macros : active->macros;
    std::lock_guard<std::mutex> listLock(list.mutex);
    if (n >= list.count()) {
        write("%d", whole);
        return;
    }
    const Macro& macro = *list.macros[static_cast<size_t>(n)];
    const bool stepped = macro.type == kMacroTypeTranspose || macro.type == kMacroTypeRefFreqStep;
    const int m = stepped ? whole - 64 : whole;
    if (macro.midiControl == kNoteRangeControl) {
        const MidiControl range = unpackMidiControl(macro.midiCC);
        const int low = range.start, high = range.end, d = range.zeroOffset;
        int key = -1;
        if (macro.type == kMacroTypeTranspose) {
            if (m >= -d && m <= high - d - low) key = low + m + d;
        } else if (range.startAtZero) {
            if (m <= high - low) key = low + m;
        } else if (m >= low && m <= high) {
            key = m;
        }
        if (key >= 0 && key < kNumKeys) {
            char note[16];
            noteNumberText(key, note, sizeof note);
            write("%d (%s)", m, note);
            return;
        }
    }
    write("%d", m);
}

}  // namespace rareri
