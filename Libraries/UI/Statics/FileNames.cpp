#include "Libraries/UI/Statics/FileNames.h"

#include <cstring>
#include <strings.h>

bool hasFileExtension(const char* path, const char* extension)
{
    if (!path || !extension) return false;
    // The extension belongs to the file's own name: a '.' of a folder is none.
    const char* slash = std::strrchr(path, '/');
    const char* dot = std::strrchr(slash ? slash : path, '.');
    return dot && strcasecmp(dot + 1, extension) == 0;
}

bool hasAnyFileExtension(const char* path, const std::vector<std::string>& extensions)
{
    for (const std::string& extension : extensions)
        if (hasFileExtension(path, extension.c_str())) return true;
    return false;
}
