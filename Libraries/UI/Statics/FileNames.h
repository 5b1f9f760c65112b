#pragma once
// File-name tests of the drop targets.

#include <string>
#include <vector>

// True when the text after the last '.' of the path's file name (after its
// last '/') equals extension, in any letter case; false when either is
// missing or the name has no '.'.
bool hasFileExtension(const char* path, const char* extension);
bool hasAnyFileExtension(const char* path, const std::vector<std::string>& extensions);
