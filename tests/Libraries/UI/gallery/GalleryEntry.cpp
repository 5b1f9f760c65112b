// The widget gallery's module: the test effect with the gallery editor.
#include "Libraries/GLDraw/EditorDrawing.h"
#include "Libraries/vst3wrap/VST3WrapFactory.h"
#include "tests/Libraries/UI/gallery/GalleryEditor.h"
#include "tests/Libraries/vst3wrap/TestEffect.h"

AudioEffect* createEffectInstance(audioMasterCallback audioMaster)
{
    auto* effect = new TestEffect(audioMaster);
    auto* editor = new GalleryEditor(effect);
    setOpenGLFrameFactory(*editor, true);
    effect->setEditor(editor);
    return effect;
}

extern "C" __attribute__((visibility("default"))) vst3::IPluginFactory* GetPluginFactory()
{
    // Its own id ('OWgt'), so that a host may load it beside the test effect.
    return createPluginFactory("Orvix Widgets", "Fx", "1.09", 0x4F576774);
}
