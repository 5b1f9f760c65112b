// PlugBase: construction, the parameter table, value conversions and texts.
#include "Libraries/PlugBase/PlugBase.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Libraries/PlugBase/PlugBaseRelaxed.h"
#include "Libraries/PlugBase/Utilities.h"

PlugBase::PlugBase(audioMasterCallback audioMaster, int32_t numPrograms, int32_t numParams, int32_t uniqueId,
                   PlugParameter* table, int64_t numABSlots)
    : AudioEffectX(audioMaster, numPrograms, numParams), numABSlots(numABSlots > 0 ? numABSlots : 0),
      parameterTable(table), channelNameList{{0, "Left", "Mid"}, {1, "Right", "Side"}}
{
    setUniqueID(uniqueId);
    setNumInputs(2);
    setNumOutputs(2);
    canProcessReplacing(true);
    canDoubleReplacing(true);
    canMono(true);

    // The product's table is shared by all its instances, which may be made on
    // different threads: each writes the same normalised defaults into it.
    const int32_t count = numParams > 0 ? numParams : 0;
    for (int32_t i = 0; i < count; ++i) {
        PlugParameter& entry = table[i];
        // relaxedStore is used because constructors of other instances may write the same field at
        // the same time; each writes the same value.
        relaxedStore(entry.normalised, plainToNormalised(entry.curve, entry.value, entry.minimum, entry.maximum));
    }
    parameters.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const PlugParameter& entry = table[i];
        // Copied field by field so that the shared normalised value is read through relaxedLoad,
        // like the store above.
        PlugParameter copy{};
        std::memcpy(copy.name, entry.name, sizeof(copy.name));
        std::memcpy(copy.label, entry.label, sizeof(copy.label));
        copy.value = entry.value;
        copy.minimum = entry.minimum;
        copy.maximum = entry.maximum;
        copy.curve = entry.curve;
        copy.normalised = relaxedLoad(table[i].normalised);
        copy.unit = entry.unit;
        parameters.push_back(copy);
    }
    // Programs and A/B slots each start from the product table.
    programs.assign(static_cast<size_t>(numPrograms > 0 ? numPrograms : 0), PlugProgram(table, count));
    abSlots.assign(static_cast<size_t>(this->numABSlots), PlugProgram(table, count));

    // One flag per parameter, all false, so that the first setParameter of each parameter asks for
    // a full refresh.
    firstSetSeen = std::make_unique<std::atomic<bool>[]>(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) firstSetSeen[i].store(false);
    curProgram = 0;
}

PlugBase::~PlugBase() = default;

intptr_t PlugBase::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    // The shared idle timer gives the editor its idle time; the host's call is ignored.
    if (opcode == effEditIdle) return 0;
    // Every other opcode goes to the VST 2 base dispatcher.
    return AudioEffectX::dispatcher(opcode, index, value, ptr, opt);
}

float PlugBase::getParameter(int32_t index)
{
    return isValidIndex(index) ? relaxedLoad(parameters[index].normalised) : 0.0f;
}

void PlugBase::setParameter(int32_t index, float normalised)
{
    const int64_t abSwitch = abSwitchParameter.load();
    // A change of the A/B switch parameter to a different slot loads that slot instead of storing
    // a value; setting it to the current slot falls through to the ordinary path below.
    if (abSwitch != -1 && index == abSwitch && !loading.load() && isValidIndex(index)) {
        // The normalised value is converted to plain and truncated to a slot number. The stored
        // value is then rebuilt from that whole slot, so the switch always holds an exact slot
        // position.
        const auto slot = static_cast<int64_t>(toPlain(index, normalised));
        if (slot != getCurrentABSlot()) {
            PlugParameter& parameter = parameters[index];
            relaxedStore(parameter.value, static_cast<float>(slot));
            relaxedStore(parameter.normalised, toNormalised(index, static_cast<float>(slot)));
            parameterWrites.fetch_add(1, std::memory_order_release);
            loadABSlot(slot);
            updateEditor(index, normalised);
            // Returning here skips the writes below, so the switch's value is never written into
            // the program or into the slot being left, and parametersChanged is not called.
            return;
        }
    }
    if (isValidIndex(index)) {
        PlugParameter& parameter = parameters[index];
        relaxedStore(parameter.normalised, normalised);
        const int32_t program = relaxedLoad(curProgram);
        // The value goes into the current program and the current A/B slot as well, so both follow
        // live edits. Each write is bounds-checked because curProgram and currentABSlot may be out
        // of range.
        if (program >= 0 && program < static_cast<int32_t>(programs.size()))
            relaxedStore(programs[program].values[index], normalised);
        const int64_t slot = currentABSlot.load();
        if (slot >= 0 && slot < numABSlots) relaxedStore(abSlots[slot].values[index], normalised);
        relaxedStore(parameter.value,
                     normalisedToPlain(parameter.curve, normalised, parameter.minimum, parameter.maximum));
        // Bumped after the stores, with release order, so a poller that sees the new count with
        // acquire also sees the values.
        parameterWrites.fetch_add(1, std::memory_order_release);
        // exchange returns true on each later call, so a full refresh is asked only once per
        // parameter.
        const bool seenBefore = firstSetSeen[index].exchange(true);
        parametersChanged(!seenBefore);
    }
    // While a state is loading, the switch parameter's value is not sent to the editor; every
    // other case updates it, including the A/B early return above.
    if (!(loading.load() && index == abSwitch)) updateEditor(index, normalised);
}

void PlugBase::updateEditor(int32_t index, float value)
{
    if (editor != nullptr) editor->setParameter(index, value);
}

void PlugBase::getParameterName(int32_t index, char* text)
{
    if (isValidIndex(index)) copyName(text, parameters[index].name, sizeof(PlugParameter::name));
}

void PlugBase::getParameterLabel(int32_t /*index*/, char* /*text*/)
{
    // Units are part of the display text.
}

void PlugBase::getParameterDisplay(int32_t index, char* text) { getDisplayText(index, text, false, -1); }

float PlugBase::getDefaultNormalised(int32_t index)
{
    // Reads the shared product table, which holds the defaults filled in by the constructor, not
    // this instance's current values.
    return isValidIndex(index) ? relaxedLoad(parameterTable[index].normalised) : 0.0f;
}

void PlugBase::setProgramNameIndexed(const char* name, int32_t program)
{
    if (program < 0 || program >= numPrograms) return;
    {
        std::lock_guard<std::mutex> guard(programNamesMutex);
        // The lock covers only the copy. The serial below is bumped after it, so an editor that
        // polls programNameSerial re-reads the finished name.
        copyName(programs[program].name, name, PlugProgram::kNameSize);
    }
    programNameChanges.fetch_add(1);
}

float PlugBase::toNormalised(int32_t index, float plain)
{
    if (!isValidIndex(index)) return 0.0f;
    const PlugParameter& p = parameters[index];
    return plainToNormalised(p.curve, plain, p.minimum, p.maximum);
}

float PlugBase::toPlain(int32_t index, float normalised)
{
    if (!isValidIndex(index)) return 0.0f;
    const PlugParameter& p = parameters[index];
    return normalisedToPlain(p.curve, normalised, p.minimum, p.maximum);
}

float PlugBase::getNormalised(int32_t index)
{
    return isValidIndex(index) ? relaxedLoad(parameters[index].normalised) : 0.0f;
}

float PlugBase::getPlain(int32_t index) { return isValidIndex(index) ? relaxedLoad(parameters[index].value) : 0.0f; }

void PlugBase::getDisplayText(int32_t index, char* text, bool flag, int32_t precision)
{
    if (isValidIndex(index)) getParameterText(index, text, flag, precision, getNormalised(index));
}

void PlugBase::getParameterText(int32_t index, char* text, bool /*flag*/, int32_t precision, float normalised)
{
    if (!isValidIndex(index)) return;
    const PlugParameter& p = parameters[index];
    const float plain = toPlain(index, normalised);
    // A negative precision falls back to each rule's own default.
    const auto pick = [precision](int defaultPrecision) { return precision < 0 ? defaultPrecision : precision; };
    const std::string label(p.label, strnlen(p.label, sizeof(p.label)));

    // The label always follows one blank: a value without a unit reads as
    // the number and a blank, one form for every parameter.
    if (p.curve == kCurveIntegerSteps || p.curve == kCurveStepsOfSix || p.curve == kCurveStepsOfTwelve) {
        // Stepped curves show the truncated whole number, for example 3 followed by a blank and
        // the label.
        std::snprintf(text, kPlugTextSize, "%d %s", static_cast<int>(plain), label.c_str());
    } else if (p.curve == kCurveOnOff) {
        std::snprintf(text, kPlugTextSize, "%s", plain < 0.5f ? "Off" : "On");
    } else {
        // Numbers with a point whatever the host's locale: hosts show these
        // texts and hand typed ones back.
        std::string number, unit = " " + label;
        // The check is strictly greater, so exactly 1000 Hz stays in Hz with no decimals, while
        // 1500 Hz is scaled to 1.5 with one decimal and shown as kHz.
        if (label == "Hz" && std::fabs(plain) > 1000.0f) {
            number = fixedText(plain * 0.001, pick(1));
            unit = " kHz";
        } else if (label == "Hz" || label == "%") {
            number = fixedText(plain, pick(0));
        } else if (label == "dB") {
            number = fixedText(plain, pick(2));
        } else {
            // Two decimals below 999.995 (where two decimals would round up to 1000.00); none
            // above it.
            number = fixedText(plain, pick(std::fabs(plain) < 999.995f ? 2 : 0));
        }
        std::snprintf(text, kPlugTextSize, "%s%s", number.c_str(), unit.c_str());
    }
}

int32_t PlugBase::getCurve(int32_t index)
{
    return isValidIndex(index) ? static_cast<int32_t>(parameters[index].curve) : -1;
}

float PlugBase::getMinimum(int32_t index) { return isValidIndex(index) ? parameters[index].minimum : 0.0f; }

float PlugBase::getMaximum(int32_t index) { return isValidIndex(index) ? parameters[index].maximum : 1.0f; }

int32_t PlugBase::getStepCount(int32_t index)
{
    if (!isValidIndex(index)) return 0;
    const PlugParameter& p = parameters[index];
    return curveStepCount(p.curve, p.minimum, p.maximum);
}

int32_t PlugBase::getStepSize(int32_t index)
{
    return isValidIndex(index) ? curveStepSize(parameters[index].curve) : 1;
}

float PlugBase::convertHostValue(int32_t index, bool toHost, float value)
{
    if (!isValidIndex(index)) return value;
    const PlugParameter& p = parameters[index];
    // Only stepped curves are converted; every other value passes through unchanged.
    if (p.curve != kCurveIntegerSteps && p.curve != kCurveStepsOfSix && p.curve != kCurveStepsOfTwelve) return value;
    const float range = p.maximum - p.minimum;
    // A zero, negative or NaN range returns the value unchanged instead of dividing by it.
    if (!(range > 0)) return value;
    // Plain value mapped linearly over the range: with minimum 1 and maximum 5, plain 3 gives the
    // host 0.5. The reverse direction maps 0.5 back to 3 and then through the curve.
    if (toHost) return (toPlain(index, value) - p.minimum) / range;
    return toNormalised(index, p.minimum + range * value);
}

int32_t PlugBase::getParameterUnit(int32_t index) { return isValidIndex(index) ? parameters[index].unit : 0; }

const char* PlugBase::getDefaultStatePath() { return nullptr; }
