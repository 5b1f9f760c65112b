#pragma once
// File and folder dialogs behind one interface: a desktop dialog program in
// a window session, an in-process fake in tests. A dialog is one request; the
// answer is the chosen paths, empty when the user cancelled.

#include <string>
#include <vector>

enum class FileDialogStyle { openFile = 0, saveFile = 1, selectDirectory = 2 };

struct FileDialogRequest {
    FileDialogStyle style = FileDialogStyle::openFile;
    bool multiple = false;
    std::string title;
    std::string initialFolder;
    std::string defaultName;
    std::vector<std::string> extensions;  // without the dot; empty: any file
    const void* parent = nullptr;         // the frame the dialog belongs to
};

class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    virtual std::vector<std::string> run(const FileDialogRequest& request) = 0;
};

// The process-wide dialog service. Until one is installed every dialog is
// cancelled (there is no window system to ask). Main thread only.
FileDialogs& fileDialogs();
// Installs a service (not owned); null restores the default.
void setFileDialogs(FileDialogs* service);
// Whether a service is installed (a window session's or a test's fake).
bool hasFileDialogs();

// The in-process fake: remembers every request and answers the paths it
// was given.
class FakeFileDialogs : public FileDialogs {
public:
    std::vector<std::string> run(const FileDialogRequest& request) override
    {
        requests.push_back(request);
        return answer;
    }
    std::vector<FileDialogRequest> requests;
    std::vector<std::string> answer;
};
