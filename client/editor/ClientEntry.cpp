// The client bundle's module: the effect's creation function (the effect
// with its editor) and the factory.
#include "Libraries/vst3wrap/VST3WrapFactory.h"
#include "Libraries/GLDraw/EditorDrawing.h"
#include "client/editor/PlugEd.h"
#include "client/engine/Plug.h"

AudioEffect* createEffectInstance(audioMasterCallback audioMaster)
{
    // The editor's widgets exist only as OpenGL drawing.
    useOpenGLForEditors(true);
    return new midiclient::Plug(audioMaster, &midiclient::makeClientEditor);
}

extern "C" __attribute__((visibility("default"))) vst3::IPluginFactory* GetPluginFactory()
{
    return createPluginFactory("Orvix MIDI Client", "Instrument", "1.09", midiclient::Plug::kUniqueId);
}
