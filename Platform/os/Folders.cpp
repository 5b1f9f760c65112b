/*
 * Resolves the user's and the machine's folders from the environment, falling back to paths under
 * the home folder, strips trailing slashes and creates folder chains. The user's folders are empty
 * only when no home folder is found. The machine's folders fall back to a fixed path and are never
 * empty.
 */
#include "Platform/os/Folders.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

bool isFolder(const std::string& path)
{
    struct stat info;
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// An XDG variable counts only when it holds an absolute path.
std::string xdgFolder(const char* name, const char* underHome)
{
    std::string value = environment(name);
    // A relative or empty value is ignored: with XDG_CONFIG_HOME="cfg" and home /h the answer is
    // /h/.config.
    if (!value.empty() && value[0] == '/') return withoutTrailingSlash(value);
    std::string home = homeFolder();
    return home.empty() ? std::string() : home + underHome;
}

}  // namespace

std::string withoutTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string homeFolder()
{
    std::string home = environment("HOME");
    if (!home.empty()) return withoutTrailingSlash(home);
    struct passwd entry;
    struct passwd* found = nullptr;
    // An entry that does not fit this buffer makes getpwuid_r fail, and home is then empty.
    char buffer[4096];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir)
        return withoutTrailingSlash(found->pw_dir);
    return {};
}

std::string userConfigFolder() { return xdgFolder("XDG_CONFIG_HOME", "/.config"); }

std::string userSupportFolder() { return xdgFolder("XDG_DATA_HOME", "/.local/share"); }

std::string localSupportFolder()
{
    std::string dirs = environment("XDG_DATA_DIRS");
    // Only the first colon-separated entry counts: "/a:/b" gives "/a". An empty variable gives the
    // fixed fallback.
    std::string first = dirs.substr(0, dirs.find(':'));
    if (!first.empty() && first[0] == '/') return withoutTrailingSlash(first);
    return "/usr/local/share";
}

std::string userPresetsFolder()
{
    std::string support = userSupportFolder();
    return support.empty() ? std::string() : support + "/Orvix/Presets";
}

std::string machineProductPresetsFolder(const std::string& product)
{
    return localSupportFolder() + "/Orvix/Presets/" + product + "/";
}

std::string userProductPresetsFolder(const std::string& product)
{
    const std::string folder = userPresetsFolder();
    return folder.empty() ? std::string() : folder + "/" + product + "/";
}

std::string documentsFolder()
{
    std::string home = homeFolder();
    if (home.empty()) return {};
    std::string documents = home + "/Documents";
    return isFolder(documents) ? documents : home;
}

bool makeFolders(const std::string& path, mode_t mode)
{
    if (path.empty()) return false;
    if (isFolder(path)) return true;
    size_t slash = path.find_last_of('/');
    // Parents are made first, recursively. A slash at 0 means the parent is the root, which is not
    // made.
    if (slash != std::string::npos && slash > 0 && !makeFolders(path.substr(0, slash), mode)) return false;
    // EEXIST with a folder in place counts as made, so another process creating it at the same
    // moment does not fail this call.
    return mkdir(path.c_str(), mode) == 0 || (errno == EEXIST && isFolder(path));
}
