#pragma once
// The editors' file and folder dialogs over the platform dialog service.
// Each starts its dialog and returns at once: the UI thread goes on drawing
// and taking input while the dialog is open. The continuation runs later on
// the UI thread, and only when the user chose; a cancelled dialog, one that
// could not open because another is open, and one whose editor closed
// first, never call it. Each answers whether its dialog opened.

#include <functional>
#include <string>
#include <vector>

class CFrame;

using ChosenPath = std::function<void(const std::string& path)>;
using ChosenPaths = std::function<void(const std::vector<std::string>& paths)>;

// One file. Open mode starts in the initial path with no default name and
// offers files of the extension (any file without one). Save mode splits the
// initial path at its last '/' into folder and default name, and adds "."
// plus the extension to a chosen path that does not already end with it
// (in any letter case).
// Chosen only when exactly one file was chosen.
bool fileSelector(CFrame* frame, bool open, const char* title, const char* initialPath, const char* extension,
                  ChosenPath chosen);
bool openFileDialog(CFrame* frame, const char* title, const char* initialPath, const char* extension,
                    ChosenPath chosen);
// One file of any of the extensions (without the dot; none: any file).
bool openFileDialog(CFrame* frame, const char* title, const char* initialPath,
                    const std::vector<std::string>& extensions, ChosenPath chosen);
// `dialogAsksToReplace` off: the caller asks itself about every file the save
// would replace, so the dialog does not ask about the chosen one.
bool saveFileDialog(CFrame* frame, const char* title, const char* initialPath, const char* extension,
                    ChosenPath chosen, bool dialogAsksToReplace = true);
// mode 0 opens, any other saves; the file type code only names the kind.
bool fileSelectorWithExtension(CFrame* frame, int mode, const char* title, const char* initialPath,
                               const char* extension, int fileTypeCode, ChosenPath chosen);

// Several files or folders: chosen when at least one was. The files offered
// are those of the extensions (none: any file).
bool openFilesDialog(CFrame* frame, const char* title, const char* initialPath, ChosenPaths chosen,
                     const std::vector<std::string>& extensions = {});
bool selectFoldersDialog(CFrame* frame, const char* title, const char* initialPath, ChosenPaths chosen);
// One folder, starting in the initial path; `cancelled`, when given, runs
// when the user closed the dialog without choosing.
bool selectFolderDialog(CFrame* frame, const char* title, const char* initialPath, ChosenPath chosen,
                        std::function<void()> cancelled = nullptr);

// Asks once whether the files of `paths` that exist may be replaced, naming
// them (the first few by name and how many more when there are many). `write`
// runs when the user agreed, or at once when none of them exists; Cancel
// never calls it. Answers whether the question opened (or was not needed).
bool askToReplace(CFrame* frame, const std::vector<std::string>& paths, std::function<void()> write);
// The question's text for the existing files.
std::string replaceQuestionText(const std::vector<std::string>& existing);
// Files of one folder as a message names them: the first few names, each on
// a line of its own, "... and N more" for the rest, then "in" and the
// folder. Each line starts with a line break.
std::string fileListText(const std::vector<std::string>& paths);
