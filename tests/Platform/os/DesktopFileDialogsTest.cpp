#include "Platform/os/DesktopFileDialogs.h"

#include "Platform/os/Alerts.h"
#include "tests/Platform/os/TemporaryHome.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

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
         {"--file-selection", title, "--save", "--filename=/music/scales/new.tun", "--file-filter=*.tun"},
         {"--title", "Load; rm -rf \"$HOME\"", "--getsavefilename", "/music/scales/new.tun", "*.tun"}},
        {request(FileDialogStyle::openFile, true, {}),
         {"--file-selection", title, "--multiple", "--separator=\n", "--filename=/music/scales/"},
         {"--title", "Load; rm -rf \"$HOME\"", "--multiple", "--separate-output", "--getopenfilename",
          "/music/scales/"}},
        {request(FileDialogStyle::selectDirectory, false, {"tun"}),
         {"--file-selection", title, "--directory", "--filename=/music/scales/"},
         {"--title", "Load; rm -rf \"$HOME\"", "--getexistingdirectory", "/music/scales/"}},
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

TEST(DesktopFileDialogsTest, ZenityIsPreferredAndItsLinesAreThePaths)
{
    TemporaryHome home;
    FakePrograms programs(home);
    programs.add("kdialog", "/wrong\\n", 0);
    programs.add("zenity", "/a/one.tun\\n/b/two words.scl\\n", 0);
    DesktopFileDialogs dialogs;
    auto chosen = dialogs.run(request(FileDialogStyle::openFile, true, {"tun"}));
    EXPECT_EQ(chosen, (Args{"/a/one.tun", "/b/two words.scl"}));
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
    EXPECT_EQ(dialogs.run(request(FileDialogStyle::saveFile, false, {"tun"})), Args{"/k/chosen.tun"});
    programs.add("kdialog", "", 1);  // the user cancelled
    EXPECT_TRUE(dialogs.run(request(FileDialogStyle::openFile, false, {})).empty());
}

TEST(DesktopFileDialogsTest, NeitherProgramCancelsWithAnAlert)
{
    TemporaryHome home;
    FakePrograms programs(home);
    Alerts::getInstance().takeAll();
    DesktopFileDialogs dialogs;
    EXPECT_TRUE(dialogs.run(request(FileDialogStyle::openFile, false, {})).empty());
    auto alerts = Alerts::getInstance().takeAll();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "No file dialog");
    EXPECT_NE(alerts[0].message.find("zenity"), std::string::npos);
    EXPECT_NE(alerts[0].message.find("kdialog"), std::string::npos);
}

}  // namespace
