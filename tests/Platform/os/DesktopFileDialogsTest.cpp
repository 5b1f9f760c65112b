#include "Platform/os/DesktopFileDialogs.h"

#include "Platform/os/Alerts.h"
#include "tests/Platform/os/HeldDialog.h"
#include "tests/Platform/os/TemporaryHome.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <optional>

namespace {

FileDialogRequest request(FileDialogStyle style, bool multiple, std::vector<std::string> extensions)
{
    FileDialogRequest r;
    r.style = style;
    r.multiple = multiple;
    r.title = "Load; rm -rf \"$HOME\"";  // stays one argument: no shell sees it
    r.initialFolder = "/music/scales";
    r.defaultName = "new.tun";
    r.extensions = std::move(extensions);
    return r;
}

FileDialogRequest attached(FileDialogRequest r, unsigned long window)
{
    r.attachWindow = window;
    return r;
}

FileDialogRequest withoutConfirming(FileDialogRequest r)
{
    r.confirmReplace = false;
    return r;
}

using Args = std::vector<std::string>;

TEST(DesktopFileDialogsTest, ArgumentListsForEachStyle)
{
    const std::string title = "--title=Load; rm -rf \"$HOME\"";
    struct Case {
        FileDialogRequest request;
        Args zenity;
        Args kdialog;
    } cases[] = {
        {request(FileDialogStyle::openFile, false, {"tun", "scl"}),
         {"--file-selection", title, "--filename=/music/scales/", "--file-filter=*.tun *.scl"},
         {"--title", "Load; rm -rf \"$HOME\"", "--getopenfilename", "/music/scales/", "*.tun *.scl"}},
        {request(FileDialogStyle::saveFile, false, {"tun"}),
         {"--file-selection", title, "--save", "--confirm-overwrite", "--filename=/music/scales/new.tun",
          "--file-filter=*.tun"},
         {"--title", "Load; rm -rf \"$HOME\"", "--getsavefilename", "/music/scales/new.tun", "*.tun"}},
        // The caller asks itself about every file it replaces.
        {withoutConfirming(request(FileDialogStyle::saveFile, false, {"tun"})),
         {"--file-selection", title, "--save", "--filename=/music/scales/new.tun", "--file-filter=*.tun"},
         {"--title", "Load; rm -rf \"$HOME\"", "--getsavefilename", "/music/scales/new.tun", "*.tun"}},
        {request(FileDialogStyle::openFile, true, {}),
         {"--file-selection", title, "--multiple", "--separator=\n", "--filename=/music/scales/"},
         {"--title", "Load; rm -rf \"$HOME\"", "--multiple", "--separate-output", "--getopenfilename",
          "/music/scales/"}},
        {request(FileDialogStyle::selectDirectory, false, {"tun"}),
         {"--file-selection", title, "--directory", "--filename=/music/scales/"},
         {"--title", "Load; rm -rf \"$HOME\"", "--getexistingdirectory", "/music/scales/"}},
        // Transient for the editor's top-level window.
        {attached(request(FileDialogStyle::selectDirectory, true, {}), 0x2a00007),
         {"--file-selection", title, "--directory", "--multiple", "--separator=\n", "--attach=44040199",
          "--filename=/music/scales/"},
         {"--title", "Load; rm -rf \"$HOME\"", "--attach", "44040199", "--multiple", "--separate-output",
          "--getexistingdirectory", "/music/scales/"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DesktopFileDialogs::zenityArguments(c.request), c.zenity);
        EXPECT_EQ(DesktopFileDialogs::kdialogArguments(c.request), c.kdialog);
    }
}

// PATH holds only a folder of the test's own programs while it lives.
class FakePrograms {
public:
    explicit FakePrograms(const TemporaryHome& home) : folder(home.path() + "/bin")
    {
        std::filesystem::create_directories(folder);
        if (const char* old = getenv("PATH")) savedPath = old;
        setenv("PATH", folder.c_str(), 1);
    }
    ~FakePrograms() { setenv("PATH", savedPath.c_str(), 1); }
    FakePrograms(const FakePrograms&) = delete;
    FakePrograms& operator=(const FakePrograms&) = delete;

    // A program that writes its arguments, one a line, beside itself and
    // answers output with the exit code given.
    void add(const std::string& name, const std::string& output, int exitCode)
    {
        std::string path = folder + "/" + name;
        TemporaryHome::writeFile(path,
                                 "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args\"\nprintf '" +
                                     output + "'\nexit " + std::to_string(exitCode) + "\n");
        chmod(path.c_str(), 0755);
    }
    std::string folder;

private:
    std::string savedPath;
};

// Runs a dialog to its end: starts it and takes up its answer from poll, as
// an editor's idle does, until it comes.
std::optional<Args> answerOf(DesktopFileDialogs& dialogs, const FileDialogRequest& r)
{
    std::optional<Args> answer;
    if (!dialogs.start(r, [&](const Args& chosen) { answer = chosen; })) return std::nullopt;
    while (!answer) {
        dialogs.poll();
        sched_yield();
    }
    return answer;
}

TEST(DesktopFileDialogsTest, ZenityIsPreferredAndItsLinesAreThePaths)
{
    TemporaryHome home;
    FakePrograms programs(home);
    programs.add("kdialog", "/wrong\\n", 0);
    programs.add("zenity", "/a/one.tun\\n/b/two words.scl\\n", 0);
    DesktopFileDialogs dialogs;
    EXPECT_EQ(answerOf(dialogs, request(FileDialogStyle::openFile, true, {"tun"})),
              (Args{"/a/one.tun", "/b/two words.scl"}));
    std::ifstream args(programs.folder + "/zenity.args");
    std::string first, second;
    std::getline(args, first);
    std::getline(args, second);
    EXPECT_EQ(first, "--file-selection");
    EXPECT_EQ(second, "--title=Load; rm -rf \"$HOME\"");
}

TEST(DesktopFileDialogsTest, CancelIsEmptyAndKdialogServesWithoutZenity)
{
    TemporaryHome home;
    FakePrograms programs(home);
    programs.add("kdialog", "/k/chosen.tun\\n", 0);
    DesktopFileDialogs dialogs;
    EXPECT_EQ(answerOf(dialogs, request(FileDialogStyle::saveFile, false, {"tun"})), Args{"/k/chosen.tun"});
    programs.add("kdialog", "/half/written\\n", 1);  // the user cancelled
    EXPECT_EQ(answerOf(dialogs, request(FileDialogStyle::openFile, false, {})), Args{});
}

FileDialogRequest question(unsigned long window)
{
    FileDialogRequest r;
    r.style = FileDialogStyle::question;
    r.title = "Replace files?";
    r.message = "<b>a & b.scl</b> already exists.";  // shown as typed, no markup
    r.acceptLabel = "Replace";
    r.attachWindow = window;
    return r;
}

// A question asks with its own buttons (Cancel the default); accepted it
// answers its accept label whatever the program wrote, else nothing.
TEST(DesktopFileDialogsTest, AQuestionAnswersItsAcceptLabelOrNothing)
{
    EXPECT_EQ(DesktopFileDialogs::zenityArguments(question(0x2a00007)),
              (Args{"--question", "--title=Replace files?", "--text=<b>a & b.scl</b> already exists.", "--no-markup",
                    "--default-cancel", "--cancel-label=Cancel", "--ok-label=Replace", "--attach=44040199"}));
    EXPECT_EQ(DesktopFileDialogs::kdialogArguments(question(0)),
              (Args{"--title", "Replace files?", "--warningcontinuecancel", "<b>a & b.scl</b> already exists.",
                    "--continue-label", "Replace"}));
    TemporaryHome home;
    FakePrograms programs(home);
    DesktopFileDialogs dialogs;
    for (const auto& [code, answer] : {std::pair{0, Args{"Replace"}}, std::pair{1, Args{}}}) {
        programs.add("zenity", "/not/a/path\\n", code);
        EXPECT_EQ(answerOf(dialogs, question(0)), answer) << "exit " << code;
    }
}

// In a host that ignores SIGCHLD the program is reaped unseen and its exit
// status is lost: a question then counts as Cancel, whatever was pressed,
// and an alert says so; a file dialog's lines still say what was chosen.
TEST(DesktopFileDialogsTest, AnUnreadAnswerIsCancelWhenTheHostIgnoresChildren)
{
    TemporaryHome home;
    FakePrograms programs(home);
    Alerts::getInstance().takeAll();
    struct IgnoredChildren {
        struct sigaction saved = {};
        IgnoredChildren()
        {
            struct sigaction ignore = {};
            ignore.sa_handler = SIG_IGN;
            sigaction(SIGCHLD, &ignore, &saved);
        }
        ~IgnoredChildren() { sigaction(SIGCHLD, &saved, nullptr); }
    } ignored;
    DesktopFileDialogs dialogs;
    for (int code : {0, 1}) {
        programs.add("zenity", "", code);
        EXPECT_EQ(answerOf(dialogs, question(0)), Args{}) << "exit " << code;
        auto alerts = Alerts::getInstance().takeAll();
        ASSERT_EQ(alerts.size(), 1u) << "exit " << code;
        EXPECT_EQ(alerts[0].title, "Answer not read");
        EXPECT_NE(alerts[0].message.find("Replace files?"), std::string::npos);
    }
    programs.add("zenity", "/a/one.tun\\n", 0);
    EXPECT_EQ(answerOf(dialogs, request(FileDialogStyle::openFile, false, {})), Args{"/a/one.tun"});
    EXPECT_TRUE(Alerts::getInstance().takeAll().empty());
}

TEST(DesktopFileDialogsTest, NeitherProgramCancelsWithAnAlert)
{
    TemporaryHome home;
    FakePrograms programs(home);
    Alerts::getInstance().takeAll();
    DesktopFileDialogs dialogs;
    EXPECT_EQ(answerOf(dialogs, request(FileDialogStyle::openFile, false, {})), Args{});
    auto alerts = Alerts::getInstance().takeAll();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "No file dialog");
    EXPECT_NE(alerts[0].message.find("zenity"), std::string::npos);
    EXPECT_NE(alerts[0].message.find("kdialog"), std::string::npos);
}

// The dialog runs beside the caller: `start` returns while the program waits
// for its user, no second dialog opens over it, another editor's closing
// leaves it open, and its answer is taken up by `poll` once the program has
// written it and exited.
TEST(DesktopFileDialogsTest, TheDialogRunsBesideTheCaller)
{
    TemporaryHome home;
    HeldDialog held(home.path() + "/bin");
    DesktopFileDialogs dialogs;
    std::optional<Args> answer;
    int frame = 0, other = 0;
    FileDialogRequest r = request(FileDialogStyle::saveFile, false, {"tun"});
    r.parent = &frame;
    ASSERT_TRUE(dialogs.start(r, [&](const Args& chosen) { answer = chosen; }));
    held.waitUntilRunning();
    dialogs.poll();
    EXPECT_TRUE(dialogs.isOpen());
    EXPECT_FALSE(answer);
    bool secondAnswered = false;
    EXPECT_FALSE(dialogs.start(r, [&](const Args&) { secondAnswered = true; }));
    dialogs.cancel(&other);
    EXPECT_TRUE(held.running());

    held.release("/chosen/scale.tun\n");
    while (!answer) {
        dialogs.poll();
        sched_yield();
    }
    EXPECT_EQ(*answer, Args{"/chosen/scale.tun"});
    EXPECT_FALSE(dialogs.isOpen());
    EXPECT_FALSE(secondAnswered);
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "the answered program was left to reap";
}

}  // namespace
