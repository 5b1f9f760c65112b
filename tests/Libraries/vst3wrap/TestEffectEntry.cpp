// The test effect's module: the product's creation function and factory entry.
#include "Libraries/vst3wrap/VST3WrapFactory.h"
#include "tests/Libraries/vst3wrap/TestEffect.h"

#ifdef ORVIX_TEST_EFFECT_EDITOR
#include "tests/Libraries/vst3wrap/TestEffectEditor.h"
#endif

// The bundle's effect has an editor; the in-process tests give theirs.
AudioEffect* createEffectInstance(audioMasterCallback audioMaster)
{
    auto* effect = new TestEffect(audioMaster);
#ifdef ORVIX_TEST_EFFECT_EDITOR
    effect->setEditor(new TestEffectEditor(effect));
#endif
    return effect;
}

extern "C" __attribute__((visibility("default"))) vst3::IPluginFactory* GetPluginFactory()
{
    return createPluginFactory("Orvix Test", "Fx|Instrument", "1.09", TestEffect::kUniqueId);
}
