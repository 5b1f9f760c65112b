// The start-up state of a product effect from end to end: the settings page
// writes the default-state file, and the next instance starts from it; a
// shipped factory state that is damaged leaves the defaults in place.

#include <cstring>
#include <gtest/gtest.h>
#include <string>

#include "Libraries/PlugBase/ParameterRegistry.h"
#include "Libraries/PlugBase/PlugBaseJSON.h"
#include "Libraries/PlugBase/SupportFiles.h"
#include "Platform/os/TemporaryHome.h"

namespace {

PlugParameter startupTable[] = {
    {"Level", "", 0, 0, 127, kCurveLinear, 0, 0},
    {"Mode", "", 1, 0, 4, kCurveIntegerSteps, 0, 0},
};

// A product as the products are built: it registers its names and starts
// from "Default", else "Factory".
class StartupEffect : public PlugBaseJSON {
public:
    StartupEffect() : PlugBaseJSON(nullptr, 1, 2, 0x53747570, startupTable, 0)
    {
        registerParameterNames("kStartupLevel=0, kStartupMode, kNumParams, kNumPrograms=1");
        loaded = loadStartupPreset("Default", "Factory", this, &defaultStatePath);
    }
    bool getProductString(char* text) override
    {
        std::strcpy(text, "Startup Test");
        return true;
    }
    const char* getDefaultStatePath() override { return defaultStatePath.c_str(); }
    void processFloat(float**, float**, int32_t, double) override {}
    void processDouble(double**, double**, int32_t, double) override {}

    std::string defaultStatePath;
    bool loaded = false;
};

}  // namespace

TEST(StartupState, TheSavedDefaultStartsTheNextInstance)
{
    TemporaryHome home;
    const std::string expectedPath = home.userSupport() + "/KyrrAudio/Startup Test/Default";
    {
        StartupEffect first;
        EXPECT_FALSE(first.loaded);
        EXPECT_EQ(first.defaultStatePath, expectedPath);
        first.setParameter(0, 0.5f);
        EXPECT_TRUE(writeDefaultStateFile(&first, first.getDefaultStatePath()));
    }
    StartupEffect second;
    EXPECT_TRUE(second.loaded);
    EXPECT_FLOAT_EQ(second.getParameter(0), 0.5f);
    EXPECT_FLOAT_EQ(second.getParameter(1), second.getDefaultNormalised(1));  // untouched default
}

TEST(StartupState, ADamagedFactoryStateLeavesTheDefaults)
{
    TemporaryHome home;
    TemporaryHome::writeFile(home.localSupport() + "/KyrrAudio/Startup Test/Factory", "{\"presets\": [");
    StartupEffect effect;
    EXPECT_GT(readSupportFile("Default", "Factory", &effect, nullptr, nullptr), 0);  // found, but refused
    EXPECT_FALSE(effect.loaded);
    EXPECT_FLOAT_EQ(effect.getParameter(0), 0.0f);
    EXPECT_FLOAT_EQ(effect.getParameter(1), effect.getDefaultNormalised(1));
    // The default-state path is the user's "Default" even so.
    EXPECT_EQ(effect.defaultStatePath, home.userSupport() + "/KyrrAudio/Startup Test/Default");
}
