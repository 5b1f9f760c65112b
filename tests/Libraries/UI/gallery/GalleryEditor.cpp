/*
 * Adapts the framework editor for the widget gallery. Every gallery editor shares one preference
 * store for the OrvixWidgets domain, and that store loads its schema once, on first use.
 * ORVIX_GALLERY_LAYOUT can name a file whose text replaces the bundle's layout resource. After the
 * base layout, ORVIX_GALLERY_DEMO=table adds the table demo. Display texts for the demo's cell
 * tags are formatted here, and all other tags go to the base class.
 */
#include "tests/Libraries/UI/gallery/GalleryEditor.h"

#include "Libraries/PlugBase/VaneGlobalPreferences.h"
#include "Platform/vst2/AudioEffectX.h"
#include "tests/Libraries/UI/gallery/TableDemo.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

VaneGlobalPreferences& galleryPreferences()
{
    // Both statics are initialised only on the first call, so loadBundleSchema runs once. Every
    // later call returns the same object.
    static VaneGlobalPreferences& preferences = []() -> VaneGlobalPreferences& {
        static VaneGlobalPreferences made("OrvixWidgets", VaneEd::kFirstPreferenceTag);
        made.loadBundleSchema();
        return made;
    }();
    return preferences;
}

}  // namespace

// A null effect is accepted and gives the editor zero parameters.
GalleryEditor::GalleryEditor(AudioEffect* effect)
    : VaneEd(effect, kWidth, kHeight, effect ? effect->getNumParams() : 0, 0.0f, &galleryPreferences())
{}

void GalleryEditor::loadLayoutResource(const char* name)
{
    // An unset or empty variable falls back to the bundle's own resource.
    const char* path = std::getenv("ORVIX_GALLERY_LAYOUT");
    if (!path || !*path) {
        VaneEd::loadLayoutResource(name);
        return;
    }
    std::ifstream file(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // An unreadable or empty file leaves no layout loaded. There is no fallback to the bundle
    // resource in that case.
    if (text.empty()) return;
    loadLayoutText(text.data(), text.size());
}

void GalleryEditor::layout()
{
    VaneEd::layout();
    const char* demo = std::getenv("ORVIX_GALLERY_DEMO");
    // This runs after the base layout has built the page. While frame is null, nothing is added.
    if (frame && demo && std::strcmp(demo, "table") == 0) addTableDemo(frame, this, this);
}

void GalleryEditor::getDisplayText(int tag, char* text, int flag, int precision)
{
    // The demo's cell tags lie below the preference rows' tags.
    if (tag < kTableDemoFirstTag || tag >= kFirstPreferenceTag)
        return VaneEd::getDisplayText(tag, text, flag, precision);
    // Each tag step above the first demo tag is 1200/2048 cents. The first tag + 1 prints "0.6
    // cents" and the first tag + 2048 prints "1200.0 cents". The caller's buffer is taken to hold
    // 256 bytes.
    std::snprintf(text, 256, "%.1f cents", (tag - kTableDemoFirstTag) * 1200.0 / 2048);
}
