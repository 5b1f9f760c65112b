/*
 * Provides a ten-parameter test effect on PlugBaseJSON, a host callback that records calls, and an
 * editor that records the values it is shown. The host is reached through AEffect::user, which the
 * effect's constructor sets, so the callback can find the TestHost it belongs to. The effect
 * registers its enum text at construction so the JSON state can resolve parameter names. It counts
 * full and single refreshes and offline-mode changes for the tests to compare. stateText reads a
 * chunk with compression off, then puts the earlier level back.
 */
#pragma once
// A small effect on PlugBaseJSON for the tests, with a host that records what
// the effect tells it and an editor that records the values it is shown.

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "Libraries/PlugBase/ParameterRegistry.h"
#include "Libraries/PlugBase/PlugBaseJSON.h"

enum TestParameter : int32_t { kBypass, kSendDump, kScale, kMode, kSteps, kGain, kCutoff, kTime, kMix, kABSwitch };

// kNumParams follows kABSwitch at 10; kNumPrograms=1 shares id 1 with kSendDump; kGUIMode is 500
// and kGUISetup 501, ids that name no parameter.
inline constexpr const char* kTestEnumText =
    "kBypass=0, kSendDump, kScale, kMode, kSteps, kGain, kCutoff, kTime, kMix, kABSwitch, kNumParams, "
    "kNumPrograms=1, kGUIMode=500, kGUISetup";

// name, label, default (plain), minimum, maximum, curve
inline PlugParameter testParameterTable[] = {
    {"Bypass", "", 0, 0, 1, kCurveOnOff, 0, 0},          {"Send Dump", "", 0, 0, 1, kCurveOnOff, 0, 0},
    {"Scale", "", 0, 0, 127, kCurveLinear, 0, 0},        {"Mode", "", 2, 0, 4, kCurveIntegerSteps, 0, 0},
    {"Steps", "", 0, 0, 24, kCurveStepsOfTwelve, 0, 0},  {"Gain", "dB", 0, -12, 12, kCurveLinear, 0, 0},
    {"Cutoff", "Hz", 1000, 0, 2000, kCurveLinear, 0, 0}, {"Time", "ms", 100, 0, 2000, kCurveLinear, 0, 0},
    {"Mix", "%", 50, 0, 100, kCurveLinear, 0, 0},        {"A/B", "", 0, 0, 1, kCurveIntegerSteps, 0, 0},
};
// Matches the ten TestParameter values and the ten rows of the table.
inline constexpr int32_t kTestNumParams = 10;

struct HostCall {
    int32_t opcode;
    int32_t index;
    intptr_t value;
    float opt;
};

// The host side: records every callback; answers the process level and
// vendor string it is given.
struct TestHost {
    std::vector<HostCall> calls;
    int32_t processLevel = kVstProcessLevelRealtime;
    std::string vendor = "Test Host";

    static intptr_t callback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
    {
        // Until the effect's constructor sets user, the host is null: those calls return 0 and are
        // not recorded.
        auto* host = effect != nullptr ? static_cast<TestHost*>(effect->user) : nullptr;
        if (host == nullptr) return 0;
        host->calls.push_back({opcode, index, value, opt});
        switch (opcode) {
            // Gives the process level the test has set, e.g. offline for the resume case.
            case audioMasterGetCurrentProcessLevel: return host->processLevel;
            case audioMasterGetVendorString: std::strcpy(static_cast<char*>(ptr), host->vendor.c_str()); return 1;
            default: return 0;
        }
    }

    // Returns copies of the recorded calls with the given opcode, in the order they were made.
    std::vector<HostCall> callsOf(int32_t opcode) const
    {
        std::vector<HostCall> found;
        for (const HostCall& call : calls)
            if (call.opcode == opcode) found.push_back(call);
        return found;
    }
};

struct ShownValue {
    int32_t index;
    float value;
};

class RecordingEditor : public AEffEditor {
public:
    // Appends each value the effect shows, so tests can check order, e.g. that the A/B switch
    // comes last.
    void setParameter(int32_t index, float value) override { shown.push_back({index, value}); }
    std::vector<ShownValue> shown;
};

class TestEffect : public PlugBaseJSON {
public:
    // Defaults to two programs and two A/B slots with no host, so callbacks go unrecorded.
    explicit TestEffect(int32_t numPrograms = 2, int64_t numABSlots = 2, TestHost* host = nullptr)
        : PlugBaseJSON(TestHost::callback, numPrograms, kTestNumParams, fourCharCode('T', 'e', 's', 't'),
                       testParameterTable, numABSlots)
    {
        registerParameterNames(kTestEnumText);
        getAeffect()->user = host;
    }

    void processFloat(float**, float**, int32_t, double) override {}
    void processDouble(double**, double**, int32_t, double) override {}
    // Counts full and single refresh requests separately.
    void parametersChanged(bool full) override { (full ? fullRefreshes : singleRefreshes)++; }
    void offlineModeChanged(bool isOffline) override { offlineChanges.push_back(isOffline); }
    bool getProductString(char* text) override
    {
        std::strcpy(text, "Test Effect");
        return true;
    }

    // The state as text: the chunk without compression.
    std::string stateText(bool isPreset = false)
    {
        // The current level is saved and restored, so reading the text does not change how later
        // chunks are written.
        const int level = compressionLevel;
        setCompressionLevel(0);
        void* data = nullptr;
        const int32_t size = getChunk(&data, isPreset);
        setCompressionLevel(level);
        // The chunk is read up to its first zero; a size of zero or less gives an empty string.
        return size > 0 ? std::string(static_cast<const char*>(data)) : std::string();
    }

    // Atomic, as the refresh callbacks may be counted from another thread than the test's.
    std::atomic<int> fullRefreshes{0};
    std::atomic<int> singleRefreshes{0};
    std::vector<bool> offlineChanges;
};
