#include "client/editor/SysexExport.h"

#include "Platform/os/Alerts.h"
#include "Platform/os/WholeFiles.h"

#include <filesystem>
#include <string_view>
#include <unistd.h>

namespace midiclient {

namespace {

constexpr const char* kAlertTitle = "Orvix MIDI Client";

// The folder of path exists and new files may be made in it.
bool folderTakesFiles(const std::string& path)
{
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return access(folder.empty() ? "." : folder.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

std::string exportFileName(const char* scaleName)
{
    std::string name;
    for (const char* c = scaleName ? scaleName : ""; *c; ++c)
        if (*c != '/' && *c != '\\') name += *c;
    name.erase(0, name.find_first_not_of('.'));
    if (name.empty()) name = "Untitled";
    return name + ".syx";
}

bool writeSysexFile(const std::string& path, const std::vector<unsigned char>& bytes)
{
    if (bytes.empty()) return false;
    // Written whole or not at all: a failed export leaves a file already
    // there as it was.
    const std::string_view whole(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (replaceFileWhole(path, whole)) return true;
    Alerts::post(kAlertTitle, folderTakesFiles(path) ? "Error writing file" : "Couldn't open output file");
    return false;
}

}  // namespace midiclient
