#pragma once
// File-name extensions: the text after the last '.' of a path's file name,
// the part after its last '/' (a '.' of a folder starts none).

#include <cstddef>
#include <string>
#include <vector>

// The position of the '.' that starts the extension of path's file name;
// npos when the name has none.
size_t fileExtensionDot(const std::string& path);
// True when the extension equals extension, in any letter case; false when
// either is missing or the name has no '.'.
bool hasFileExtension(const char* path, const char* extension);
bool hasAnyFileExtension(const char* path, const std::vector<std::string>& extensions);
