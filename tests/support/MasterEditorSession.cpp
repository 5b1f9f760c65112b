// The PNG writer behind MasterEditorSession::keepPicture.
#include <gtest/gtest.h>

#include "support/MasterEditorSession.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace mastersession {

fs::path MasterEditorSession::keepPicture(const std::string& label) const
{
    const windowdriving::Picture shot = picture();
    // The picture is written into kKept under the label's name, so a second picture kept with the
    // same label takes the first one's place.
    const fs::path path = kKept / (label + ".png");
    // An empty picture (the window not viewable or off the screen) or a failed write gives an
    // empty path; each row is width × 4 bytes, one RGBA pixel per four.
    if (shot.empty() ||
        !stbi_write_png(path.c_str(), shot.width, shot.height, 4, shot.rgba.data(), shot.width * 4))
        return {};
    return path;
}

}  // namespace mastersession
