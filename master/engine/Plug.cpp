// The master effect: construction and teardown, scale access, the small
// effect overrides and the engine services the model calls.
#include "master/engine/Plug.h"
#include "master/engine/PlugGrid.h"
#include "master/engine/grid/LaunchpadControl.h"
#include "master/engine/ScaleFileAlerts.h"

#include "Libraries/PlugBase/DeveloperLog.h"
#include "Libraries/PlugBase/IdleTimer.h"
#include "Libraries/PlugBase/MidiMap.h"
#include "Libraries/PlugBase/ParameterRegistry.h"
#include "Libraries/PlugBase/SupportFiles.h"
#include "master/engine/OrvixLink.h"
#include "master/engine/ViewlessEditor.h"
#include "master/engine/RareriPreferences.h"
#include "Platform/os/BundleResources.h"
#include "master/model/Scale.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace rareri {

namespace {

int32_t fourCharCode(const char* code) { return (code[0] << 24) | (code[1] << 16) | (code[2] << 8) | code[3]; }

// The schema of the global preferences, from the bundle resource "defaults"
// (without it the preferences have no schema defaults).
void loadPreferenceSchema()
{
    char* text = nullptr;
    long size = 0;
    const bool found = readBundleResource("defaults", "json", &text, &size);
    rareriPreferences().loadSchema(found ? text : nullptr);
    std::free(text);
}

void registerNamesOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { registerParameterNames(rareriParameterNames()); });
}

}  // namespace

StateLoadEntry::~StateLoadEntry()
{
    if (applied || !handshake) return;
    {
        std::lock_guard<std::mutex> lock(handshake->mutex);
        ticket->dropped = true;
    }
    handshake->signal.notify_all();
}

Plug::Plug(audioMasterCallback audioMaster, RareriEditorMaker makeEditor)
    : PlugBaseEDL(audioMaster, 1, kRareriNumParams, kRareriUniqueId, rareriParameterTable(), 0),
      MacroController(this, kGlobalMacroParamOffset), primeSettings(static_cast<size_t>(kPrimeSettingCount)),
      creators(*this)
{
    setNumInputs(0);
    isSynth(true);
    registerNamesOnce();
    unitNames = {"Synth", "Global Macros", "Scale Macros"};

    if (makeEditor) {
        editorLink = makeEditor(*this);
    } else {
        auto* viewless = new ViewlessEditor(this);
        setEditor(viewless);
        editorLink = viewless;
    }

    fallbackScale.reset(new Scale([this] { return getLIMConvert(); }, this, kScaleMacroParamOffset, &creators));
    auto* table = new double[kNumKeys];
    {
        std::lock_guard<Scale> lock(*fallbackScale);
        std::memcpy(table, fallbackScale->definition.freqs.data(), sizeof(double) * kNumKeys);
    }
    publishedTuning.store(table);

    MidiMap::instance().attachPreferences(kRareriPreferenceDomain, kRareriNumParams);
    // Keys that became control notes are released in the synth too.
    synthNoteOff = [this](int channel, int key) {
        VstMidiEvent off{};
        off.type = kVstMidiType;
        off.byteSize = sizeof off;
        off.flags = 1;
        off.midiData[0] = static_cast<char>(0x80 | (channel & 0x0F));
        off.midiData[1] = static_cast<char>(key & 0x7F);
        synth.enqueueNote(off);
    };
    clearPickupTargets();
    pickupLastSeen.fill(-1.0f);
    for (size_t i = 0; i < kSpareMidiEntries; ++i) {
        auto spare = std::make_unique<MidiEDLEntry>();
        spare->messages.reserve(kMidiEntryBytes);
        spareMidiEntries.enqueue(std::move(spare));
    }
    topUpLearnSpares();

    stats.start([this](bool busy) { statsBusyChanged(busy); });
    insertNewScale(0);
    EDLEntryPtr notice = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kInsert);
    relayToEditor(notice);

    // The preferences are read before the start-up state and the first
    // publication, which follow them.
    loadPreferenceSchema();
    applyGlobalPreferences();
    createUserFolders();
    loadStartupPreset("Default", "Factory", this, &defaultStatePath);

    // A missing library or HasMaster counts as no master.
    if (!callHasMaster(nullptr)) {
        callRegisterMaster(nullptr);
        masterRegistered.store(true);
    } else {
        sayAnotherMasterHoldsTheTuning();
    }
    // The preferences' reading posted note-filter work to the worker: it
    // ends before the filter is built here directly.
    waitUntilIdle();
    rebuildControlNoteFilter();
    publishNoteFilter();
    countHeldSteps();
    requestTuningUpdate(true, -2, -1, -1, false);
    postEntry(makePlainEntry(kEDLStatsRequest));

    resume();
    addIdleInstance(this);
}

Plug::~Plug()
{
    // Leave the idle timer first, so no idle call runs while the rest goes.
    removeIdleInstance(this);
    // Cleared first: nothing publishes or supplies time as master from here on.
    if (masterRegistered.exchange(false)) callDeregisterMaster();
    stats.stop();
    stopWorker();
    closeGridController();
    // A re-link the worker was applying registered this instance again.
    if (masterRegistered.exchange(false)) callDeregisterMaster();
    // Queued records may point at members (the state-load hand-over).
    EDLEntryPtr queued;
    while (entryQueue.try_dequeue(queued)) queued.reset();
    while (editorQueue.try_dequeue(queued)) queued.reset();
    undoHistory.clear();
    redoHistory.clear();
    setEditor(nullptr);
    editorLink = nullptr;
    retiredScales.freeAll();
    {
        std::lock_guard<std::mutex> lock(publishedTuningMutex);
        delete[] publishedTuning.exchange(nullptr);
    }
    scales.clear();
}

// ---- Scale access ----

ScaleHandle& Plug::entryOrFallback(int index)
{
    if (listBeingReplaced.load()) return fallbackScale;
    ScaleHandle* handle = scales.at(index);
    if (!handle || !handle->get()) return fallbackScale;
    return *handle;
}

ScaleHandle& Plug::activeScale() { return entryOrFallback(activeIndex.load()); }

ScaleHandle& Plug::morphScale() { return entryOrFallback(morphIndex.load()); }

ScaleHandle& Plug::scaleAt(int n) { return entryOrFallback(n); }

int Plug::indexOfScale(uint64_t identity)
{
    for (int i = 0; i < scaleCount(); ++i)
        if (scaleAt(i)->identity == identity) return i;
    return -1;
}

ScaleHandle& Plug::referenceScale()
{
    const int r = referenceIndex.load();
    if (r == -2) return morphScale();
    return entryOrFallback(r);
}

bool Plug::insertNewScale(int position, const char* name, ModelError* error)
{
    if (scales.full() || position < 0 || position > scales.size()) return false;
    auto scale = std::make_unique<Scale>([this] { return getLIMConvert(); }, this, kScaleMacroParamOffset, &creators);
    if (name && std::strcmp(name, "default") != 0) {
        std::lock_guard<Scale> lock(*scale);
        if (!(error ? scale->load(name, error) : loadScaleWithAlert(*scale, name))) return false;
    }
    if (!insertScale(position, scale.get())) return false;
    scale.release();
    return true;
}

bool Plug::insertScale(int position, Scale* scale)
{
    if (!scale || scales.full()) return false;
    auto handle = std::make_unique<ScaleHandle>(scale);
    if (scales.insert(position, handle)) return true;
    handle->release();  // the caller keeps the scale
    return false;
}

void Plug::retire(ScaleHandlePtr handle)
{
    if (!handle) return;
    // Readers may still hold the handle: it waits for the editor's idle step.
    retiredScales.push(std::move(handle));
}

PrimeSettings* Plug::primeTable(uint64_t tag, int macro)
{
    if (tag == kGUISetupPrimeTable) return &primeSettings;
    if (tag != kGUIMacroPrimeTable || macro < 0) return nullptr;
    Macros* list = &macros;
    int m = macro;
    if (macro >= kNumMacros) {
        m = macro - kNumMacros;
        if (activeIndex.load() >= 0) {
            ScaleHandle& active = activeScale();
            active->lock();
            list = &active->macros;
            active->unlock();
        }
    }
    if (m >= list->count()) return nullptr;
    return &list->macros[static_cast<size_t>(m)]->primeSettings.edit();
}

Ratio* Plug::macroRatioParam(int macro, uint64_t tag, int scale)
{
    if (macro < 0 || macro >= 2 * kNumMacros) return nullptr;
    Macros* list = &macros;
    int m = macro;
    if (macro >= kNumMacros) {
        m = macro - kNumMacros;
        list = macroList(validScale(scale) ? scale : activeIndex.load());
    }
    if (!list || m >= list->count()) return nullptr;
    return list->macros[static_cast<size_t>(m)]->ratioParamPtr(static_cast<int32_t>(tag));
}

Macros* Plug::macroList(int s)
{
    if (s == -1) return &macros;
    if (!validScale(s)) return nullptr;
    return &scaleAt(s)->macros;
}

void Plug::setParameterEditing(int index, bool mark)
{
    if (index >= 0 && index < kRareriNumParams) editingMarks[static_cast<size_t>(index)].store(mark);
}

bool Plug::isParameterEditing(int index) const
{
    return index >= 0 && index < kRareriNumParams && editingMarks[static_cast<size_t>(index)].load();
}

bool Plug::hasActiveType4Macro()
{
    {
        std::lock_guard<std::mutex> listLock(macros.mutex);
        if (macros.hasMorphScaleMacro()) return true;
    }
    ScaleHandle& active = activeScale();
    std::lock_guard<Scale> lock(*active);
    std::lock_guard<std::mutex> listLock(active->macros.mutex);
    return active->macros.hasMorphScaleMacro();
}

void Plug::setStatsSuspended(bool suspended, bool changed)
{
    statsOff.store(suspended);
    postEntry(makePlainEntry(suspended || !changed ? kEDLStatsBusyNotice : kEDLStatsRequest));
}

void Plug::statsBusyChanged(bool busy)
{
    statsBusy.store(busy);
    postEntry(makePlainEntry(kEDLStatsBusyNotice));
}

// ---- Effect interface ----

bool Plug::getVendorString(char* text)
{
    copyName(text, "Halvane", kPlugTextSize);
    return true;
}

bool Plug::getProductString(char* text)
{
    copyName(text, "Orvix Rareri", kPlugTextSize);
    return true;
}

intptr_t Plug::vendorSpecific(int32_t index, intptr_t value, void* ptr, float opt)
{
    if (index == fourCharCode("KYRR")) {
        for (const char* code : {"aftt", "ctrl", "mchn", "pitc"})
            if (value == fourCharCode(code)) return 1;
    }
    return PlugBaseEDL::vendorSpecific(index, value, ptr, opt);
}

int32_t Plug::canDo(char* text)
{
    static const char* const abilities[] = {
        "receiveVstEvents",     "sendVstEvents",     "receiveVstMidiEvent", "sendVstMidiEvent",
        "receiveVstMidiEvents", "sendVstMidiEvents", "receiveVstTimeInfo",  "bypass"};
    if (!text) return 0;
    for (const char* ability : abilities)
        if (std::strcmp(text, ability) == 0) return 1;
    return 0;
}

bool Plug::setBypass(bool on)
{
    setParameter(kParamBypass, on ? 1.0f : 0.0f);
    return true;
}

void Plug::setSampleRate(float rate)
{
    if (rate == 0.0f) return;
    PlugBaseEDL::setSampleRate(rate);
    synth.setSampleRate(rate);
    postUpdateEntry();
}

void Plug::idle()
{
    PlugBaseEDL::idle();
    // A record the audio thread posted may have lost its wake-up: the worker
    // takes it within this step rather than polling for it ten times a second.
    if (entryQueue.size_approx() > 0) wakeWorker();
    runPendingParameterWork();
    if (pendingRefresh.take()) parametersChanged(false);
    // A learn completed on the audio thread is stored here, off it.
    MidiMap::instance().storeIfChanged();
    const uint64_t dropped = droppedAudioRecords.load();
    if (dropped != loggedDrops) {
        writeDebugLog("Audio thread dropped %llu learn records or host messages: the edit worker fell behind\n",
                      static_cast<unsigned long long>(dropped - loggedDrops));
        loggedDrops = dropped;
    }
}

int32_t Plug::setChunk(void* data, int32_t byteSize, bool isPreset)
{
    // A state load records no parameter undo steps.
    suppressParameterUndo.store(true);
    const int32_t used = PlugBaseEDL::setChunk(data, byteSize, isPreset);
    suppressParameterUndo.store(false);
    return used;
}

// ---- Engine services ----

// A recomputed scale may be the active scale, the morph scale a Scale morph
// macro follows or the fixed target of one. It is reported while its own lock
// is held, so the morph tables, which read the active scale and the target
// under their locks, are rebuilt at the next publication rather than here:
// taking another scale's lock now would nest the two locks in whichever order
// the change came in. The editor changes scales directly while it holds the
// worker, so a change of the active scale is also republished here (a run of
// such requests publishes once).
void Plug::scaleChanged(Scale* scale)
{
    if (!scale || scaleCount() == 0) return;
    morphSourcesChanged.set();
    if (scale != activeScale().get()) return;
    forcedPublication.set();
    postUpdateEntry();
}

void Plug::updateScaleStats(Scale* scale)
{
    if (statsOff.load() || !scale || scale != activeScale().get()) return;
    // The statistics show on an open editor's graphs' page only; elsewhere
    // the analysis is left, marked stale, until that page asks for it.
    if (!editorLink || !editorLink->viewsOpen() || editorLink->page.load() != 2) {
        if (editorLink) editorLink->statsStale.store(1);
        return;
    }
    auto request = std::make_unique<ScaleStatsRequest>();
    {
        std::lock_guard<Scale> lock(*scale);
        const ScaleDefinition& d = scale->definition;
        request->periodNum = d.period.num;
        request->periodDen = d.period.den;
        for (int i = 0; i + 1 < d.octsize && i < static_cast<int>(d.steps.size()); ++i)
            request->steps.push_back(d.steps[static_cast<size_t>(i)].ratio);
        request->generators = scale->generators;
    }
    stats.submit(std::move(request));
}

double Plug::parameterValue(int64_t index)
{
    return index >= 0 && index < kRareriNumParams ? getParameter(static_cast<int32_t>(index)) : 0.0;
}

double Plug::parameterPlainValue(int64_t index)
{
    return index >= 0 && index < kRareriNumParams ? getPlain(static_cast<int32_t>(index)) : 0.0;
}

}  // namespace rareri
