#include "Platform/os/FileDialogs.h"

namespace {

class NoFileDialogs : public FileDialogs {
public:
    std::vector<std::string> run(const FileDialogRequest&) override { return {}; }
};

NoFileDialogs noDialogs;
FileDialogs* installed = nullptr;

}  // namespace

FileDialogs& fileDialogs() { return installed ? *installed : noDialogs; }

void setFileDialogs(FileDialogs* service) { installed = service; }

bool hasFileDialogs() { return installed != nullptr; }
