/*
 * Checks the extension helpers against a table: case is ignored, only the last dot counts, a dot
 * in a folder name is no extension, and a null path or extension never matches.
 */
#include "Platform/os/FileNames.h"

#include <gtest/gtest.h>

TEST(FileNames, ExtensionTestTable)
{
    struct Case {
        const char* path;
        const char* extension;
        bool result;
    };
    for (const Case& c : {Case{"x/Song.MID", "mid", true}, Case{"a.tar.gz", "tar", false}, Case{"a.tar.gz", "gz", true},
                          Case{"noext", "mid", false}, Case{"x.mid/noext", "mid", false},
                          Case{nullptr, "mid", false}, Case{"a.mid", nullptr, false}})
        EXPECT_EQ(hasFileExtension(c.path, c.extension), c.result) << (c.path ? c.path : "null");
    EXPECT_TRUE(hasAnyFileExtension("scale.SCL", {"tun", "scl"}));
    EXPECT_FALSE(hasAnyFileExtension("scale.kbm", {"tun", "scl"}));
    for (const char* path : {"a.b/x", "noext", "/dir.d/"}) EXPECT_EQ(fileExtensionDot(path), std::string::npos) << path;
    // In "a.b/x.scl" the dot at index 1 lies before the slash at 3, so the answer is the dot at 5.
    EXPECT_EQ(fileExtensionDot("a.b/x.scl"), 5u);
}
