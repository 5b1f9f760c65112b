#include "Libraries/UI/Statics/EditorDialogs.h"

#include <cstring>

#include "Platform/os/FileDialogs.h"

namespace {

FileDialogRequest request(CFrame* frame, FileDialogStyle style, bool multiple, const char* title)
{
    FileDialogRequest r;
    r.style = style;
    r.multiple = multiple;
    r.title = title ? title : "";
    r.parent = frame;
    return r;
}

// Folder and default name of an initial path: split at its last '/';
// without one the whole text is the name.
void splitInitialPath(FileDialogRequest& r, const char* initialPath)
{
    const std::string path = initialPath ? initialPath : "";
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        r.defaultName = path;
        return;
    }
    r.initialFolder = path.substr(0, slash);
    r.defaultName = path.substr(slash + 1);
}

bool copyOut(const std::string& path, char* out, size_t outSize)
{
    if (!out || path.size() + 1 > outSize) return false;
    std::memcpy(out, path.c_str(), path.size() + 1);
    return true;
}

bool endsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

bool fileSelector(CFrame* frame, bool open, const char* title, const char* initialPath, char* outPath, size_t outSize,
                  const char* extension)
{
    FileDialogRequest r = request(frame, open ? FileDialogStyle::openFile : FileDialogStyle::saveFile, false, title);
    const std::string ext = extension ? extension : "";
    if (!ext.empty()) r.extensions.push_back(ext);
    if (open) {
        r.initialFolder = initialPath ? initialPath : "";
    } else {
        splitInitialPath(r, initialPath);
    }
    const std::vector<std::string> chosen = fileDialogs().run(r);
    if (chosen.size() != 1) return false;
    std::string path = chosen[0];
    if (!open && !ext.empty() && !endsWith(path, "." + ext)) path += "." + ext;
    return copyOut(path, outPath, outSize);
}

bool openFileDialog(CFrame* frame, const char* title, const char* initialPath, char* outPath, size_t outSize,
                    const char* extension)
{
    return fileSelector(frame, true, title, initialPath, outPath, outSize, extension);
}

bool saveFileDialog(CFrame* frame, const char* title, const char* initialPath, char* outPath, size_t outSize,
                    const char* extension)
{
    return fileSelector(frame, false, title, initialPath, outPath, outSize, extension);
}

bool fileSelectorWithExtension(CFrame* frame, int mode, const char* title, const char* initialPath, char* outPath,
                               size_t outSize, const char* extension, int /*fileTypeCode*/)
{
    return fileSelector(frame, mode == 0, title, initialPath, outPath, outSize, extension);
}

bool openFilesDialog(CFrame* frame, const char* title, const char* initialPath, std::vector<std::string>& paths)
{
    FileDialogRequest r = request(frame, FileDialogStyle::openFile, true, title);
    r.initialFolder = initialPath ? initialPath : "";
    const std::vector<std::string> chosen = fileDialogs().run(r);
    paths.insert(paths.end(), chosen.begin(), chosen.end());
    return !chosen.empty();
}

bool selectFoldersDialog(CFrame* frame, const char* title, const char* initialPath, std::vector<std::string>& paths)
{
    FileDialogRequest r = request(frame, FileDialogStyle::selectDirectory, true, title);
    splitInitialPath(r, initialPath);
    const std::vector<std::string> chosen = fileDialogs().run(r);
    paths.insert(paths.end(), chosen.begin(), chosen.end());
    return !chosen.empty();
}

bool selectFolderDialog(CFrame* frame, const char* title, const char* initialPath, char* outPath, size_t outSize)
{
    FileDialogRequest r = request(frame, FileDialogStyle::selectDirectory, false, title);
    r.initialFolder = initialPath ? initialPath : "";
    const std::vector<std::string> chosen = fileDialogs().run(r);
    return chosen.size() == 1 && copyOut(chosen[0], outPath, outSize);
}
