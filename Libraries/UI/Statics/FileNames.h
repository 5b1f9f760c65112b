#pragma once
// File-name tests of the drop targets.

#include <string>
#include <vector>

// True when the text after the path's last '.' equals extension, in any
// letter case; false when either is missing or the path has no '.'.
bool hasFileExtension(const char* path, const char* extension);
bool hasAnyFileExtension(const char* path, const std::vector<std::string>& extensions);
