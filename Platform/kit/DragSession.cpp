#include "Platform/kit/DragSession.h"

#include "Platform/kit/CDropSource.h"
#include "Platform/kit/CFrame.h"
#include "Platform/kit/PasteboardDragContainer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

CDropSource* dragSource = nullptr;
std::unique_ptr<PasteboardDragContainer> dropContainer;
bool insideEditor = false;
// The folder that holds the files of the current drag, made once per drag.
std::string dropFolder;

bool hasBothKinds(const CDropSource* source) { return source && source->hasPrivateEntry && source->hasOtherEntry; }

// A file name that stays inside the drop folder.
bool plainFileName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

bool makeDropFolder()
{
    if (!dropFolder.empty()) return true;
    char base[1024];
    copyTemporaryDirectory(base, sizeof base);
    std::string pattern = std::string(base) + "com.KyrrAudio.filedrop.XXXXXX";
    if (!mkdtemp(pattern.data())) return false;
    dropFolder = pattern;
    return true;
}

// The pasteboard item of one entry; false when the entry gives none.
bool makeItem(const CDropEntry& entry, PasteboardItem& item)
{
    std::string bytes(entry.data.begin(), entry.data.end());
    switch (entry.kind) {
        case CDropSource::kFilePath: item.filePath = bytes; return true;
        case CDropSource::kText: item.text = bytes; return true;
        case CDropSource::kRawData: {
            if (!plainFileName(entry.fileName) || !makeDropFolder()) return false;
            std::string path = dropFolder + "/" + entry.fileName;
            // A file that cannot be written is still offered by its path.
            if (FILE* file = std::fopen(path.c_str(), "wb")) {
                std::fwrite(entry.data.data(), 1, entry.data.size(), file);
                std::fclose(file);
            }
            item.filePath = path;
            return true;
        }
        case CDropSource::kPrivate: item.privateData = entry.data; return true;
        default: return false;
    }
}

int32_t answer(CFrame* frame, int32_t kind)
{
    if (kind <= 0 || DragSession::validItemCount() == 0) {
        frame->setCursor(kCursorNotAllowed);
        return kDragOperationNone;
    }
    if (kind == 2) {
        frame->setCursor(kCursorCopy);
        return kDragOperationCopy;
    }
    frame->setCursor(kCursorDefault);
    return kind == 1 ? kDragOperationMove : kDragOperationGeneric;
}

}  // namespace

namespace DragSession {

size_t writeEntries(const CDropSource& source, Entries which, Pasteboard& pasteboard)
{
    size_t written = 0;
    for (const CDropEntry& entry : source.getEntries()) {
        bool isPrivate = entry.kind == CDropSource::kPrivate;
        if ((which == Entries::kPrivateOnly && !isPrivate) || (which == Entries::kOthersOnly && isPrivate)) continue;
        PasteboardItem item;
        if (!makeItem(entry, item)) continue;
        pasteboard.items.push_back(std::move(item));
        ++written;
    }
    return written;
}

void dragStarted(CDropSource* source, Pasteboard& pasteboard)
{
    dropFolder.clear();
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
    dropFolder.clear();
}

int32_t dragEntered(CFrame* frame, Pasteboard& pasteboard, const CPoint& where)
{
    if (hasBothKinds(dragSource) && !insideEditor) {
        pasteboard.clear();
        writeEntries(*dragSource, Entries::kPrivateOnly, pasteboard);
    }
    insideEditor = true;
    dropContainer = std::make_unique<PasteboardDragContainer>(pasteboard, frame->getAcceptedDragTypes(),
                                                              frame->getDropFileExtensions());
    return answer(frame, frame->onDragEnter(dropContainer.get(), where));
}

int32_t dragUpdated(CFrame* frame, Pasteboard&, const CPoint& where)
{
    if (!dropContainer) return kDragOperationNone;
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

bool performDrop(CFrame* frame, Pasteboard&, const CPoint& where)
{
    if (!dropContainer) return false;
    bool taken = frame->onDrop(dropContainer.get(), where);
    frame->setCursor(kCursorDefault);
    dropContainer.reset();
    return taken;
}

CDropSource* currentDragSource() { return dragSource; }
PasteboardDragContainer* currentDropContainer() { return dropContainer.get(); }
bool isDragInsideEditor() { return insideEditor; }
int32_t validItemCount() { return dropContainer ? dropContainer->getCount() : 0; }

}  // namespace DragSession

void copyTemporaryDirectory(char* buffer, size_t size)
{
    if (!buffer || size == 0) return;
    const char* dir = std::getenv("TMPDIR");
    if (!dir || !*dir) {
        std::snprintf(buffer, size, "%s", "/tmp/");
        return;
    }
    std::snprintf(buffer, size, "%s", dir);
    size_t length = std::strlen(buffer);
    if (length == 0 || buffer[length - 1] == '/') return;
    if (length + 1 < size) {
        buffer[length] = '/';
        buffer[length + 1] = 0;
    } else {
        buffer[length - 1] = '/';
    }
}
