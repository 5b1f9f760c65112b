#pragma once
// File dialogs through the desktop's dialog program: `zenity`, else
// `kdialog`, found on PATH and started with an argument list (never through
// a shell, so titles and paths are only ever arguments). The chosen paths
// are read from the program's output, one a line. When neither program is
// installed the dialog is cancelled and an alert says what to install.

#include "Platform/os/FileDialogs.h"

class DesktopFileDialogs : public FileDialogs {
public:
    std::vector<std::string> run(const FileDialogRequest& request) override;

    // The arguments (after the program's name) each program gets.
    static std::vector<std::string> zenityArguments(const FileDialogRequest& request);
    static std::vector<std::string> kdialogArguments(const FileDialogRequest& request);
};

// The full path of an executable program on PATH; empty when there is none.
std::string findProgram(const std::string& name);
