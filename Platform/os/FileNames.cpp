/*
 * Finds and compares file-name extensions, ignoring any dot inside a folder name.
 */
#include "Platform/os/FileNames.h"

#include <strings.h>

size_t fileExtensionDot(const std::string& path)
{
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    // A dot before the last slash belongs to a folder: for "a.b/c" the dot is at 1 and the slash
    // at 3, so npos.
    return dot != std::string::npos && (slash == std::string::npos || dot > slash) ? dot : std::string::npos;
}

bool hasFileExtension(const char* path, const char* extension)
{
    if (!path || !extension) return false;
    const std::string name(path);
    const size_t dot = fileExtensionDot(name);
    // Compares the text after the dot, so "x.WAV" matches "wav".
    return dot != std::string::npos && strcasecmp(name.c_str() + dot + 1, extension) == 0;
}

bool hasAnyFileExtension(const char* path, const std::vector<std::string>& extensions)
{
    for (const std::string& extension : extensions)
        if (hasFileExtension(path, extension.c_str())) return true;
    return false;
}
