#include "Platform/os/PreferenceStore.h"

#include <cJSON.h>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Platform/os/Alerts.h"
#include "Platform/os/Folders.h"
#include "Platform/os/WholeFiles.h"

namespace {

// Domains become file names: anything but a path separator is kept.
std::string fileNameOf(const std::string& domain)
{
    std::string name = domain;
    for (char& c : name)
        if (c == '/' || c == '\0') c = '_';
    if (name.empty() || name == "." || name == "..") name = "_" + name;
    return name;
}

std::string preferenceFolder()
{
    std::string config = userConfigFolder();
    return config.empty() ? std::string() : config + "/Orvix";
}

// A domain's file holds a few settings of a few kilobytes: one far larger is
// no preference file, and is refused before any memory is asked for it.
constexpr size_t kMaxPreferenceFileBytes = size_t(1) << 20;

enum class FileState { missing, readable, notRegular, tooLarge, unreadable };

// The whole file as text. Only a regular file is opened: opening a pipe of
// that name would wait for a writer that may never come.
FileState readWholeFile(const std::string& path, std::string& text)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return FileState::missing;
    if (!S_ISREG(info.st_mode)) return FileState::notRegular;
    std::vector<char> bytes;
    switch (readRegularFileWhole(path, kMaxPreferenceFileBytes, bytes)) {
        case WholeFileRead::read: text.assign(bytes.begin(), bytes.end()); return FileState::readable;
        case WholeFileRead::tooLarge: return FileState::tooLarge;
        case WholeFileRead::unreadable: break;
    }
    return FileState::unreadable;
}

// Why a file present was not read, for the alert that names it.
std::string unreadableReason(FileState state)
{
    switch (state) {
        case FileState::notRegular: return " is not a regular file";
        case FileState::tooLarge:
            return " is larger than " + std::to_string(kMaxPreferenceFileBytes >> 20) +
                   " MB, more than a preference file holds,";
        default: return " could not be read";
    }
}

// The domain's object; null with a state other than readable or missing
// when the file is present but does not hold a JSON object.
cJSON* readDomain(const std::string& path, FileState& state)
{
    std::string text;
    state = readWholeFile(path, text);
    if (state != FileState::readable) return nullptr;
    cJSON* tree = cJSON_ParseWithLength(text.data(), text.size());
    if (!cJSON_IsObject(tree)) {
        cJSON_Delete(tree);
        state = FileState::unreadable;
        return nullptr;
    }
    return tree;
}

// Holds the domain's lock file exclusively while alive.
class DomainLock {
public:
    explicit DomainLock(const std::string& path)
    {
        descriptor = open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (descriptor >= 0 && flock(descriptor, LOCK_EX) != 0) {
            close(descriptor);
            descriptor = -1;
        }
    }
    ~DomainLock()
    {
        if (descriptor >= 0) close(descriptor);  // closing releases the lock
    }
    bool held() const { return descriptor >= 0; }

private:
    int descriptor = -1;
};

}  // namespace

std::string preferenceFilePath(const std::string& domain)
{
    std::string folder = preferenceFolder();
    return folder.empty() ? std::string() : folder + "/" + fileNameOf(domain) + ".json";
}

bool readPreference(const std::string& domain, const std::string& key, std::string& value)
{
    std::string path = preferenceFilePath(domain);
    if (path.empty()) return false;
    FileState state;
    cJSON* tree = readDomain(path, state);
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(tree, key.c_str());
    bool found = cJSON_IsString(item) && item->valuestring;
    if (found) value = item->valuestring;
    cJSON_Delete(tree);
    return found;
}

bool writePreference(const std::string& domain, const std::string& key, const std::string& value)
{
    std::string path = preferenceFilePath(domain);
    if (path.empty() || !makeFolders(preferenceFolder())) return false;
    DomainLock lock(path);
    if (!lock.held()) return false;

    FileState state;
    cJSON* tree = readDomain(path, state);
    if (state != FileState::readable && state != FileState::missing) {
        std::string aside = path + ".unreadable";
        if (std::rename(path.c_str(), aside.c_str()) != 0) return false;
        Alerts::post("KyrrAudio : Preferences", ("The preference file " + path + unreadableReason(state) +
                                                 " and was kept as " + aside + "\nYour earlier settings are in that file")
                                                    .c_str());
    }
    if (!tree) tree = cJSON_CreateObject();
    if (!tree) return false;

    cJSON* text = cJSON_CreateString(value.c_str());
    bool ok = text != nullptr;
    if (ok) {
        if (cJSON_GetObjectItemCaseSensitive(tree, key.c_str()))
            cJSON_ReplaceItemInObjectCaseSensitive(tree, key.c_str(), text);
        else
            cJSON_AddItemToObject(tree, key.c_str(), text);
    }
    char* printed = ok ? cJSON_Print(tree) : nullptr;
    cJSON_Delete(tree);
    if (!printed) return false;
    ok = replaceFileWhole(path, std::string(printed) + "\n");
    cJSON_free(printed);
    return ok;
}

void synchronizePreferences(const std::string&) {}
