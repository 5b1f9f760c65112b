// The export folder: unique names, written files that stay, and writes and
// copies that fail leave no partial file and say so.
#include "master/editor/MidiFiles/MidiExportFolder.h"

#include "Platform/os/Alerts.h"
#include "tests/master/editor/MidiFiles/MidiFixtures.h"
#include "tests/support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace rareri;
namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> bytesOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A file to export: the path it was read from, and its contents.
struct ExportFile {
    std::string sourcePath;
    MidiFile contents;
};

// One export of the files, written one by one as the editor does.
bool exportAll(MidiExportFolder& folder, const std::vector<ExportFile>& files)
{
    if (!folder.start()) return false;
    for (const ExportFile& file : files) folder.add(file.sourcePath, file.contents);
    return folder.finish();
}

struct ExportFolderFixture : ::testing::Test {
    ExportFolderFixture()
    {
        char pattern[] = "/tmp/orvix-midi-export-test-XXXXXX";
        base = ::mkdtemp(pattern);
        Alerts::getInstance().takeAll();
    }
    ~ExportFolderFixture() override { fs::remove_all(base); }
    fs::path base;
};

TEST_F(ExportFolderFixture, WritesEachFileUnderAUniqueNameInAFreshFolder)
{
    MidiExportFolder folder(base.string());
    const MidiFile a = notesFile({60, 62}), b = notesFile({64}), c = notesFile({67});
    ASSERT_TRUE(exportAll(folder, {{"/one/song.mid", a}, {"/two/song.mid", b}, {"song.mid", c}, {"/x/other", a}}));
    const fs::path made = folder.path();
    EXPECT_EQ(made.parent_path().parent_path(), base);
    EXPECT_EQ(made.parent_path().filename().string().rfind("com.Halvane.OrvixMasterMIDIExport.", 0), 0u);
    EXPECT_EQ(bytesOf(made / "song.mid"), writeMidiFile(a));
    EXPECT_EQ(bytesOf(made / "song 2.mid"), writeMidiFile(b));
    EXPECT_EQ(bytesOf(made / "song 3.mid"), writeMidiFile(c));
    EXPECT_EQ(bytesOf(made / "other"), writeMidiFile(a));
    EXPECT_EQ(folder.listFiles().size(), 4u);
    EXPECT_FALSE(folder.taken);

    // The next export replaces this one in a folder of its own.
    ASSERT_TRUE(exportAll(folder, {{"/one/next.mid", a}}));
    EXPECT_NE(fs::path(folder.path()), made);
    EXPECT_EQ(folder.listFiles(), std::vector<std::string>{folder.path() + "next.mid"});
}

// The files are handed on in the order a user reads their names.
TEST_F(ExportFolderFixture, ListsNumberedNamesInReadingOrder)
{
    MidiExportFolder folder(base.string());
    const std::vector<ExportFile> files(10, ExportFile{"/a/song.mid", notesFile({60})});
    ASSERT_TRUE(exportAll(folder, files));
    const std::vector<std::string> listed = folder.listFiles();
    ASSERT_EQ(listed.size(), 10u);
    const auto at = [&](const char* name) {
        return std::find(listed.begin(), listed.end(), folder.path() + name) - listed.begin();
    };
    EXPECT_LT(at("song 2.mid"), at("song 3.mid"));
    EXPECT_LT(at("song 9.mid"), at("song 10.mid"));
}

// A file dragged out may be read from where it was written at any later
// time: files stay at the next export and when the folder goes; only a
// folder left empty is removed.
TEST_F(ExportFolderFixture, WrittenFilesStayAndOnlyAnEmptyFolderGoes)
{
    const MidiFile a = notesFile({60}), b = notesFile({62});
    std::string first, second, emptied;
    {
        MidiExportFolder folder(base.string());
        ASSERT_TRUE(exportAll(folder, {{"a.mid", a}}));
        first = folder.path();
        ASSERT_TRUE(exportAll(folder, {{"b.mid", b}}));
        second = folder.path();
    }
    EXPECT_EQ(bytesOf(fs::path(first) / "a.mid"), writeMidiFile(a));
    EXPECT_EQ(bytesOf(fs::path(second) / "b.mid"), writeMidiFile(b));
    {
        MidiExportFolder folder(base.string());
        ASSERT_TRUE(exportAll(folder, {{"a.mid", a}}));
        emptied = folder.path();
        fs::remove(fs::path(emptied) / "a.mid");
    }
    EXPECT_FALSE(fs::exists(emptied));
}

// The listing leaves links out: a drag or copy never hands out what a link
// points to.
TEST_F(ExportFolderFixture, ListsNoLink)
{
    const fs::path outside = base / "outside.mid";
    std::ofstream(outside) << "keep";
    MidiExportFolder folder(base.string());
    ASSERT_TRUE(exportAll(folder, {{"a.mid", notesFile({60})}, {"b.mid", notesFile({62})}}));
    const std::string made = folder.path();
    fs::remove(fs::path(made) / "b.mid");
    fs::create_symlink(outside, fs::path(made) / "b.mid");
    std::ofstream(fs::path(made) / "foreign.txt") << "theirs";
    EXPECT_EQ(folder.listFiles(), (std::vector<std::string>{made + "a.mid", made + "foreign.txt"}));
}

TEST_F(ExportFolderFixture, AWriteThatFailsLeavesNoPartialFileAndAlerts)
{
    const MidiFile small = notesFile({60});
    std::vector<int> many(400, 62);
    const MidiFile large = notesFile(many);
    ASSERT_GT(writeMidiFile(large).size(), 2048u);
    MidiExportFolder folder(base.string());
    {
        FileSizeLimit limit(2048);
        ASSERT_TRUE(exportAll(folder, {{"small.mid", small}, {"large.mid", large}}));
    }
    EXPECT_EQ(folder.listFiles(), std::vector<std::string>{folder.path() + "small.mid"});
    const auto alerts = Alerts::getInstance().takeAll();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].message.find("large.mid"), std::string::npos);
}

// A copy over a file of the same name that fails part-way keeps that file as
// it was; a new name is left without a file.
TEST_F(ExportFolderFixture, ACopyThatFailsKeepsTheFileThereWasAndAlerts)
{
    std::vector<int> many(400, 62);
    MidiExportFolder folder(base.string());
    ASSERT_TRUE(exportAll(folder, {{"small.mid", notesFile({60})},
                              {"large.mid", notesFile(many)},
                              {"larger.mid", notesFile(std::vector<int>(500, 64))}}));
    const fs::path target = base / "chosen";
    fs::create_directory(target);
    std::ofstream(target / "large.mid") << "the user's own";
    {
        FileSizeLimit limit(2048);
        EXPECT_FALSE(folder.copyTo(target.string()));
    }
    EXPECT_TRUE(fs::exists(target / "small.mid"));
    const std::vector<uint8_t> kept = bytesOf(target / "large.mid");
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "the user's own");
    EXPECT_FALSE(fs::exists(target / "larger.mid"));
    EXPECT_EQ(std::distance(fs::directory_iterator(target), fs::directory_iterator()), 2);
    const auto alerts = Alerts::getInstance().takeAll();
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_NE(alerts[0].message.find("large.mid"), std::string::npos);
    EXPECT_NE(alerts[1].message.find("larger.mid"), std::string::npos);

    EXPECT_TRUE(folder.copyTo(target.string()));
    EXPECT_EQ(bytesOf(target / "large.mid"), bytesOf(fs::path(folder.path()) / "large.mid"));
}

}  // namespace
