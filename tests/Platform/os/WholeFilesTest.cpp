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

TEST(WholeFiles, AReplacementKeepsWhatTheUserSetOnTheFile)
{
    TemporaryHome home;
    namespace fs = std::filesystem;
    // Permissions: a file only its owner may read stays so.
    const std::string privateFile = home.home() + "/private.scl";
    TemporaryHome::writeFile(privateFile, "old");
    fs::permissions(privateFile, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(replaceFileWhole(privateFile, "new"));
    EXPECT_EQ(fs::status(privateFile).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    // A link: the file it names gets the bytes, the link stays a link.
    const std::string linked = home.home() + "/kept/scale.scl";
    fs::create_directory(home.home() + "/kept");
    TemporaryHome::writeFile(linked, "old");
    const std::string link = home.home() + "/scale.scl";
    fs::create_symlink(linked, link);
    ASSERT_TRUE(replaceFileWhole(link, "new"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(TemporaryHome::readFile(linked), "new");

    // The longest name the folder takes can be replaced too.
    const std::string longest = home.home() + "/" + std::string(255, 'n');
    TemporaryHome::writeFile(longest, "old");
    EXPECT_TRUE(replaceFileWhole(longest, "new"));
    EXPECT_EQ(TemporaryHome::readFile(longest), "new");
}
