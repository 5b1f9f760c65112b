// A stand-in master for end-to-end runs: at construction it registers with
// the shared tuning library as the master and publishes the test tuning; it
// passes all MIDI on unchanged and outputs silence.
#include "Libraries/PlugBase/PlugBaseJSON.h"
#include "Libraries/PlugBase/ParameterRegistry.h"
#include "Libraries/vst3wrap/VST3WrapFactory.h"
#include "libOrvix/OrvixLoader.h"
#include "tests/client/engine/e2e/TestTuning.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>

namespace {

// The one parameter, an on/off Bypass; its name is bound to kPublisherBypass in the constructor.
PlugParameter table[] = {{"Bypass", "", 0, 0, 1, kCurveOnOff, 0, 0}};

class TestPublisher : public PlugBaseJSON {
public:
    // Shared by the VST2 instance and the VST3 factory below, so both report the same plug-in.
    static constexpr int32_t kUniqueId = 0x485A5670;  // 'HZVp'

    explicit TestPublisher(audioMasterCallback audioMaster) : PlugBaseJSON(audioMaster, 1, 1, kUniqueId, table, 0)
    {
        // A static local is initialised once per process, so only the first instance registers the
        // parameter names.
        static bool registered = (registerParameterNames("kPublisherBypass=0"), true);
        (void)registered;
        // No audio inputs, reported as an instrument.
        setNumInputs(0);
        isSynth(true);
        library = openOrvixLibrary();
        // Without the library the plug-in still runs and forwards MIDI but publishes nothing; the
        // destructor checks the same handle.
        if (!library) return;
        auto registerMaster = reinterpret_cast<void (*)(void*)>(dlsym(library, "Orvix_RegisterMaster"));
        auto setNoteTunings = reinterpret_cast<void (*)(const double*)>(dlsym(library, "Orvix_SetNoteTunings"));
        auto setScaleName = reinterpret_cast<void (*)(const char*)>(dlsym(library, "Orvix_SetScaleName"));
        // The scale name is optional, but without registration or tuning entry points nothing is
        // published.
        if (!registerMaster || !setNoteTunings) return;
        double frequencies[128];
        // Each of the 128 keys gets its test frequency, e.g. key 69: (69*37)%81-40 = 2 cents, so
        // 440*2^(2/1200) Hz.
        for (int key = 0; key < 128; ++key) frequencies[key] = publishedFrequency(key);
        registerMaster(this);
        if (setScaleName) setScaleName("Test tuning");
        setNoteTunings(frequencies);
    }

    ~TestPublisher() override
    {
        if (!library) return;
        // Deregisters before dlclose, while the library's code is still mapped.
        if (auto deregister = reinterpret_cast<void (*)()>(dlsym(library, "Orvix_DeregisterMaster"))) deregister();
        dlclose(library);
    }

    bool getEffectName(char* text) override
    {
        std::strcpy(text, "Orvix Test Publisher");
        return true;
    }
    int32_t canDo(char* text) override
    {
        // Only these four event capabilities answer 1; anything else answers 0.
        for (const char* yes : {"receiveVstEvents", "receiveVstMidiEvent", "sendVstEvents", "sendVstMidiEvent"})
            if (std::strcmp(text, yes) == 0) return 1;
        return 0;
    }
    int32_t processEvents(VstEvents* events) override
    {
        // Null or empty event lists are not forwarded; the call always answers 1.
        if (events && events->numEvents > 0) sendVstEventsToHost(events);
        return 1;
    }
    void processFloat(float**, float** outputs, int32_t frames, double) override
    {
        // Inputs are ignored; every non-null output channel gets frames zeros.
        for (int32_t c = 0; c < cEffect.numOutputs; ++c)
            if (outputs[c]) std::fill(outputs[c], outputs[c] + frames, 0.0f);
    }
    void processDouble(double**, double** outputs, int32_t frames, double) override
    {
        for (int32_t c = 0; c < cEffect.numOutputs; ++c)
            if (outputs[c]) std::fill(outputs[c], outputs[c] + frames, 0.0);
    }

private:
    void* library = nullptr;
};

}  // namespace

AudioEffect* createEffectInstance(audioMasterCallback audioMaster) { return new TestPublisher(audioMaster); }

extern "C" __attribute__((visibility("default"))) vst3::IPluginFactory* GetPluginFactory()
{
    return createPluginFactory("Orvix Test Publisher", "Instrument", "1.09", TestPublisher::kUniqueId);
}
