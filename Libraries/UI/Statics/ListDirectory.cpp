#include "Libraries/UI/Statics/ListDirectory.h"

#include <dirent.h>
#include <sys/stat.h>

namespace {

// A real folder, not a link to one: from the entry type, or from lstat
// when the file system does not say.
bool isRealFolder(const std::string& path, const dirent* entry)
{
    if (entry->d_type == DT_DIR) return true;
    if (entry->d_type != DT_UNKNOWN) return false;
    struct stat status;
    return lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

void listLevel(const std::string& folder, std::vector<std::string>& paths, bool includeFolders, int depth)
{
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        const std::string path = folder + entry->d_name;
        if (!isRealFolder(path, entry)) {
            paths.push_back(path);
            continue;
        }
        if (includeFolders) paths.push_back(path);
        if (depth + 1 < kListDirectoryDepth) listLevel(path + "/", paths, true, depth + 1);
    }
    closedir(dir);
}

}  // namespace

void listDirectory(const char* folder, std::vector<std::string>& paths, bool includeFolders)
{
    if (folder) listLevel(folder, paths, includeFolders, 0);
}
