#include "Platform/kit/DragSession.h"

#include "Platform/kit/CDropSource.h"
#include "Platform/kit/CFrame.h"
#include "Platform/kit/PasteboardDragContainer.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

CDropSource* dragSource = nullptr;
std::unique_ptr<PasteboardDragContainer> dropContainer;
bool insideEditor = false;
// The folder that holds the files of the current drag, made once per drag,
// and the file written for each raw-data entry (by its source and index): a
// drag that leaves the editor again offers the files written the first time.
std::string dropFolder;
std::map<std::pair<const CDropSource*, size_t>, std::string> dropFiles;

void forgetDropFiles()
{
    dropFolder.clear();
    dropFiles.clear();
}

bool isRegularFile(const std::string& path)
{
    struct stat status {};
    return lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool hasBothKinds(const CDropSource* source) { return source && source->hasPrivateEntry && source->hasOtherEntry; }

// The name a raw-data file gets inside the drop folder: the last path
// component of the entry's name, so that no name can point elsewhere; empty
// when nothing usable is left.
std::string dropFileName(const std::string& name)
{
    std::string last = name.substr(name.find_last_of('/') == std::string::npos ? 0 : name.find_last_of('/') + 1);
    return last == "." || last == ".." ? std::string() : last;
}

enum class NewFile { written, nameTaken, failed };

// Writes bytes to a new file at path, never through a link or over an
// existing file; a file that could not be written whole is removed.
NewFile writeNewFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return errno == EEXIST ? NewFile::nameTaken : NewFile::failed;
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += size_t(n);
    }
    bool written = close(fd) == 0 && done == bytes.size();
    if (!written) unlink(path.c_str());
    return written ? NewFile::written : NewFile::failed;
}

// The name's copy number n inside the folder: "name 2.ext" for n = 2 (the
// extension follows the last dot that does not start the name).
std::string numberedName(const std::string& name, int n)
{
    if (n < 2) return name;
    const size_t dot = name.rfind('.');
    const size_t stem = dot == std::string::npos || dot == 0 ? name.size() : dot;
    return name.substr(0, stem) + " " + std::to_string(n) + name.substr(stem);
}

// Writes the bytes as a new file of the drop folder under name, or, while
// that name is taken (two dragged scales of one name), under "name 2",
// "name 3" and so on; the path written, or empty.
std::string writeDropFile(const std::string& name, const std::vector<uint8_t>& bytes)
{
    constexpr int kMostCopies = 10000;
    for (int n = 1; n <= kMostCopies; ++n) {
        const std::string path = dropFolder + "/" + numberedName(name, n);
        switch (writeNewFile(path, bytes)) {
            case NewFile::written: return path;
            case NewFile::nameTaken: continue;
            case NewFile::failed: return {};
        }
    }
    return {};
}

bool makeDropFolder()
{
    if (!dropFolder.empty()) return true;
    char base[1024];
    if (!copyTemporaryDirectory(base, sizeof base)) return false;
    std::string pattern = std::string(base) + "com.KyrrAudio.filedrop.XXXXXX";
    if (!mkdtemp(pattern.data())) return false;
    dropFolder = pattern;
    return true;
}

// The pasteboard item of entry number index of source; false when it gives
// none.
bool makeItem(const CDropSource& source, size_t index, PasteboardItem& item)
{
    const CDropEntry& entry = source.getEntries()[index];
    std::string bytes(entry.data.begin(), entry.data.end());
    switch (entry.kind) {
        case CDropSource::kFilePath: item.filePath = bytes; return true;
        case CDropSource::kText: item.text = bytes; return true;
        case CDropSource::kRawData: {
            std::string name = dropFileName(entry.fileName);
            const auto key = std::make_pair(&source, index);
            if (auto known = dropFiles.find(key); known != dropFiles.end() && isRegularFile(known->second)) {
                item.filePath = known->second;
                return true;
            }
            if (name.empty() || !makeDropFolder()) return false;
            // The receiver is offered only a file that exists.
            const std::string path = writeDropFile(name, entry.data);
            if (path.empty()) return false;
            dropFiles[key] = path;
            item.filePath = path;
            return true;
        }
        case CDropSource::kPrivate: item.privateData = entry.data; return true;
        default: return false;
    }
}

int32_t answer(CFrame* frame, int32_t kind)
{
    const int32_t operation = kind == kDropRefused || DragSession::validItemCount() == 0 ? kDragOperationNone
                              : kind == kDropCopy                                         ? kDragOperationCopy
                              : kind == kDropMove                                         ? kDragOperationMove
                                                                                          : kDragOperationGeneric;
    frame->setCursor(DragSession::dragCursor(operation));
    return operation;
}

}  // namespace

namespace DragSession {

size_t writeEntries(const CDropSource& source, Entries which, Pasteboard& pasteboard)
{
    size_t written = 0;
    const auto& entries = source.getEntries();
    for (size_t index = 0; index < entries.size(); ++index) {
        bool isPrivate = entries[index].kind == CDropSource::kPrivate;
        if ((which == Entries::kPrivateOnly && !isPrivate) || (which == Entries::kOthersOnly && isPrivate)) continue;
        PasteboardItem item;
        if (!makeItem(source, index, item)) continue;
        pasteboard.items.push_back(std::move(item));
        ++written;
    }
    return written;
}

void dragStarted(CDropSource* source, Pasteboard& pasteboard)
{
    forgetDropFiles();
    pasteboard.clear();
    if (source) writeEntries(*source, hasBothKinds(source) ? Entries::kPrivateOnly : Entries::kAll, pasteboard);
    if (source) source->remember();
    if (dragSource) dragSource->forget();
    dragSource = source;
    insideEditor = true;
}

void dragEnded(CFrame* frame, int32_t operation)
{
    if (frame) frame->dragEnded(operation == 0 ? 0 : operation == 1 ? 1 : 2);
    if (dragSource) dragSource->forget();
    dragSource = nullptr;
    // The folder's files stay for the receiver; the next drag makes its own.
    forgetDropFiles();
}

int32_t dragEntered(CFrame* frame, Pasteboard& pasteboard, const CPoint& where, int32_t modifiers)
{
    if (hasBothKinds(dragSource) && !insideEditor) {
        pasteboard.clear();
        writeEntries(*dragSource, Entries::kPrivateOnly, pasteboard);
    }
    insideEditor = true;
    dropContainer = std::make_unique<PasteboardDragContainer>(pasteboard, frame->getAcceptedDragTypes(),
                                                              frame->getDropFileExtensions());
    dropContainer->setModifiers(modifiers);
    return answer(frame, frame->onDragEnter(dropContainer.get(), where));
}

int32_t dragUpdated(CFrame* frame, Pasteboard&, const CPoint& where, int32_t modifiers)
{
    if (!dropContainer) return kDragOperationNone;
    dropContainer->setModifiers(modifiers);
    return answer(frame, frame->onDragMove(dropContainer.get(), where));
}

void dragExited(CFrame* frame, Pasteboard& pasteboard, const CPoint& where)
{
    if (!dropContainer) return;
    frame->onDragLeave(dropContainer.get(), where);
    frame->setCursor(kCursorDefault);
    if (hasBothKinds(dragSource)) {
        pasteboard.clear();
        writeEntries(*dragSource, Entries::kOthersOnly, pasteboard);
    }
    dropContainer.reset();
    insideEditor = false;
}

bool performDrop(CFrame* frame, Pasteboard&, const CPoint& where, int32_t modifiers)
{
    if (!dropContainer) return false;
    dropContainer->setModifiers(modifiers);
    bool taken = frame->onDrop(dropContainer.get(), where);
    frame->setCursor(kCursorDefault);
    dropContainer.reset();
    return taken;
}

void dropTargetClosed()
{
    dropContainer.reset();
    insideEditor = false;
}

CDropSource* currentDragSource() { return dragSource; }
PasteboardDragContainer* currentDropContainer() { return dropContainer.get(); }
int32_t validItemCount() { return dropContainer ? dropContainer->getCount() : 0; }

CCursorType dragCursor(int32_t operation)
{
    return operation == kDragOperationNone   ? kCursorNotAllowed
           : operation == kDragOperationCopy ? kCursorCopy
                                             : kCursorDefault;
}

}  // namespace DragSession

bool copyTemporaryDirectory(char* buffer, size_t size)
{
    if (!buffer || size == 0) return false;
    const char* dir = std::getenv("TMPDIR");
    std::string path = dir && *dir ? dir : "/tmp/";
    if (path.back() != '/') path += '/';
    // A path cut short would name another directory.
    if (path.size() + 1 > size) {
        buffer[0] = 0;
        return false;
    }
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return true;
}
