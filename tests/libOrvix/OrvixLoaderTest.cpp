/*
 * Checks that openOrvixLibrary loads only the path in ORVIX_LIBRARY: the built library opens,
 * exports Orvix_GetMapSize answering 12 and hides its C++ symbols, while a nonexistent path gives
 * null instead of some other copy.
 */
#include "libOrvix/OrvixLoader.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>

TEST(OrvixLoader, ChosenPathIsTheOnlyOneTried)
{
    ASSERT_EQ(setenv("ORVIX_LIBRARY", ORVIX_LIBRARY_FILE, 1), 0);
    void* handle = openOrvixLibrary();
    ASSERT_NE(handle, nullptr);
    using GetMapSize = int (*)();
    auto getMapSize = reinterpret_cast<GetMapSize>(dlsym(handle, "Orvix_GetMapSize"));
    ASSERT_NE(getMapSize, nullptr);
    EXPECT_EQ(getMapSize(), 12);
    EXPECT_EQ(dlsym(handle, "_ZN12SharedTuning8instanceEv"), nullptr);  // internals stay hidden
    dlclose(handle);

    ASSERT_EQ(setenv("ORVIX_LIBRARY", "/nonexistent/libOrvix.so", 1), 0);
    EXPECT_EQ(openOrvixLibrary(), nullptr);
    unsetenv("ORVIX_LIBRARY");
}
