// The test effect's module: the product's creation function and factory entry.
#include "Libraries/vst3wrap/VST3WrapFactory.h"
#include "tests/Libraries/vst3wrap/TestEffect.h"

AudioEffect* createEffectInstance(audioMasterCallback audioMaster) { return new TestEffect(audioMaster); }

extern "C" __attribute__((visibility("default"))) vst3::IPluginFactory* GetPluginFactory()
{
    return createPluginFactory("Orvix Test", "Fx|Instrument", "1.09", TestEffect::kUniqueId);
}
