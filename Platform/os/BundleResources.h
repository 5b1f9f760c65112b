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

// The path of the resource. Names and types match without regard to case
// ("OpenSans-Regular", "ttf" finds OpenSans-Regular.TTF); an exact match is
// preferred. Empty when the bundle folder is unknown.
std::string bundleResourcePath(const char* name, const char* type);

// The resource name of a bitmap by its id, of type "png": "bmp00101".
std::string bitmapResourceName(int resourceId);

// Reads the resource into a new NUL-terminated buffer (release it with
// std::free) and its size without the NUL; answers whether it was found.
// When the resource is missing or unreadable the buffer is null and the
// size 0.
bool readBundleResource(const char* name, const char* type, char** buffer, long* size);
