/*
 * Tests start-up state files kept under the user and local support folders, in a vendor/product
 * subfolder taken from the effect's strings. loadStartupPreset tries the user then the local copy
 * of the first name, then the same two places for the fallback name. It hands the first file's
 * text to setChunk as a non-preset chunk, and it always reports the user's copy of the first name
 * as the default-state path. readSupportFile reports how many bytes it found even when the effect
 * refuses them. writeDefaultStateFile writes only where no file exists yet, while
 * saveDefaultStateFile replaces the file whole. ChunkEffect records what it is given and serves
 * its own state text; the fixture gives every test a fresh temporary home.
 */
#include <cstring>
#include <gtest/gtest.h>
#include <string>

#include "Libraries/PlugBase/PlugBaseChunk.h"
#include "Libraries/PlugBase/SupportFiles.h"
#include "Platform/os/TemporaryHome.h"
#include "Platform/vst2/AudioEffectX.h"

namespace {

// An effect that names itself and keeps the chunks it is given.
class ChunkEffect : public AudioEffectX {
public:
    ChunkEffect() : AudioEffectX(nullptr, 1, 1) {}
    // The vendor and product strings name the subfolder that file() builds below each support
    // folder.
    bool getVendorString(char* text) override
    {
        std::strcpy(text, "KyrrAudio");
        return true;
    }
    bool getProductString(char* text) override
    {
        std::strcpy(text, "Orvix Test");
        return true;
    }
    int32_t setChunk(void* data, int32_t size, bool isPreset) override
    {
        // Keeps a copy of the bytes so tests can compare them with the file text. Returning 0
        // while refuse is set makes the loader treat the state as refused.
        loaded.assign(static_cast<char*>(data), static_cast<size_t>(size));
        loadedAsPreset = isPreset;
        return refuse ? 0 : size;
    }
    int32_t getChunk(void** data, bool) override
    {
        *data = state.data();
        return static_cast<int32_t>(state.size());
    }
    std::string loaded, state = "{\"state\":1}";
    // loadedAsPreset starts true, so a load that passes false is visible.
    bool loadedAsPreset = true, refuse = false;
};

class SupportFilesTest : public ::testing::Test {
protected:
    // Builds the user or local support path of a start-up file for this effect, e.g. user +
    // "/<vendor>/<product>/Default".
    std::string file(bool user, const char* name)
    {
        return (user ? home.userSupport() : home.localSupport()) + "/KyrrAudio/Orvix Test/" + name;
    }
    TemporaryHome home;
    ChunkEffect effect;
};

}  // namespace

TEST_F(SupportFilesTest, SearchOrderUserThenLocalThenFallback)
{
    struct Case {
        bool userDefault, localDefault, userFactory, localFactory;
        const char* expected;
    };
    // Each row drops one more higher-priority file. In the third row no Default exists anywhere,
    // so the user's Factory wins over the local one.
    const Case cases[] = {
        {true, true, true, true, "user Default"},
        {false, true, true, true, "local Default"},
        {false, false, true, true, "user Factory"},
        {false, false, false, true, "local Factory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // Both folders are cleared on every pass so files from an earlier row cannot decide a
        // later one.
        std::filesystem::remove_all(home.userSupport());
        std::filesystem::remove_all(home.localSupport());
        if (c.userDefault) TemporaryHome::writeFile(file(true, "Default"), "user Default");
        if (c.localDefault) TemporaryHome::writeFile(file(false, "Default"), "local Default");
        if (c.userFactory) TemporaryHome::writeFile(file(true, "Factory"), "user Factory");
        if (c.localFactory) TemporaryHome::writeFile(file(false, "Factory"), "local Factory");
        std::string path;
        EXPECT_TRUE(loadStartupPreset("Default", "Factory", &effect, &path));
        EXPECT_EQ(effect.loaded, c.expected);
        EXPECT_FALSE(effect.loadedAsPreset);
        // Whichever file was read, the reported path is the user's Default, so a state saved there
        // wins at the next start.
        EXPECT_EQ(path, file(true, "Default"));  // always the user's Default
    }
}

TEST_F(SupportFilesTest, NothingFoundOrRefusedLoadsNothing)
{
    std::string path;
    effect.loaded = "untouched";
    EXPECT_FALSE(loadStartupPreset("Default", "Factory", &effect, &path));
    EXPECT_EQ(effect.loaded, "untouched");
    EXPECT_EQ(path, file(true, "Default"));
    std::vector<char> buffer;
    // With no file found, readSupportFile returns 0; a null fallback name is allowed.
    EXPECT_EQ(readSupportFile("Default", nullptr, &effect, nullptr, &buffer), 0);

    TemporaryHome::writeFile(file(true, "Factory"), "bad state");
    effect.refuse = true;
    EXPECT_FALSE(loadStartupPreset("Default", "Factory", &effect, &path));
    // After the refusal, readSupportFile still finds the file and returns 9, the byte length of
    // "bad state", with those bytes in the buffer. A null first name goes straight to the
    // fallback.
    EXPECT_EQ(readSupportFile(nullptr, "Factory", &effect, nullptr, &buffer), 9);
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), "bad state");
}

// A folder of a start-up file's name is no file (the next one is read), and
// a file larger than any state is not read at all.
TEST_F(SupportFilesTest, AFolderOrAFileLargerThanAStateIsNotRead)
{
    // A folder named Default is passed over, and the search goes on to the local Factory.
    std::filesystem::create_directories(file(true, "Default"));
    TemporaryHome::writeFile(file(false, "Factory"), "local Factory");
    std::string path;
    EXPECT_TRUE(loadStartupPreset("Default", "Factory", &effect, &path));
    EXPECT_EQ(effect.loaded, "local Factory");

    TemporaryHome::writeFile(file(false, "Default"), "");
    // The local Default becomes one byte over kMaxStateTextBytes. Although the local Factory still
    // exists, the load reports failure and setChunk is never called.
    std::filesystem::resize_file(file(false, "Default"), kMaxStateTextBytes + 1);
    effect.loaded = "untouched";
    EXPECT_FALSE(loadStartupPreset("Default", "Factory", &effect, &path));
    EXPECT_EQ(effect.loaded, "untouched");
}

TEST_F(SupportFilesTest, DefaultStateFileIsWrittenOnceWithItsFolders)
{
    std::string path;
    loadStartupPreset("Default", "Factory", &effect, &path);
    EXPECT_TRUE(writeDefaultStateFile(&effect, path.c_str()));
    EXPECT_EQ(TemporaryHome::readFile(path), "{\"state\":1}");
    effect.state = "{\"state\":2}";
    // A second write finds the file already there and is refused.
    EXPECT_FALSE(writeDefaultStateFile(&effect, path.c_str()));
    EXPECT_EQ(TemporaryHome::readFile(path), "{\"state\":1}");  // never overwritten

    // The user's Default now wins at start-up.
    EXPECT_TRUE(loadStartupPreset("Default", "Factory", &effect, &path));
    EXPECT_EQ(effect.loaded, "{\"state\":1}");
}

TEST_F(SupportFilesTest, DefaultStateFolderAndEmptyState)
{
    // A name without a folder part and a null path both count as success.
    EXPECT_TRUE(createDefaultStateFolder("no-folder"));
    EXPECT_TRUE(createDefaultStateFolder(nullptr));
    std::string blocked = home.path() + "/plain";
    TemporaryHome::writeFile(blocked, "x");
    // Making the folder reports success even below a plain file, yet the write into that path then
    // fails.
    EXPECT_TRUE(createDefaultStateFolder((blocked + "/sub/Default").c_str()));
    EXPECT_FALSE(writeDefaultStateFile(&effect, (blocked + "/sub/Default").c_str()));

    effect.state.clear();  // an effect without state writes no (empty) file
    std::string path = file(true, "Default");
    // An empty state also leaves no file at all.
    EXPECT_FALSE(writeDefaultStateFile(&effect, path.c_str()));
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(SupportFilesTest, SavingTheDefaultStateReplacesTheFileWholeOrKeepsIt)
{
    const std::string path = file(true, "Default");
    struct Case {
        const char* state;
        bool saved;
        const char* after;
    } cases[] = {
        {"{\"state\":2}", true, "{\"state\":2}"},
        // An effect without state keeps the file there was.
        {"", false, "{\"state\":2}"},
        {"{\"state\":3}", true, "{\"state\":3}"},
    };
    // The cases run in order against one file seeded with state 1.
    TemporaryHome::writeFile(path, "{\"state\":1}");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        effect.state = c.state;
        // saveDefaultStateFile returns whether it replaced the file; an empty state returns false.
        EXPECT_EQ(saveDefaultStateFile(&effect, path.c_str()), c.saved);
        EXPECT_EQ(TemporaryHome::readFile(path), c.after);
    }
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()),
                            std::filesystem::directory_iterator()),
              1);
    // A folder that cannot be made writes nothing.
    const std::string blocked = home.path() + "/plain";
    TemporaryHome::writeFile(blocked, "x");
    // When the parent folder cannot be made, the save reports false.
    EXPECT_FALSE(saveDefaultStateFile(&effect, (blocked + "/sub/Default").c_str()));
}
