#include "tests/Libraries/UI/gallery/GalleryEditor.h"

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
