#include "Platform/os/PreferenceStore.h"

#include <cJSON.h>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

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

enum class FileState { missing, readable, unreadable };

// The whole file as text.
FileState readWholeFile(const std::string& path, std::string& text)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return FileState::missing;
    text.clear();
    char chunk[8192];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return failed ? FileState::unreadable : FileState::readable;
}

// The domain's object; null with state unreadable when the file does not
// hold a JSON object.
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
    if (state == FileState::unreadable) {
        std::string aside = path + ".unreadable";
        if (std::rename(path.c_str(), aside.c_str()) != 0) return false;
        Alerts::post("KyrrAudio : Preferences", ("The preference file " + path + " could not be read and was kept as " +
                                                 aside + "\nYour earlier settings are in that file")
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
