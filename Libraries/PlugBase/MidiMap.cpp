/*
 * Keeps one process-wide table of 128 controller slots, each holding a parameter index or -1, plus
 * a learning slot that pairs an arming number with a parameter. The editor calls armLearn; the
 * audio thread's processEvents reads that slot through learnOf, ends the learn with a
 * compare-exchange in endLearn, binds the controller and marks the table changed; storeIfChanged
 * later writes it from another thread. attachPreferences must run before load, store or assign
 * touch the preferences, since each does nothing while the domain is empty.
 */
#include "Libraries/PlugBase/MidiMap.h"

#include "Platform/os/PreferenceStore.h"
#include "Platform/vst2/AudioEffectX.h"
#include "Platform/vst2/VstRecords.h"

#include <cJSON.h>

#include <climits>
#include <cmath>

namespace {

constexpr const char* kPreferenceKey = "MIDIMap";
// The stored text is read into a buffer of this size.
constexpr size_t kStoredTextLimit = 4096;

// The MIDI bytes of a VST 2 MIDI event or of the framework's type 7.
const unsigned char* midiBytes(const VstEvent* event)
{
    // Only these two event types carry MIDI bytes; any other type answers null, and processEvents
    // skips the event.
    if (event->type == kVstMidiType)
        return reinterpret_cast<const unsigned char*>(reinterpret_cast<const VstMidiEvent*>(event)->midiData);
    if (event->type == 7) return reinterpret_cast<const unsigned char*>(event) + 20;
    return nullptr;
}

}  // namespace

MidiMap& MidiMap::instance()
{
    // A function-local static, built on first use; every caller shares this one object.
    static MidiMap table;
    return table;
}

std::mutex& MidiMap::storageMutex()
{
    static std::mutex mutex;
    return mutex;
}

MidiMap::MidiMap()
{
    // -1 marks a slot as unbound.
    for (auto& slot : map) slot.store(-1);
}

void MidiMap::attachPreferences(const char* name, int parameterCount)
{
    if (!name || !*name) return;
    // The limit is stored before the domain check, so a later call still replaces the limit even
    // though it neither changes the domain nor loads again.
    parameterLimit.store(parameterCount);
    {
        std::lock_guard<std::mutex> lock(storageMutex());
        if (!domain.empty()) return;
        domain = name;
    }
    // Called after the lock is released, because load takes the same non-recursive mutex.
    load();
}

void MidiMap::armLearn(int parameter, const AudioEffect* owner)
{
    std::lock_guard<std::mutex> lock(armingMutex);
    // Each arming gets a new number, so a Learn read before this point no longer matches the slot
    // and its endLearn fails.
    const uint32_t arming = ++armings;
    learning.store(learnWord(arming, -1));
    learningOwner.store(owner);
    // With parameter -1 the slot stays cleared, which is how a learn is cancelled.
    if (parameter != -1) learning.store(learnWord(arming, parameter));
}

MidiMap::Learn MidiMap::learnOf(const AudioEffect* instance) const
{
    const int64_t word = learning.load();
    if (learnedParameter(word) == -1) return Learn(word);
    const AudioEffect* owner = learningOwner.load();
    // A learn owned by another instance is answered with the same arming number but parameter -1,
    // so this instance neither binds nor ends it.
    return Learn(owner == nullptr || owner == instance ? word : learnWord(armingOf(word), -1));
}

bool MidiMap::endLearn(const Learn& learn)
{
    if (learn.parameter() == -1) return false;
    int64_t expected = learn.word;
    // The arming number is kept and only the parameter becomes -1.
    return learning.compare_exchange_strong(expected, learnWord(armingOf(learn.word), -1));
}

int MidiMap::parameterOf(int controller) const
{
    return controller >= 0 && controller < kControllers ? map[controller].load() : -1;
}

int MidiMap::controllerOf(int parameter) const
{
    if (parameter < 0) return -1;
    // Linear scan; the lowest controller wins, although bind keeps at most one.
    for (int cc = 0; cc < kControllers; ++cc)
        if (map[cc].load() == parameter) return cc;
    return -1;
}

bool MidiMap::bind(int parameter, int controller)
{
    if (parameter < 0 || parameter >= parameterLimit.load()) return false;
    // Unbinds the parameter everywhere first, so a parameter has at most one controller.
    for (auto& slot : map)
        if (slot.load() == parameter) slot.store(-1);
    // Masking keeps the index in range: controller 130 lands in slot 2.
    map[controller & 0x7F].store(parameter);
    return true;
}

void MidiMap::forgetParameter(int parameter)
{
    for (auto& slot : map)
        if (slot.load() == parameter) slot.store(-1);
    store();
}

// Holds storageMutex across the bind and the write so two assignments cannot interleave their
// texts; it writes directly because store would take the same mutex again.
void MidiMap::assign(int parameter, int controller)
{
    std::lock_guard<std::mutex> lock(storageMutex());
    if (!bind(parameter, controller)) return;
    if (!domain.empty()) writePreference(domain, kPreferenceKey, text());
}

void MidiMap::load()
{
    std::lock_guard<std::mutex> lock(storageMutex());
    std::string stored;
    if (domain.empty() || !readPreference(domain, kPreferenceKey, stored)) return;
    if (stored.size() >= kStoredTextLimit) return;  // cut short: it cannot be a whole table
    cJSON* tree = cJSON_ParseWithLength(stored.data(), stored.size());
    int values[kControllers];
    int count = 0;
    bool readable = cJSON_IsArray(tree);
    // Stops after 128 items. A shorter array leaves the remaining slots as they were.
    for (const cJSON* item = readable ? tree->child : nullptr; item && count < kControllers; item = item->next) {
        const double v = item->valuedouble;
        // Every item must be a whole number from -1 to the limit minus 1; a single bad item
        // rejects the whole text.
        if (!cJSON_IsNumber(item) || v != std::floor(v) || v < -1 || v >= parameterLimit.load()) {
            readable = false;
            break;
        }
        values[count++] = static_cast<int>(v);
    }
    cJSON_Delete(tree);
    if (!readable) return;
    // Slots change only after every item has passed, so a rejected text changes nothing.
    for (int i = 0; i < count; ++i) map[i].store(values[i]);
}

std::string MidiMap::text() const
{
    int values[kControllers];
    for (int i = 0; i < kControllers; ++i) values[i] = map[i].load();
    cJSON* array = cJSON_CreateIntArray(values, kControllers);
    char* printed = array ? cJSON_PrintUnformatted(array) : nullptr;
    // An empty result tells store not to write.
    std::string result = printed ? printed : "";
    cJSON_free(printed);
    cJSON_Delete(array);
    return result;
}

void MidiMap::store()
{
    std::lock_guard<std::mutex> lock(storageMutex());
    // Cleared before the write, so a learn completing during the write marks the table again.
    changed.store(false);
    if (domain.empty()) return;
    const std::string printed = text();
    if (!printed.empty()) writePreference(domain, kPreferenceKey, printed);
}

void MidiMap::storeIfChanged()
{
    if (changed.load()) store();
}

void MidiMap::processEvents(const VstEvents* events, AudioEffect* effect, bool completeLearn)
{
    if (!events || !effect) return;
    for (int i = 0; i < events->numEvents; ++i) {
        const VstEvent* event = eventSlots(events)[i];
        const unsigned char* bytes = event ? midiBytes(event) : nullptr;
        // Only controller changes with both data bytes below 0x80 pass.
        if (!bytes || (bytes[0] & 0xF0) != 0xB0 || bytes[1] >= 0x80 || bytes[2] >= 0x80) continue;
        const int controller = bytes[1];
        if (completeLearn) {
            const Learn armed = learnOf(effect);
            // After the first success the slot holds -1 under the same arming, so later
            // controllers in the block bind nothing. A parameter beyond the limit ends the learn
            // without binding.
            if (endLearn(armed) && bind(armed.parameter(), controller)) changed.store(true);
        }
        const int parameter = map[controller].load();
        // Runs after the learn, so the learning message also sets its parameter: value 64 gives
        // 0.5 and 127 gives 1.0.
        if (parameter != -1) effect->setParameterAutomated(parameter, controllerValue(bytes[2]));
    }
}
