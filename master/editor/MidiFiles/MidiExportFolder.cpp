// The export folder of retuned MIDI files.
#include "master/editor/MidiFiles/MidiExportFolder.h"

#include "Libraries/PlugBase/Utilities.h"
#include "Platform/os/Alerts.h"
#include "Platform/os/WholeFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <utility>

namespace rareri {

namespace {

std::string baseName(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "name.mid", then "name 2.mid", "name 3.mid", ... for names already taken.
std::string uniqueName(const std::string& name, const std::vector<std::string>& taken)
{
    // The name splits at its last dot, unless there is none or the dot leads the name. "song.mid",
    // with "song.mid" and "song 2.mid" taken, gives "song 3.mid", while ".mid" gives ".mid 2".
    const size_t dot = name.find_last_of('.');
    const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    const std::string extension = dot == std::string::npos || dot == 0 ? "" : name.substr(dot);
    std::string candidate = name;
    for (int n = 2; std::find(taken.begin(), taken.end(), candidate) != taken.end(); ++n)
        candidate = stem + " " + std::to_string(n) + extension;
    return candidate;
}

bool writeAll(int fd, const uint8_t* data, size_t size)
{
    // A short write advances and writes the rest, and EINTR retries. A return of 0 counts as
    // failure, so the loop cannot spin.
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// Writes a new file (never through a link, never over another file); a
// failed write or close removes what was written.
bool writeNewFile(const std::string& path, const MidiFile& contents)
{
    // With O_CREAT, O_EXCL fails when any entry of the name exists, and O_NOFOLLOW fails on a
    // link, so nothing existing is written through.
    const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_EXCL;
    const int fd = ::open(path.c_str(), flags, 0644);
    if (fd < 0) return false;
    const bool wrote = writeMidiFile(contents, [fd](const uint8_t* data, size_t size) { return writeAll(fd, data, size); });
    // The close result counts because the system may report a write error only at close.
    const bool closed = ::close(fd) == 0;
    if (wrote && closed) return true;
    ::unlink(path.c_str());
    return false;
}

void alertWriteFailure(const std::string& path)
{
    Alerts::post(kFileAccessErrorTitle, fileAccessErrorText(path.c_str(), true).c_str());
}

}  // namespace

std::string MidiExportFolder::systemTemporaryFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset, which also keeps folder non-empty for back().
    std::string folder = tmp && *tmp ? tmp : "/tmp/";
    if (folder.back() != '/') folder += '/';
    return folder;
}

MidiExportFolder::MidiExportFolder(std::string temporaryFolder) : temporaryFolder(std::move(temporaryFolder))
{
    // An empty temporary folder stays empty, and start() then makes no export.
    if (!this->temporaryFolder.empty() && this->temporaryFolder.back() != '/') this->temporaryFolder += '/';
}

MidiExportFolder::~MidiExportFolder() { remove(); }

void MidiExportFolder::remove()
{
    if (folder.empty()) return;
    // The files stay: a program the user dragged one into may read it from
    // here later. The folder goes only when it is empty.
    ::rmdir(folder.c_str());
    written.clear();
    folder.clear();
}

bool MidiExportFolder::start()
{
    remove();
    if (temporaryFolder.empty()) return false;
    std::string pattern = temporaryFolder + "com.Halvane.OrvixMasterMIDIExport.XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so pattern then names the folder made.
    if (!::mkdtemp(pattern.data())) {
        alertWriteFailure(pattern);
        return false;
    }
    folder = pattern + "/";
    return true;
}

bool MidiExportFolder::add(const std::string& sourcePath, const MidiFile& contents)
{
    if (folder.empty()) return false;
    // Only successful writes are recorded, so a name whose write failed may be used again.
    const std::string name = uniqueName(baseName(sourcePath), written);
    if (!writeNewFile(folder + name, contents)) {
        alertWriteFailure(folder + name);
        return false;
    }
    written.push_back(name);
    return true;
}

bool MidiExportFolder::finish()
{
    // remove() clears written, so an export with no file returns false and leaves path() empty.
    taken = false;
    if (written.empty()) remove();
    return !written.empty();
}

std::vector<std::string> MidiExportFolder::listFiles() const
{
    std::vector<std::string> list;
    listFilesRecursively(list, folder);
    return list;
}

bool MidiExportFolder::copyTo(std::string destination) const
{
    if (destination.empty()) return false;
    if (destination.back() != '/') destination += '/';
    bool all = true;
    for (const std::string& source : listFiles()) {
        FILE* in = fopenWithAlert(source.c_str(), "rb", true);
        if (!in) {
            all = false;
            continue;
        }
        std::string bytes;
        char buffer[65536];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) bytes.append(buffer, n);
        const bool readAll = !std::ferror(in);
        std::fclose(in);
        // A file of the name there before is replaced only by a complete copy.
        const std::string target = destination + baseName(source);
        if (!readAll || !replaceFileWhole(target, bytes)) {
            alertWriteFailure(target);
            all = false;
        }
    }
    return all;
}

void listFilesRecursively(std::vector<std::string>& list, const std::string& folder)
{
    if (folder.empty()) return;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        // This skips "." and "..", so the walk cannot loop, and it skips hidden names too.
        if (entry->d_name[0] == '.') continue;
        const std::string path = folder + entry->d_name;
        struct stat info {};
        // lstat reports a link as neither a folder nor a regular file, so links are never followed
        // or listed.
        if (::lstat(path.c_str(), &info) != 0) continue;
        if (S_ISDIR(info.st_mode))
            listFilesRecursively(list, path + "/");
        else if (S_ISREG(info.st_mode))
            list.push_back(path);
    }
    ::closedir(dir);
    // In the order a user reads names: "song 2" before "song 10".
    std::sort(list.begin(), list.end(),
              [](const std::string& a, const std::string& b) { return naturalLess(a.c_str(), b.c_str()); });
}

}  // namespace rareri
