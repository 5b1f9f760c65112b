// Files written whole: a reader finds the old file or the new one; no bytes,
// or a write that fails, keep the old file and leave nothing beside it.
#include "Platform/os/WholeFiles.h"
#include "Platform/os/TemporaryHome.h"
#include "tests/support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace {

size_t filesIn(const std::string& folder)
{
    return size_t(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()));
}

}  // namespace

TEST(WholeFiles, AReplacementIsWholeOrTheOldFileStays)
{
    TemporaryHome home;
    const std::string path = home.home() + "/settings.json";
    TemporaryHome::writeFile(path, "the old settings");
    struct Case {
        const char* bytes;
        std::optional<rlim_t> sizeLimit;
        bool replaced;
        const char* after;
    } cases[] = {
        {"", std::nullopt, false, "the old settings"},
        {"new settings that cannot be written", 8, false, "the old settings"},
        {"the new settings", std::nullopt, true, "the new settings"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        std::optional<FileSizeLimit> limit;
        if (c.sizeLimit) limit.emplace(*c.sizeLimit);
        const bool replaced = replaceFileWhole(path, c.bytes);
        limit.reset();
        EXPECT_EQ(replaced, c.replaced);
        EXPECT_EQ(TemporaryHome::readFile(path), c.after);
        EXPECT_EQ(filesIn(home.home()), 1u) << "no temporary file is left";
    }
    EXPECT_FALSE(replaceFileWhole(home.home() + "/no folder/settings.json", "x"));
}

TEST(WholeFiles, ACreationNeverReplacesAFile)
{
    TemporaryHome home;
    const std::string path = home.home() + "/Default";
    EXPECT_FALSE(createFileWhole(path, ""));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(createFileWhole(path, "first"));
    EXPECT_FALSE(createFileWhole(path, "second"));
    EXPECT_EQ(TemporaryHome::readFile(path), "first");
    EXPECT_EQ(filesIn(home.home()), 1u);
}
