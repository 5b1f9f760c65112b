#include "Platform/os/DesktopFileDialogs.h"

#include "Platform/os/Alerts.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <memory>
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

// The lines of a program's output, empty lines left out.
std::vector<std::string> linesOf(const std::string& output)
{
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
    if (request.style == FileDialogStyle::question) {
        // File names are shown as they are, never read as markup; Return
        // alone does not replace anything.
        std::vector<std::string> arguments = {"--question",  "--title=" + request.title, "--text=" + request.message,
                                              "--no-markup", "--default-cancel",         "--cancel-label=Cancel"};
        if (!request.acceptLabel.empty()) arguments.push_back("--ok-label=" + request.acceptLabel);
        if (request.attachWindow != 0) arguments.push_back("--attach=" + std::to_string(request.attachWindow));
        return arguments;
    }
    std::vector<std::string> arguments = {"--file-selection", "--title=" + request.title};
    // A save asks before it replaces a file (kdialog's save dialog asks itself).
    if (request.style == FileDialogStyle::saveFile) {
        arguments.push_back("--save");
        if (request.confirmReplace) arguments.push_back("--confirm-overwrite");
    }
    if (request.style == FileDialogStyle::selectDirectory) arguments.push_back("--directory");
    if (request.multiple) {
        arguments.push_back("--multiple");
        arguments.push_back("--separator=\n");
    }
    if (request.attachWindow != 0) arguments.push_back("--attach=" + std::to_string(request.attachWindow));
    std::string start = startPath(request);
    if (!start.empty()) arguments.push_back("--filename=" + start);
    if (request.style != FileDialogStyle::selectDirectory && !request.extensions.empty())
        arguments.push_back("--file-filter=" + patterns(request));
    return arguments;
}

std::vector<std::string> DesktopFileDialogs::kdialogArguments(const FileDialogRequest& request)
{
    std::vector<std::string> arguments = {"--title", request.title};
    if (request.attachWindow != 0) {
        arguments.push_back("--attach");
        arguments.push_back(std::to_string(request.attachWindow));
    }
    if (request.multiple) {
        arguments.push_back("--multiple");
        arguments.push_back("--separate-output");
    }
    if (request.style == FileDialogStyle::question) {
        arguments.push_back("--warningcontinuecancel");
        arguments.push_back(request.message);
        if (!request.acceptLabel.empty()) {
            arguments.push_back("--continue-label");
            arguments.push_back(request.acceptLabel);
        }
        return arguments;
    }
    switch (request.style) {
        case FileDialogStyle::question: break;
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

DesktopFileDialogs::~DesktopFileDialogs() { endChild(); }

bool DesktopFileDialogs::start(const FileDialogRequest& request, FileDialogAnswer then)
{
    if (isOpen()) return false;
    bool started = false;
    if (std::string zenity = findProgram("zenity"); !zenity.empty())
        started = spawn(zenity, zenityArguments(request));
    else if (std::string kdialog = findProgram("kdialog"); !kdialog.empty())
        started = spawn(kdialog, kdialogArguments(request));
    else
        Alerts::post("No file dialog", "Files cannot be chosen here: neither zenity nor kdialog is installed. Install "
                                       "one of them (for example: apt install zenity).");
    if (!started) {
        then({});
        return true;
    }
    parent = request.parent;
    answer = std::move(then);
    accepted = request.style == FileDialogStyle::question ? std::optional(request.acceptLabel) : std::nullopt;
    questionTitle = request.title;
    return true;
}

bool DesktopFileDialogs::spawn(const std::string& program, const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    int fds[2];
    // Close-on-exec: a process another thread of the host starts must not
    // keep the write end, or the end of the output would wait for that
    // process too. The read end never blocks the UI thread.
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    // A process group of its own, so that cancelling ends whatever the
    // program started too (a script's helpers).
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t spawned = -1;
    const int failed = posix_spawn(&spawned, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (failed != 0) {
        close(fds[0]);
        return false;
    }
    child = spawned;
    output = fds[0];
    text.clear();
    return true;
}

void DesktopFileDialogs::readAvailable()
{
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(output, buffer, sizeof buffer);
        if (got > 0)
            text.append(buffer, size_t(got));
        else if (got < 0 && errno == EINTR)
            continue;
        else
            return;  // nothing more for now, or the end
    }
}

void DesktopFileDialogs::poll()
{
    if (!isOpen()) return;
    readAvailable();
    int status = 0;
    const pid_t ended = waitpid(child, &status, WNOHANG);
    if (ended == 0 || (ended < 0 && errno == EINTR)) return;
    // Exited (or, in a host that ignores SIGCHLD, already gone): what it
    // wrote before is still in the pipe.
    readAvailable();
    // Gone unseen, its exit status is unknown: a file dialog's lines still
    // say what was chosen (a cancelled one writes none), but a question
    // writes nothing either way, so it counts as Cancel.
    const bool statusKnown = ended > 0;
    if (!statusKnown && accepted) {
        const std::string message = "The answer to \"" + questionTitle +
                                    "\" could not be read from the dialog, so nothing was done. Try again.";
        Alerts::post("Answer not read", message.c_str());
    }
    const bool chose = statusKnown ? WIFEXITED(status) && WEXITSTATUS(status) == 0 : !accepted;
    std::vector<std::string> chosen;
    if (chose) chosen = accepted ? std::vector<std::string>{*accepted} : linesOf(text);
    close(output);
    output = -1;
    child = -1;
    parent = nullptr;
    // Taken first: the answer may open the next dialog.
    FileDialogAnswer then = std::move(answer);
    answer = nullptr;
    then(chosen);
}

void DesktopFileDialogs::cancel(const void* owner)
{
    if (isOpen() && parent == owner) endChild();
}

void DesktopFileDialogs::endChild()
{
    if (!isOpen()) return;
    kill(-child, SIGKILL);
    // Reaped beside the UI thread, which must not wait even for a killed
    // program to go. Reapers that are done are joined here (at once: they
    // have nothing left to do); the service waits for the rest when it goes.
    std::erase_if(reapers, [](const Reaper& r) { return r.done->load(); });
    auto done = std::make_shared<std::atomic<bool>>(false);
    reapers.push_back({done, std::jthread([pid = child, done] {
                           while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {}
                           done->store(true);
                       })});
    close(output);
    output = -1;
    child = -1;
    parent = nullptr;
    answer = nullptr;
}
