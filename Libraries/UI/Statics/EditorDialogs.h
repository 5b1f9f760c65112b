#pragma once
// The editors' file and folder dialogs over the platform dialog service.
// Each answers true when the user chose; path buffers are the caller's, of
// outSize bytes, and are left unchanged when the answer does not fit.

#include <cstddef>
#include <string>
#include <vector>

class CFrame;

// One file. Open mode starts in the initial path with no default name and
// offers files of the extension (any file without one). Save mode splits the
// initial path at its last '/' into folder and default name, and adds "."
// plus the extension to a chosen path that does not already end with it.
// Succeeds only when exactly one file was chosen.
bool fileSelector(CFrame* frame, bool open, const char* title, const char* initialPath, char* outPath, size_t outSize,
                  const char* extension);
bool openFileDialog(CFrame* frame, const char* title, const char* initialPath, char* outPath, size_t outSize,
                    const char* extension);
bool saveFileDialog(CFrame* frame, const char* title, const char* initialPath, char* outPath, size_t outSize,
                    const char* extension);
// mode 0 opens, any other saves; the file type code only names the kind.
bool fileSelectorWithExtension(CFrame* frame, int mode, const char* title, const char* initialPath, char* outPath,
                               size_t outSize, const char* extension, int fileTypeCode);

// Several files or folders: every chosen path is appended; true when at
// least one was chosen.
bool openFilesDialog(CFrame* frame, const char* title, const char* initialPath, std::vector<std::string>& paths);
bool selectFoldersDialog(CFrame* frame, const char* title, const char* initialPath, std::vector<std::string>& paths);
// One folder, starting in the initial path.
bool selectFolderDialog(CFrame* frame, const char* title, const char* initialPath, char* outPath, size_t outSize);
