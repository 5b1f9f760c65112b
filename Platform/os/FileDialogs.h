#pragma once
// File and folder dialogs behind one interface: a desktop dialog program in
// a window session, an in-process fake in tests. A dialog is one request; the
// answer is the chosen paths, empty when the user cancelled. A question
// (whether to replace files) goes the same way: its answer is the accept
// label when the user accepted, empty when not.
//
// A dialog never blocks the UI thread: `start` returns at once, and the
// answer is handed over later, on the UI thread, by `poll`, which the
// editors call from their idle step. One dialog is open at a time.

#include <functional>
#include <string>
#include <vector>

enum class FileDialogStyle { openFile = 0, saveFile = 1, selectDirectory = 2, question = 3 };

struct FileDialogRequest {
    FileDialogStyle style = FileDialogStyle::openFile;
    bool multiple = false;
    std::string title;
    std::string initialFolder;
    std::string defaultName;
    std::vector<std::string> extensions;  // without the dot; empty: any file
    // A save dialog asks before it replaces a file; off when the caller asks
    // once itself about every file it will replace.
    bool confirmReplace = true;
    // A question's text (plain, never markup) and the label of its button
    // that accepts; its other button cancels.
    std::string message;
    std::string acceptLabel;
    const void* parent = nullptr;         // the frame the dialog belongs to
    // The window system's id of the editor's top-level window, which the
    // dialog stays in front of (transient for it); 0 when there is none.
    unsigned long attachWindow = 0;
};

// Called with the chosen paths, empty when the user cancelled.
using FileDialogAnswer = std::function<void(const std::vector<std::string>& chosen)>;

class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // Opens a dialog; its answer comes later through `poll` (a fake may
    // answer at once). False, and the answer never called, while another
    // dialog is open, so that no dialog opens over another.
    virtual bool start(const FileDialogRequest& request, FileDialogAnswer answer) = 0;
    virtual bool isOpen() const = 0;
    // Whether the open dialog is the one `parent` opened.
    virtual bool isOpenFor(const void* parent) const = 0;
    // The process showing the open dialog, so that its window can be raised
    // when the dialog is asked for again; 0 when none (or in-process).
    virtual int dialogProcess() const { return 0; }
    // Hands the open dialog's answer over once it has come. UI thread.
    virtual void poll() = 0;
    // Ends the dialog `parent` opened without an answer (its editor is
    // closing); a dialog of another parent stays.
    virtual void cancel(const void* parent) = 0;
};

// The process-wide dialog service. Until one is installed every dialog is
// cancelled at once (there is no window system to ask). UI thread only.
FileDialogs& fileDialogs();
// Installs a service (not owned); null restores the default.
void setFileDialogs(FileDialogs* service);
// Whether a service is installed (a window session's or a test's fake).
bool hasFileDialogs();

// The in-process fake: remembers every request and answers the paths it
// was given, at once, or, with `holdAnswers`, when `finish` is called.
class FakeFileDialogs : public FileDialogs {
public:
    bool start(const FileDialogRequest& request, FileDialogAnswer then) override;
    bool isOpen() const override { return static_cast<bool>(pending); }
    bool isOpenFor(const void* parent) const override { return isOpen() && pendingParent == parent; }
    void poll() override {}
    void cancel(const void* parent) override;
    // Answers the held dialog with `answer`.
    void finish();

    std::vector<FileDialogRequest> requests;
    std::vector<std::string> answer;
    bool holdAnswers = false;

private:
    FileDialogAnswer pending;
    const void* pendingParent = nullptr;
};
