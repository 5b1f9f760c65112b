/*
 * Collects the scale names in list order, locking each scale only while its name is copied.
 */
#include "master/editor/ScaleNames.h"

#include "master/engine/Plug.h"
#include "master/model/Scale.h"

#include <mutex>

namespace rareri {

std::vector<std::string> scaleNamesOf(Plug& plug)
{
    std::vector<std::string> names;
    for (int i = 0; i < plug.scaleCount(); ++i) {
        ScaleHandle& scale = plug.scaleAt(i);
        std::lock_guard<Scale> lock(*scale);
        names.push_back(scale->definition.name);
    }
    return names;
}

}  // namespace rareri
