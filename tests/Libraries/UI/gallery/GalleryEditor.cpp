#include "tests/Libraries/UI/gallery/GalleryEditor.h"

#include "tests/Libraries/UI/gallery/TableDemo.h"

#include <cstdio>
#include <cstring>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

GalleryEditor::GalleryEditor(AudioEffect* effect) : VaneEd(effect, kWidth, kHeight, 0, 0.0f) {}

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

void GalleryEditor::layout()
{
    VaneEd::layout();
    const char* demo = std::getenv("ORVIX_GALLERY_DEMO");
    if (frame && demo && std::strcmp(demo, "table") == 0) addTableDemo(frame, this, this);
}

void GalleryEditor::getDisplayText(int tag, char* text, int flag, int precision)
{
    if (tag < kTableDemoFirstTag) return VaneEd::getDisplayText(tag, text, flag, precision);
    std::snprintf(text, 256, "%.1f cents", (tag - kTableDemoFirstTag) * 1200.0 / 2048);
}
