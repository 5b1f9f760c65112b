/*
 * Checks the export of system exclusive dumps: proposing a file name from a scale name, and
 * writing the bytes to disk, with failures reported once each through the Alerts queue. The
 * ExportFolder fixture gives each test its own empty temporary folder and drains earlier alerts,
 * so the counts a test reads start at zero. dump() builds a message framed by F0 and F7, and
 * readBytes() reads a written file back for byte-by-byte comparison.
 */
#include "client/editor/SysexExport.h"

#include "Platform/os/Alerts.h"
#include "tests/support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace midiclient;

namespace {

struct ExportFolder : ::testing::Test {
    // The process id and the test name keep concurrent runs, and each test of one run, out of each
    // other's folders.
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("client-export-" + std::to_string(::getpid()) + "-" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    ExportFolder()
    {
        // Clears anything an earlier run with the same process id and test name left behind before
        // the folder is made again.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        // Discards alerts left by earlier tests, so pendingCount() and takeAll() see only this
        // test's reports.
        Alerts::getInstance().takeAll();
    }
    ~ExportFolder() override { std::filesystem::remove_all(folder); }
};

// Sizes here are 10, 50, 408 and 8192; dump(10), for example, gives F0, eight bytes of 0x11, then
// F7.
std::vector<unsigned char> dump(size_t size)
{
    std::vector<unsigned char> bytes(size, 0x11);
    bytes.front() = 0xF0;
    bytes.back() = 0xF7;
    return bytes;
}

std::vector<unsigned char> readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

// Separators and leading dots are stripped: "../../etc/passwd" keeps only "etcpasswd", while "../"
// and "" keep nothing and fall back to Untitled, as null does.
TEST(SysexExportName, ProposalNamesAVisibleFileInTheChosenFolder)
{
    struct Case {
        const char* scale;
        const char* proposed;
    };
    for (const Case c : {Case{"Just 5-limit", "Just 5-limit.syx"}, Case{"../../etc/passwd", "etcpasswd.syx"},
                         Case{".hidden", "hidden.syx"}, Case{"a\\b/c", "abc.syx"}, Case{"../", "Untitled.syx"},
                         Case{"", "Untitled.syx"}, Case{nullptr, "Untitled.syx"}})
        EXPECT_EQ(exportFileName(c.scale), c.proposed) << (c.scale ? c.scale : "(null)");
}

TEST_F(ExportFolder, WritesTheBytesAsTheyAre)
{
    // A successful write raises no alert at all.
    const std::string path = (folder / "scale.syx").string();
    const std::vector<unsigned char> bytes = dump(408);
    ASSERT_TRUE(writeSysexFile(path, bytes));
    EXPECT_EQ(readBytes(path), bytes);
    EXPECT_EQ(Alerts::getInstance().pendingCount(), 0u);
}

TEST_F(ExportFolder, NoBytesWritesNoFile)
{
    const std::string path = (folder / "empty.syx").string();
    // An empty dump is refused before any file is created.
    EXPECT_FALSE(writeSysexFile(path, {}));
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(ExportFolder, AFileThatCannotBeOpenedIsReported)
{
    // The "missing" subfolder is never made, so opening the file fails.
    const std::string path = (folder / "missing" / "scale.syx").string();
    EXPECT_FALSE(writeSysexFile(path, dump(10)));
    const std::vector<Alert> alerts = Alerts::getInstance().takeAll();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "Orvix MIDI Client");
    EXPECT_EQ(alerts[0].message, "Couldn't open output file");
}

TEST_F(ExportFolder, AFailedWriteLeavesNoTruncatedFileAndAnExistingOneAsItWas)
{
    const std::string fresh = (folder / "scale.syx").string();
    const std::string existing = (folder / "kept.syx").string();
    const std::vector<unsigned char> old = dump(50);
    ASSERT_TRUE(writeSysexFile(existing, old));
    // The same failing write is tried on a new path and on the file written just above.
    for (const std::string& path : {fresh, existing}) {
        SCOPED_TRACE(path);
        bool written = true;
        {
            // The system refuses the write part way.
            FileSizeLimit full(100);
            // The limit is scoped so it is lifted before the checks and the next pass; 8192 bytes
            // cannot fit under a 100-byte limit.
            written = writeSysexFile(path, dump(8192));
        }
        EXPECT_FALSE(written);
        const std::vector<Alert> alerts = Alerts::getInstance().takeAll();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].message, "Error writing file");
    }
    EXPECT_FALSE(std::filesystem::exists(fresh));
    EXPECT_EQ(readBytes(existing), old);
    // Nothing else is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
}
