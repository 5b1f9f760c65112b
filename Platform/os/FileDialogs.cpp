/*
 * Supplies the process-wide dialog service: the installed service when one is set, else a fallback
 * that answers every request at once with no paths, as a cancel. It also holds the test fake's one
 * pending answer.
 */
#include "Platform/os/FileDialogs.h"

namespace {

class NoFileDialogs : public FileDialogs {
public:
    bool start(const FileDialogRequest&, FileDialogAnswer answer) override
    {
        answer({});
        return true;
    }
    bool isOpen() const override { return false; }
    bool isOpenFor(const void*) const override { return false; }
    void poll() override {}
    void cancel(const void*) override {}
};

NoFileDialogs noDialogs;
FileDialogs* installed = nullptr;

}  // namespace

FileDialogs& fileDialogs() { return installed ? *installed : noDialogs; }

void setFileDialogs(FileDialogs* service) { installed = service; }

bool hasFileDialogs() { return installed != nullptr; }

bool FakeFileDialogs::start(const FileDialogRequest& request, FileDialogAnswer then)
{
    // While a held answer waits, a second request is neither recorded nor answered.
    if (pending) return false;
    requests.push_back(request);
    if (!holdAnswers) {
        then(answer);
        return true;
    }
    pending = std::move(then);
    pendingParent = request.parent;
    return true;
}

void FakeFileDialogs::cancel(const void* parent)
{
    // A dialog held for another parent stays pending.
    if (pending && pendingParent == parent) pending = nullptr;
}

void FakeFileDialogs::finish()
{
    // Taken first: the answer may open the next dialog.
    FileDialogAnswer then = std::move(pending);
    pending = nullptr;
    if (then) then(answer);
}
