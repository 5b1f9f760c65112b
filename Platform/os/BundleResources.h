#pragma once
// Resources of the plug-in's own bundle: the resource (name, type) is the
// file Contents/Resources/<name>.<type> of the bundle that holds the loaded
// module (<bundle>/Contents/x86_64-linux/<module>.so).

#include <string>

// The bundle's Contents folder, found from the loaded module's path unless
// set with setBundleContentsFolder; empty when unknown.
std::string bundleContentsFolder();
// Makes the resources come from another Contents folder (a host that embeds
// the effect without a bundle, tests); an empty path restores the default.
void setBundleContentsFolder(const std::string& contentsPath);

std::string bundleResourcePath(const char* name, const char* type);

// Reads the resource into a new NUL-terminated buffer (release it with
// std::free) and its size without the NUL. 0 on success, 1 when the resource
// is missing or unreadable (buffer and size then untouched).
int loadBundleResource(const char* name, const char* type, char** buffer, long* size);
