#include "tests/Libraries/UI/gallery/GalleryEditor.h"

#include "Libraries/PlugBase/VaneGlobalPreferences.h"
#include "Libraries/UI/Widgets/Faders/FaderWidgets.h"
#include "Libraries/UI/Widgets/Meters/MeterWidgets.h"
#include "Libraries/UI/Widgets/Toggles/ToggleWidgets.h"
#include "Libraries/UI/Widgets/Values/ValueWidgets.h"
#include "Platform/vst2/AudioEffectX.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

VaneGlobalPreferences& galleryPreferences()
{
    static VaneGlobalPreferences& preferences = []() -> VaneGlobalPreferences& {
        static VaneGlobalPreferences made("OrvixWidgets", VaneEd::kFirstPreferenceTag);
        made.loadWithBundleSchema();
        return made;
    }();
    return preferences;
}

}  // namespace

GalleryEditor::GalleryEditor(AudioEffect* effect)
    : VaneEd(effect, kWidth, kHeight, effect ? effect->getNumParams() : 0, 0.0f, &galleryPreferences())
{
    registerFaderWidgets(widgets);
    registerMeterWidgets(widgets);
    registerToggleWidgets(widgets, {guiTags.resize, guiTags.resizeY});
    registerValueWidgets(widgets);
}

void GalleryEditor::loadLayoutResource(const char* name)
{
    const char* path = std::getenv("ORVIX_GALLERY_LAYOUT");
    if (!path || !*path) {
        VaneEd::loadLayoutResource(name);
        return;
    }
    std::ifstream file(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (text.empty()) return;
    loadLayoutText(text.data(), text.size());
}

CView* GalleryEditor::createView(const char* name, const CRect& rect, CControlListener* listener, int tag,
                                 CViewContainer* container, const CPoint& offset, const CPoint& handleOffset,
                                 char** attributes)
{
    if (const WidgetRegistry::Entry* entry = widgets.find(name)) {
        const LayoutElement element{*this, name, rect, listener, tag, container, frame, offset, handleOffset,
                                    attributes};
        return entry->make(element);
    }
    return VaneEd::createView(name, rect, listener, tag, container, offset, handleOffset, attributes);
}
