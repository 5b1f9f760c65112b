// The editors' dialogs over the fake dialog service, the folder lister and
// menus filled from texts with line breaks.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "Libraries/UI/Statics/EditorDialogs.h"
#include "Libraries/UI/Statics/ListDirectory.h"
#include "Libraries/UI/Statics/MenuText.h"
#include "Platform/kit/CFrame.h"
#include "Platform/os/FileDialogs.h"

namespace fs = std::filesystem;

namespace {

// Records each entry text and checks that every entry is added with index -1 and flags 0.
struct FakeMenu {
    void addEntry(const char* text, int index, int flags)
    {
        EXPECT_EQ(index, -1);
        EXPECT_EQ(flags, 0);
        entries.emplace_back(text);
    }
    std::vector<std::string> entries;
};

// In this source, "\\n" is a backslash followed by n, which is the separator. A trailing separator
// adds an empty last entry, empty text gives one empty entry, and backslashes not followed by n
// stay as they are.
TEST(MenuText, LinesSplitAtBackslashN)
{
    struct Case {
        std::string text;
        std::vector<std::string> entries;
    } cases[] = {
        {"A\\nB", {"A", "B"}},
        {"A\\nB\\n", {"A", "B", ""}},
        {"", {""}},
        {"a\\b\\", {"a\\b\\"}},
    };
    for (const Case& c : cases) {
        FakeMenu menu;
        setTextWithLineBreaks(&menu, c.text.c_str());
        EXPECT_EQ(menu.entries, c.entries) << c.text;
    }
    FakeMenu menu;
    // A 2000-character line is cut to 1023 characters, and the line after it still arrives whole.
    const std::string longLine(2000, 'x');
    setTextWithLineBreaks(&menu, (longLine + "\\nz").c_str());
    ASSERT_EQ(menu.entries.size(), 2u);
    EXPECT_EQ(menu.entries[0], std::string(1023, 'x'));
    EXPECT_EQ(menu.entries[1], "z");
}

class Dialogs : public ::testing::Test {
protected:
    // The fake service is installed before each test and removed after it, so dialogs in other
    // tests never see it.
    void SetUp() override { setFileDialogs(&fake); }
    void TearDown() override { setFileDialogs(nullptr); }
    // A continuation that keeps what it was given.
    ChosenPath keep()
    {
        // Each result is appended to chosen, in the order the answers arrive.
        return [this](const std::string& path) { chosen.push_back(path); };
    }
    ChosenPaths keepAll()
    {
        return [this](const std::vector<std::string>& paths) { chosen.insert(chosen.end(), paths.begin(), paths.end()); };
    }
    FakeFileDialogs fake;
    std::vector<std::string> chosen;
};

TEST_F(Dialogs, SaveSplitsTheInitialPathAndAddsTheExtension)
{
    fake.answer = {"/tmp/y"};
    ASSERT_TRUE(saveFileDialog(nullptr, "Save Scale", "/tmp/x.tun", "tun", keep()));
    ASSERT_EQ(fake.requests.size(), 1u);
    const FileDialogRequest& r = fake.requests[0];
    EXPECT_EQ(r.style, FileDialogStyle::saveFile);
    EXPECT_FALSE(r.multiple);
    EXPECT_EQ(r.title, "Save Scale");
    // "/tmp/x.tun" is split into the folder /tmp and the name x.tun.
    EXPECT_EQ(r.initialFolder, "/tmp");
    EXPECT_EQ(r.defaultName, "x.tun");
    EXPECT_EQ(r.extensions, std::vector<std::string>{"tun"});

    fake.answer = {"/tmp/y.tun"};
    ASSERT_TRUE(saveFileDialog(nullptr, "Save", "x.tun", "tun", keep()));
    // A name with no folder gives an empty initial folder. The earlier answer "/tmp/y" came back
    // with .tun added, and "/tmp/y.tun" came back unchanged.
    EXPECT_EQ(fake.requests[1].initialFolder, "");
    EXPECT_EQ(fake.requests[1].defaultName, "x.tun");
    EXPECT_EQ(chosen, (std::vector<std::string>{"/tmp/y.tun", "/tmp/y.tun"}));
}

// A typed name gets the format's extension once, whatever case it was typed in.
TEST_F(Dialogs, SaveAddsTheExtensionOnlyWhenTheTypedNameLacksIt)
{
    const struct {
        const char* typed;
        const char* extension;
        const char* saved;
    } cases[] = {
        {"/f/marwa", "scl", "/f/marwa.scl"},         {"/f/marwa.scl", "scl", "/f/marwa.scl"},
        {"/f/marwa.SCL", "scl", "/f/marwa.SCL"},     {"/f/marwa.Scl", "scl", "/f/marwa.Scl"},
        {"/f/marwa.tun", "tun", "/f/marwa.tun"},     {"/f/marwa.TUN", "tun", "/f/marwa.TUN"},
        {"/f/marwa.tun", "scl", "/f/marwa.tun.scl"}, {"/f/marwa.scl.d/x", "scl", "/f/marwa.scl.d/x.scl"},
        {"/f/marwascl", "scl", "/f/marwascl.scl"},
    };
    for (const auto& c : cases) {
        chosen.clear();
        fake.answer = {c.typed};
        ASSERT_TRUE(saveFileDialog(nullptr, "Save", "/f/x", c.extension, keep()));
        EXPECT_EQ(chosen, std::vector<std::string>{c.saved}) << c.typed << " as " << c.extension;
    }
}

// The dialog asked about replacing the typed name only: when the completed
// name is an existing file, nothing is saved until a dialog on that file has
// been answered.
TEST_F(Dialogs, SaveAsksAgainWhenTheCompletedNameExists)
{
    std::string folder = (fs::temp_directory_path() / "orvix-save-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so folder then holds the path it created.
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    std::ofstream(folder + "/y.tun") << "kept";
    // With held answers, each dialog stays open until finish or cancel is called.
    fake.holdAnswers = true;
    ASSERT_TRUE(saveFileDialog(nullptr, "Save Scale", (folder + "/x.tun").c_str(), "tun", keep()));
    fake.answer = {folder + "/y"};
    // The typed "y" completes to y.tun, which exists, so a second save dialog opens on that name
    // and nothing is saved yet.
    fake.finish();
    EXPECT_TRUE(chosen.empty());
    ASSERT_EQ(fake.requests.size(), 2u);
    ASSERT_TRUE(fake.isOpen());
    const FileDialogRequest& again = fake.requests[1];
    EXPECT_EQ(again.style, FileDialogStyle::saveFile);
    EXPECT_EQ(again.title, "Save Scale");
    EXPECT_EQ(again.initialFolder, folder);
    EXPECT_EQ(again.defaultName, "y.tun");
    EXPECT_EQ(again.extensions, std::vector<std::string>{"tun"});
    fake.answer = {folder + "/y.tun"};
    // Only the answer to the second dialog is delivered.
    fake.finish();
    EXPECT_EQ(chosen, std::vector<std::string>{folder + "/y.tun"});
    fs::remove_all(folder);
}

// Replacing files asks once, naming those that exist (a long list by its
// first names and a count); Cancel writes nothing, and with none there the
// write runs without a question.
TEST_F(Dialogs, ReplacingFilesAsksOnceNamingThem)
{
    std::string folder = (fs::temp_directory_path() / "orvix-replace-XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    std::vector<std::string> paths;
    // The twelve paths s1.scl to s12.scl do not exist yet.
    for (int i = 1; i <= 12; ++i) paths.push_back(folder + "/s" + std::to_string(i) + ".scl");
    int writes = 0;
    const auto write = [&] { ++writes; };
    // With none of the files present, the write runs once and no question is asked.
    EXPECT_TRUE(askToReplace(nullptr, paths, write));
    EXPECT_EQ(writes, 1);
    EXPECT_TRUE(fake.requests.empty()) << "asked with no file there";

    // At most eight names are listed: with 9 files present s9 still appears, but with 12 present
    // the list stops at s8 and adds "... and 4 more" (12 - 8).
    const struct {
        size_t there;
        std::vector<std::string> named, unnamed;
    } cases[] = {
        {1, {"This file already exists", "\ns1.scl\n", "in " + folder, "Replace it?"}, {"s2.scl", "more"}},
        {9, {"9 files already exist", "\ns9.scl\n", "Replace them?"}, {"s10.scl", "more"}},
        {12, {"12 files already exist", "\ns8.scl\n", "... and 4 more"}, {"s9.scl"}},
    };
    for (const auto& c : cases) {
        // Files from earlier cases stay, and each case needs more of them, so exactly c.there
        // files exist.
        for (size_t i = 0; i < c.there; ++i) std::ofstream(paths[i]) << "kept";
        for (const bool replace : {false, true}) {
            fake.requests.clear();
            // An empty answer acts as Cancel, and "Replace" accepts.
            fake.answer = replace ? std::vector<std::string>{"Replace"} : std::vector<std::string>{};
            writes = 0;
            EXPECT_TRUE(askToReplace(nullptr, paths, write));
            EXPECT_EQ(writes, replace ? 1 : 0) << c.there;
            ASSERT_EQ(fake.requests.size(), 1u) << c.there;
            const FileDialogRequest& asked = fake.requests[0];
            EXPECT_EQ(asked.style, FileDialogStyle::question);
            EXPECT_EQ(asked.acceptLabel, "Replace");
            for (const std::string& text : c.named) EXPECT_NE(asked.message.find(text), std::string::npos) << text;
            for (const std::string& text : c.unnamed) EXPECT_EQ(asked.message.find(text), std::string::npos) << text;
        }
    }
    fs::remove_all(folder);
}

// Open dialogs offer the files of every extension given.
TEST_F(Dialogs, OpenDialogsOfferEveryExtensionGiven)
{
    const std::vector<std::string> types{"VaveviDudir", "tun", "scl"};
    fake.answer = {"/s/a.tun"};
    ASSERT_TRUE(openFileDialog(nullptr, "Open", "/s", types, keep()));
    // All three extensions are passed on unchanged and in order.
    EXPECT_EQ(fake.requests.back().extensions, types);
    EXPECT_EQ(fake.requests.back().style, FileDialogStyle::openFile);
    EXPECT_FALSE(fake.requests.back().multiple);
    ASSERT_TRUE(openFilesDialog(nullptr, "Files", "/s", keepAll(), types));
    EXPECT_EQ(fake.requests.back().extensions, types);
    EXPECT_TRUE(fake.requests.back().multiple);
    EXPECT_EQ(chosen, (std::vector<std::string>{"/s/a.tun", "/s/a.tun"}));
}

TEST_F(Dialogs, OneItemDialogsNeedExactlyOneChoice)
{
    bool cancelled = false;
    // Two answers to a one-item dialog count as no choice. openFileDialog delivers nothing, as the
    // check on chosen below confirms, and selectFolderDialog calls its cancel continuation.
    fake.answer = {"/a.tun", "/b.tun"};
    openFileDialog(nullptr, "Open", "/tmp", "tun", keep());
    selectFolderDialog(nullptr, "Folder", "/tmp", keep(), [&] { cancelled = true; });
    EXPECT_TRUE(cancelled);
    fake.answer = {};
    openFileDialog(nullptr, "Open", "/tmp", "tun", keep());
    EXPECT_TRUE(chosen.empty());
    fake.answer = {"/a.tun"};
    fileSelectorWithExtension(nullptr, 0, "Open", "/tmp", "tun", 0, keep());
    EXPECT_EQ(chosen, std::vector<std::string>{"/a.tun"});
    EXPECT_EQ(fake.requests.back().initialFolder, "/tmp");
    // The folder passed in is used whole as the initial folder, and no default name is given.
    EXPECT_EQ(fake.requests.back().defaultName, "");
}

TEST_F(Dialogs, ManyItemDialogsGiveEveryChoice)
{
    fake.answer = {"/s/a", "/s/b"};
    selectFoldersDialog(nullptr, "Folders", "/s/start", keepAll());
    EXPECT_EQ(chosen, (std::vector<std::string>{"/s/a", "/s/b"}));
    EXPECT_EQ(fake.requests.back().style, FileDialogStyle::selectDirectory);
    EXPECT_TRUE(fake.requests.back().multiple);
    // The last part of "/s/start" is split off, leaving /s as the initial folder.
    EXPECT_EQ(fake.requests.back().initialFolder, "/s");
    fake.answer = {};
    // An empty answer to a many-item dialog adds nothing, so chosen keeps its two paths.
    openFilesDialog(nullptr, "Files", "/s", keepAll());
    EXPECT_EQ(chosen.size(), 2u);
}

// The answer comes after the call has returned; meanwhile no second dialog
// opens, and a dialog whose frame closes never answers.
TEST_F(Dialogs, AnswersComeLaterAndOneDialogIsOpenAtATime)
{
    fake.holdAnswers = true;
    // Two frames without a window: only their identities matter here.
    CFrame frameA(CRect(0, 0, 10, 10), nullptr, nullptr), frameB(CRect(0, 0, 10, 10), nullptr, nullptr);
    auto* a = &frameA;
    auto* b = &frameB;
    ASSERT_TRUE(saveFileDialog(a, "Save", "/tmp/x", "syx", keep()));
    EXPECT_TRUE(chosen.empty());
    EXPECT_FALSE(openFileDialog(b, "Open", "/tmp", "tun", keep()));
    EXPECT_EQ(fake.requests.size(), 1u);
    // Cancelling for frame b leaves a's dialog open, and the held answer arrives at finish with
    // .syx added.
    fake.cancel(b);  // another frame's closing leaves it open
    fake.answer = {"/tmp/chosen"};
    fake.finish();
    EXPECT_EQ(chosen, std::vector<std::string>{"/tmp/chosen.syx"});

    ASSERT_TRUE(openFileDialog(b, "Open", "/tmp", "tun", keep()));
    // Cancelling for its own frame closes b's dialog, so the later finish delivers nothing.
    fake.cancel(b);
    EXPECT_FALSE(fake.isOpen());
    fake.finish();
    EXPECT_EQ(chosen.size(), 1u);
}

TEST(DialogService, WithoutOneEveryDialogIsCancelled)
{
    bool answered = false;
    // No service is installed outside the fixture, yet the call still returns true and never calls
    // the continuation.
    EXPECT_TRUE(openFileDialog(nullptr, "Open", "/tmp", "tun", [&](const std::string&) { answered = true; }));
    EXPECT_FALSE(answered);
    EXPECT_FALSE(fileDialogs().isOpen());
}

class FolderTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "orvix-list-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        // The trailing slash lets file names be appended directly; .hidden is created to check
        // that it is left out of the list.
        root = pattern + "/";
        touch(root + "a.tun");
        touch(root + ".hidden");
        fs::create_directory(root + "s");
        touch(root + "s/b.tun");
    }
    void TearDown() override { fs::remove_all(root); }
    static void touch(const std::string& path) { std::ofstream(path) << "x"; }
    std::vector<std::string> list(bool folders)
    {
        std::vector<std::string> paths;
        // The listing order is not fixed, so the paths are sorted before comparison.
        listDirectory(root.c_str(), paths, folders);
        std::sort(paths.begin(), paths.end());
        return paths;
    }
    std::string root;
};

TEST_F(FolderTree, ListsFilesAndFoldersOnRequest)
{
    EXPECT_EQ(list(false), (std::vector<std::string>{root + "a.tun", root + "s/b.tun"}));
    // Asking for folders adds the folder s itself to the files.
    EXPECT_EQ(list(true), (std::vector<std::string>{root + "a.tun", root + "s", root + "s/b.tun"}));
}

TEST_F(FolderTree, LinkedFoldersAreNotFollowed)
{
    // The link points back at root. It is listed as a path but not followed, so the listing ends
    // instead of looping.
    fs::create_directory_symlink(root, root + "s/loop");
    const std::vector<std::string> paths = list(false);
    EXPECT_EQ(paths, (std::vector<std::string>{root + "a.tun", root + "s/b.tun", root + "s/loop"}));
}

TEST_F(FolderTree, DeepTreesStopAtTheDepthLimit)
{
    std::string folder = root + "s";
    // The chain of kListDirectoryDepth + 4 nested d folders starts inside s, and each d folder
    // holds one file named f.
    for (int i = 0; i < kListDirectoryDepth + 4; i++) {
        folder += "/d";
        fs::create_directory(folder);
        touch(folder + "/f");
    }
    size_t files = 0;
    for (const std::string& p : list(false)) files += p.ends_with("/f");
    // Counting only the chain's f files, kListDirectoryDepth - 2 of them lie within the depth
    // limit, and the deeper ones are not listed.
    EXPECT_EQ(files, static_cast<size_t>(kListDirectoryDepth - 2));
}

}  // namespace
