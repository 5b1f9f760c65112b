#include "Platform/os/DesktopFileDialogs.h"

#include "Platform/os/Alerts.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Where the dialog starts: the folder, with the default name for saving.
std::string startPath(const FileDialogRequest& request)
{
    std::string path = request.initialFolder;
    if (!path.empty() && path.back() != '/') path += '/';
    if (request.style == FileDialogStyle::saveFile) path += request.defaultName;
    return path;
}

// "*.tun *.scl" for the extensions; empty for any file.
std::string patterns(const FileDialogRequest& request)
{
    std::string text;
    for (const std::string& extension : request.extensions) {
        if (!text.empty()) text += ' ';
        text += "*." + extension;
    }
    return text;
}

// Runs program with arguments and answers its output's lines when it exits
// with 0 (the user chose), nothing otherwise.
std::vector<std::string> runForLines(const std::string& program, const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    int fds[2];
    // Close-on-exec: a process another thread of the host starts before the
    // write end is closed here must not keep it, or reading would wait for
    // that process to end instead of the dialog.
    if (pipe2(fds, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    pid_t child = -1;
    int failed = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string output;
    char buffer[4096];
    ssize_t got;
    while (failed == 0 && (got = read(fds[0], buffer, sizeof buffer)) != 0) {
        if (got > 0)
            output.append(buffer, size_t(got));
        else if (errno != EINTR)
            break;
    }
    close(fds[0]);
    if (failed != 0) return {};
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < output.size()) {
        size_t end = output.find('\n', start);
        if (end == std::string::npos) end = output.size();
        if (end > start) lines.push_back(output.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

}  // namespace

std::string findProgram(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "";
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        std::string folder = folders.substr(start, end - start);
        if (!folder.empty()) {
            std::string candidate = folder + "/" + name;
            if (access(candidate.c_str(), X_OK) == 0) return candidate;
        }
        start = end + 1;
    }
    return {};
}

std::vector<std::string> DesktopFileDialogs::zenityArguments(const FileDialogRequest& request)
{
    std::vector<std::string> arguments = {"--file-selection", "--title=" + request.title};
    if (request.style == FileDialogStyle::saveFile) arguments.push_back("--save");
    if (request.style == FileDialogStyle::selectDirectory) arguments.push_back("--directory");
    if (request.multiple) {
        arguments.push_back("--multiple");
        arguments.push_back("--separator=\n");
    }
    std::string start = startPath(request);
    if (!start.empty()) arguments.push_back("--filename=" + start);
    if (request.style != FileDialogStyle::selectDirectory && !request.extensions.empty())
        arguments.push_back("--file-filter=" + patterns(request));
    return arguments;
}

std::vector<std::string> DesktopFileDialogs::kdialogArguments(const FileDialogRequest& request)
{
    std::vector<std::string> arguments = {"--title", request.title};
    if (request.multiple) {
        arguments.push_back("--multiple");
        arguments.push_back("--separate-output");
    }
    switch (request.style) {
        case FileDialogStyle::openFile: arguments.push_back("--getopenfilename"); break;
        case FileDialogStyle::saveFile: arguments.push_back("--getsavefilename"); break;
        case FileDialogStyle::selectDirectory: arguments.push_back("--getexistingdirectory"); break;
    }
    std::string start = startPath(request);
    arguments.push_back(start.empty() ? "." : start);
    if (request.style != FileDialogStyle::selectDirectory && !request.extensions.empty())
        arguments.push_back(patterns(request));
    return arguments;
}

std::vector<std::string> DesktopFileDialogs::run(const FileDialogRequest& request)
{
    if (std::string zenity = findProgram("zenity"); !zenity.empty())
        return runForLines(zenity, zenityArguments(request));
    if (std::string kdialog = findProgram("kdialog"); !kdialog.empty())
        return runForLines(kdialog, kdialogArguments(request));
    Alerts::post("No file dialog", "Files cannot be chosen here: neither zenity nor kdialog is installed. Install "
                                   "one of them (for example: apt install zenity).");
    return {};
}
