/*
 * Builds a FileDialogRequest for each kind of dialog and hands it, with a continuation, to the
 * shared dialog service, which calls that continuation with the chosen paths. request fills in the
 * common fields. startOne and startMany turn the path list into one path or several, and started
 * brings forward the open dialog when the service did not open a new one. Save dialogs add the
 * extension themselves and may reopen on the completed name. askToReplace checks which files exist
 * before it asks a question through the same service.
 */
#include "Libraries/UI/Statics/EditorDialogs.h"

#include <filesystem>
#include <system_error>

#include "Platform/kit/CFrame.h"
#include "Platform/os/FileDialogs.h"
#include "Platform/os/FileNames.h"

namespace {

FileDialogRequest request(CFrame* frame, FileDialogStyle style, bool multiple, const char* title)
{
    FileDialogRequest r;
    r.style = style;
    r.multiple = multiple;
    r.title = title ? title : "";
    r.parent = frame;
    // Transient for the editor's top-level window: a click in the host then
    // never hides the dialog behind it.
    CFrameBackend* window = frame ? frame->getBackend() : nullptr;
    // This is 0 when there is no frame or backend, and the request then has no window to attach
    // to.
    r.attachWindow = window ? window->topLevelWindow() : 0;
    return r;
}

// One dialog is open at a time: asking again brings the open one to the
// front, so that the command never seems dead.
bool started(const FileDialogRequest& r, bool opened)
{
    auto* frame = static_cast<const CFrame*>(r.parent);
    // When the service opened no new dialog, the window of its dialog process is raised so that
    // the user sees the dialog that is already open.
    if (!opened && frame && frame->getBackend()) frame->getBackend()->raiseWindowOf(fileDialogs().dialogProcess());
    return opened;
}

// Folder and default name of an initial path: split at its last '/';
// without one the whole text is the name.
void splitInitialPath(FileDialogRequest& r, const char* initialPath)
{
    // For "presets/song.fxp" the folder is "presets" (with no trailing slash) and the name is
    // "song.fxp"; for "song.fxp" the folder stays as the request had it.
    const std::string path = initialPath ? initialPath : "";
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        r.defaultName = path;
        return;
    }
    r.initialFolder = path.substr(0, slash);
    r.defaultName = path.substr(slash + 1);
}

bool startOne(const FileDialogRequest& r, ChosenPath chosen, std::function<void()> cancelled = nullptr)
{
    return started(r, fileDialogs().start(r, [chosen = std::move(chosen),
                                              cancelled = std::move(cancelled)](const std::vector<std::string>& paths) {
        // Zero paths or several paths count as no choice and go to cancelled, if one was given.
        if (paths.size() == 1)
            chosen(paths[0]);
        else if (cancelled)
            cancelled();
    }));
}

// A typed name that already ends with the extension, in any letter case,
// keeps it as typed rather than getting it twice. Otherwise the extension is
// appended after the dialog has asked about replacing the typed name only: when
// the completed name is an existing file the dialog opens again on it, so that
// it asks before that file is replaced (unless the caller asks itself).
bool startSave(const FileDialogRequest& r, const std::string& ext, ChosenPath chosen)
{
    // The request is captured by value so that a reopened dialog can be built from it after this
    // function has returned.
    return startOne(r, [r, ext, chosen = std::move(chosen)](const std::string& path) mutable {
        if (ext.empty() || hasFileExtension(path.c_str(), ext.c_str())) {
            chosen(path);
            return;
        }
        const std::string completed = path + "." + ext;
        std::error_code error;
        // A failed exists check (error set) counts as no file, so the completed name is accepted.
        if (!r.confirmReplace || !std::filesystem::exists(completed, error)) {
            chosen(completed);
            return;
        }
        // Example: typing "take" with extension "wav" when "sounds/take.wav" exists reopens the
        // dialog in "sounds" on the name "take.wav", whose replace question then covers the real
        // file.
        FileDialogRequest again = r;
        splitInitialPath(again, completed.c_str());
        startSave(again, ext, std::move(chosen));
    });
}

bool startSaveFile(CFrame* frame, const char* title, const char* initialPath, const char* extension, ChosenPath chosen,
                   bool dialogAsksToReplace)
{
    FileDialogRequest r = request(frame, FileDialogStyle::saveFile, false, title);
    const std::string ext = extension ? extension : "";
    // An empty extension offers any file and turns off completion in startSave.
    if (!ext.empty()) r.extensions.push_back(ext);
    r.confirmReplace = dialogAsksToReplace;
    splitInitialPath(r, initialPath);
    return startSave(r, ext, std::move(chosen));
}

bool startMany(const FileDialogRequest& r, ChosenPaths chosen)
{
    return started(r, fileDialogs().start(r, [chosen = std::move(chosen)](const std::vector<std::string>& paths) {
        // An empty list means nothing was chosen, so the continuation is not called.
        if (!paths.empty()) chosen(paths);
    }));
}

}  // namespace

bool fileSelector(CFrame* frame, bool open, const char* title, const char* initialPath, const char* extension,
                  ChosenPath chosen)
{
    // Save mode here always lets the dialog ask about replacing.
    if (!open) return startSaveFile(frame, title, initialPath, extension, std::move(chosen), true);
    FileDialogRequest r = request(frame, FileDialogStyle::openFile, false, title);
    if (extension && *extension) r.extensions.push_back(extension);
    // Open mode uses the whole initial path as the folder; save mode splits it.
    r.initialFolder = initialPath ? initialPath : "";
    return startOne(r, std::move(chosen));
}

bool openFileDialog(CFrame* frame, const char* title, const char* initialPath, const char* extension, ChosenPath chosen)
{
    return fileSelector(frame, true, title, initialPath, extension, std::move(chosen));
}

bool openFileDialog(CFrame* frame, const char* title, const char* initialPath,
                    const std::vector<std::string>& extensions, ChosenPath chosen)
{
    FileDialogRequest r = request(frame, FileDialogStyle::openFile, false, title);
    r.extensions = extensions;
    r.initialFolder = initialPath ? initialPath : "";
    return startOne(r, std::move(chosen));
}

bool saveFileDialog(CFrame* frame, const char* title, const char* initialPath, const char* extension, ChosenPath chosen,
                    bool dialogAsksToReplace)
{
    return startSaveFile(frame, title, initialPath, extension, std::move(chosen), dialogAsksToReplace);
}

bool fileSelectorWithExtension(CFrame* frame, int mode, const char* title, const char* initialPath,
                               const char* extension, int /*fileTypeCode*/, ChosenPath chosen)
{
    // fileTypeCode is ignored, and only mode decides between open and save.
    return fileSelector(frame, mode == 0, title, initialPath, extension, std::move(chosen));
}

bool openFilesDialog(CFrame* frame, const char* title, const char* initialPath, ChosenPaths chosen,
                     const std::vector<std::string>& extensions)
{
    FileDialogRequest r = request(frame, FileDialogStyle::openFile, true, title);
    r.extensions = extensions;
    r.initialFolder = initialPath ? initialPath : "";
    return startMany(r, std::move(chosen));
}

bool selectFoldersDialog(CFrame* frame, const char* title, const char* initialPath, ChosenPaths chosen)
{
    FileDialogRequest r = request(frame, FileDialogStyle::selectDirectory, true, title);
    // Unlike selectFolderDialog, this one splits the initial path, so its last component becomes
    // the default name.
    splitInitialPath(r, initialPath);
    return startMany(r, std::move(chosen));
}

bool selectFolderDialog(CFrame* frame, const char* title, const char* initialPath, ChosenPath chosen,
                        std::function<void()> cancelled)
{
    FileDialogRequest r = request(frame, FileDialogStyle::selectDirectory, false, title);
    r.initialFolder = initialPath ? initialPath : "";
    return startOne(r, std::move(chosen), std::move(cancelled));
}

std::string fileListText(const std::vector<std::string>& paths)
{
    // A long list would not fit a dialog or an alert: the first names and a
    // count.
    constexpr size_t kNamesShown = 8;
    if (paths.empty()) return {};
    // The list is cut only when at least two names would be hidden. 9 paths show all 9 names,
    // while 10 paths show 8 plus "... and 2 more", because one hidden name would take a line just
    // as the count does.
    const size_t shown = paths.size() > kNamesShown + 1 ? kNamesShown : paths.size();
    std::string text;
    for (size_t i = 0; i < shown; ++i) text += "\n" + std::filesystem::path(paths[i]).filename().string();
    if (shown < paths.size()) text += "\n... and " + std::to_string(paths.size() - shown) + " more";
    // The folder comes from the first path only.
    const std::string folder = std::filesystem::path(paths.front()).parent_path().string();
    if (!folder.empty()) text += "\n\nin " + folder;
    return text;
}

std::string replaceQuestionText(const std::vector<std::string>& existing)
{
    const std::string text = existing.size() == 1
                                 ? "This file already exists and will be replaced:\n"
                                 : std::to_string(existing.size()) + " files already exist and will be replaced:\n";
    // Example: two existing files give "2 files already exist and will be replaced:", then their
    // name lines and the folder line, then "Replace them?".
    return text + fileListText(existing) + "\n\nReplace " + (existing.size() == 1 ? "it?" : "them?");
}

bool askToReplace(CFrame* frame, const std::vector<std::string>& paths, std::function<void()> write)
{
    std::vector<std::string> existing;
    for (const std::string& path : paths) {
        std::error_code error;
        // A path whose check fails counts as not existing and is left out of the question.
        if (std::filesystem::exists(path, error)) existing.push_back(path);
    }
    if (existing.empty()) {
        write();
        return true;
    }
    FileDialogRequest r =
        request(frame, FileDialogStyle::question, false, existing.size() == 1 ? "Replace file?" : "Replace files?");
    r.message = replaceQuestionText(existing);
    r.acceptLabel = "Replace";
    return started(r, fileDialogs().start(r, [write = std::move(write)](const std::vector<std::string>& answer) {
        // Any non-empty answer counts as agreement; an empty one (Cancel) skips write.
        if (!answer.empty()) write();
    }));
}
