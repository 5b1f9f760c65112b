#include "client/editor/SysexExport.h"

#include "Platform/os/Alerts.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>

using namespace midiclient;

namespace {

struct ExportFolder : ::testing::Test {
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("client-export-" + std::to_string(::getpid()) + "-" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    ExportFolder()
    {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        Alerts::getInstance().takeAll();
    }
    ~ExportFolder() override { std::filesystem::remove_all(folder); }
};

std::vector<unsigned char> dump(size_t size)
{
    std::vector<unsigned char> bytes(size, 0x11);
    bytes.front() = 0xF0;
    bytes.back() = 0xF7;
    return bytes;
}

}  // namespace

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
    const std::string path = (folder / "scale.syx").string();
    const std::vector<unsigned char> bytes = dump(408);
    ASSERT_TRUE(writeSysexFile(path, bytes));
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> read((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(read, bytes);
    EXPECT_EQ(Alerts::getInstance().pendingCount(), 0u);
}

TEST_F(ExportFolder, NoBytesWritesNoFile)
{
    const std::string path = (folder / "empty.syx").string();
    EXPECT_FALSE(writeSysexFile(path, {}));
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(ExportFolder, AFileThatCannotBeOpenedIsReported)
{
    const std::string path = (folder / "missing" / "scale.syx").string();
    EXPECT_FALSE(writeSysexFile(path, dump(10)));
    const std::vector<Alert> alerts = Alerts::getInstance().takeAll();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "Orvix MIDI Client");
    EXPECT_EQ(alerts[0].message, "Couldn't open output file");
}

TEST_F(ExportFolder, AFailedWriteLeavesNoTruncatedFile)
{
    // The file size limit makes the system refuse the write part way.
    const std::string path = (folder / "scale.syx").string();
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit small = previous;
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = writeSysexFile(path, dump(8192));
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(written);
    EXPECT_FALSE(std::filesystem::exists(path));
    const std::vector<Alert> alerts = Alerts::getInstance().takeAll();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, "Error writing file");
}
