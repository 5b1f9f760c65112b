// Export locations added and removed in the preferences.
#include "master/editor/ExportLocations/ExportLocationsArea.h"

#include "Libraries/PlugBase/VaneGlobalPreferences.h"
#include "Platform/os/Alerts.h"
#include "Platform/os/BundleResources.h"
#include "Platform/os/FileDialogs.h"
#include "master/editor/ExportLocations/ExportLocations.h"
#include "master/editor/PlugEd.h"
#include "master/engine/RareriPreferences.h"
#include "tests/master/engine/PlugTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Registers a PrivateHome with gtest during static initialisation; gtest owns it and sets it up
// before any test in this file runs.
const auto* const home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

// "path:format" of each stored location.
std::vector<std::string> locations()
{
    std::vector<std::string> out;
    JsonPtr list = rareriPreferences().findValue("ExportLocations");
    // A missing preference gives {"missing"}, which keeps it apart from an empty array, whose loop
    // gives an empty vector; the emptying check at the end relies on this.
    if (!list) return {"missing"};
    const cJSON* item = nullptr;
    cJSON_ArrayForEach(item, list.get()) out.push_back(
        std::string(cJSON_GetStringValue(cJSON_GetObjectItem(item, "path"))) + ":" +
        std::to_string(int(cJSON_GetNumberValue(cJSON_GetObjectItem(item, "format")))));
    return out;
}

TEST(ExportLocations, AddedTwiceRemovedByRowAndEmptiedToAnArray)
{
    // The bundle folder is set before the plug is made and reset only after the inner braces
    // close, so the plug and the area are destroyed while it still points at the bundle.
    setBundleContentsFolder(std::string(ORVIX_RARERI_BUNDLE) + "/Contents");
    {
        Plug plug(nullptr, &makeMasterEditor);
        ExportLocationsArea area(static_cast<PlugEd&>(*plug.getEditor()));
        const JsonPtr saved = rareriPreferences().findValue("ExportLocations");
        // The stored list is kept in saved and replaced with an empty array, so the rows counted
        // below are only this test's; it is put back at the end only if it existed.
        rareriPreferences().setJSON("ExportLocations", cJSON_CreateArray());
        FakeFileDialogs dialogs;
        setFileDialogs(&dialogs);

        dialogs.answer = {"/music/a"};
        EXPECT_TRUE(area.controlChanged(kAddExportLocation, 1.0f));
        // Adding the same folder twice stores it twice: duplicates are not merged.
        EXPECT_TRUE(area.controlChanged(kAddExportLocation, 1.0f));
        dialogs.answer = {"/music/b"};
        area.controlChanged(kAddExportLocation, 1.0f);
        ASSERT_EQ(dialogs.requests.size(), 3u);
        EXPECT_EQ(dialogs.requests[0].title, "Select folder to add");
        EXPECT_EQ(locations(), (std::vector<std::string>{"/music/a:0", "/music/a:0", "/music/b:0"}));
        // exchange(0) reads the dirty flag and clears it, so the cancelled add below can be shown
        // to leave it at 0.
        EXPECT_EQ(area.exportLocationsDirty.exchange(0), 1);

        dialogs.answer.clear();  // cancelled
        area.controlChanged(kAddExportLocation, 1.0f);
        EXPECT_EQ(locations().size(), 3u);
        EXPECT_EQ(area.exportLocationsDirty.load(), 0);

        EXPECT_TRUE(area.controlChanged(kExportTableFormat + 2, 2.0f));
        area.controlChanged(kExportTableFormat + 3, 1.0f);  // no such row
        area.controlChanged(kExportTableFormat + 0, 7.0f);  // no such format
        // Only row 2 changed, to format 2: the out-of-range row and format leave every entry as it
        // was.
        EXPECT_EQ(locations(), (std::vector<std::string>{"/music/a:0", "/music/a:0", "/music/b:2"}));
        EXPECT_EQ(exportLocationPath(rareriPreferences(), 2), "/music/b");
        EXPECT_EQ(exportLocationPath(rareriPreferences(), 3), std::nullopt);

        // The value sent with the remove tag is the row index, so 1.0 removes the second
        // "/music/a"; 5.0 below is past the end and changes nothing.
        area.controlChanged(kExportTableRemove, 1.0f);
        EXPECT_EQ(locations(), (std::vector<std::string>{"/music/a:0", "/music/b:2"}));
        area.controlChanged(kExportTableRemove, 5.0f);
        EXPECT_EQ(locations().size(), 2u);
        area.controlChanged(kExportTableRemove, 0.0f);
        area.controlChanged(kExportTableRemove, 0.0f);
        EXPECT_TRUE(locations().empty());
        // The fake dialogs are unhooked before they are destroyed at the closing brace, so no
        // stale pointer stays installed.
        setFileDialogs(nullptr);
        if (saved) rareriPreferences().setJSON("ExportLocations", cJSON_Duplicate(saved.get(), true));
    }
    setBundleContentsFolder({});
}

TEST(ExportLocations, AFullListRefusesAnotherWithAnAlert)
{
    setBundleContentsFolder(std::string(ORVIX_RARERI_BUNDLE) + "/Contents");
    {
        Plug plug(nullptr, &makeMasterEditor);
        ExportLocationsArea area(static_cast<PlugEd&>(*plug.getEditor()));
        const JsonPtr saved = rareriPreferences().findValue("ExportLocations");
        rareriPreferences().setJSON("ExportLocations", cJSON_CreateArray());
        // The list is filled straight through addExportLocation, with each call expected to
        // succeed, until it holds the maximum.
        for (int i = 0; i < kMaxExportLocations; ++i)
            ASSERT_TRUE(addExportLocation(rareriPreferences(), "/music/" + std::to_string(i)));
        FakeFileDialogs dialogs;
        setFileDialogs(&dialogs);
        // Earlier alerts are taken and thrown away, so the count below sees only the alert this
        // press raises.
        Alerts::getInstance().takeAll();
        dialogs.answer = {"/music/one-more"};
        area.controlChanged(kAddExportLocation, 1.0f);
        EXPECT_EQ(locations().size(), size_t(kMaxExportLocations));
        const auto alerts = Alerts::getInstance().takeAll();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].message, kExportLocationsFullAlert);
        setFileDialogs(nullptr);
        if (saved) rareriPreferences().setJSON("ExportLocations", cJSON_Duplicate(saved.get(), true));
    }
    setBundleContentsFolder({});
}

}  // namespace
