// The master with the real shared tuning library (ORVIX_LIBRARY is set for
// this test process): the first instance registers, the second does not,
// and the published tuning reaches the library.
#include "tests/master/engine/PlugTestSupport.h"

#include <dlfcn.h>

namespace {

const auto* const home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

template <class Function>
Function libraryFunction(const char* name)
{
    void* library = dlopen(std::getenv("ORVIX_LIBRARY"), RTLD_NOW | RTLD_NOLOAD);
    return library ? reinterpret_cast<Function>(dlsym(library, name)) : nullptr;
}

TEST(PlugLibrary, FirstInstanceIsTheMaster)
{
    ASSERT_NE(orvixFunctions().hasMaster, nullptr) << "ORVIX_LIBRARY did not load";
    ASSERT_FALSE(callHasMaster(nullptr));
    auto first = std::make_unique<Plug>(nullptr);
    EXPECT_TRUE(first->masterRegistered.load());
    EXPECT_TRUE(callHasMaster(nullptr));
    auto second = std::make_unique<Plug>(nullptr);
    EXPECT_FALSE(second->masterRegistered.load());
    second.reset();
    EXPECT_TRUE(callHasMaster(nullptr));  // the second never registered
    first.reset();
    EXPECT_FALSE(callHasMaster(nullptr));
}

TEST(PlugLibrary, MapSizeOf128ArrivesIntact)
{
    auto plug = std::make_unique<Plug>(nullptr);
    ASSERT_TRUE(plug->masterRegistered.load());
    post(*plug, std::make_unique<MapEDLEntry>(0, 128, -1));
    post(*plug, makePlainEntry(kEDLForcedPublishRequest));
    auto getMapSize = libraryFunction<int (*)()>("Orvix_GetMapSize");
    ASSERT_NE(getMapSize, nullptr);
    EXPECT_EQ(getMapSize(), 128);
    auto getTable = libraryFunction<const double* (*)()>("Orvix_GetTuningTable");
    ASSERT_NE(getTable, nullptr);
    EXPECT_NEAR(getTable()[60], publishedTable(*plug)[60], 1e-9);
}

}  // namespace
