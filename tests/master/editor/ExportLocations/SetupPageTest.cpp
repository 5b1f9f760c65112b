// The setup page of the opened master editor: the export-location table
// with its add, format and remove controls, and the preference reactions
// reached through the editor's preference path.
#include "Libraries/PlugBase/VaneGlobalPreferences.h"
#include "Libraries/UI/Widgets/Base/TextLabelSlot.h"
#include "Libraries/UI/Widgets/Buttons/KickButtons.h"
#include "Libraries/UI/Widgets/Pages/LayoutControls.h"
#include "Libraries/UI/Widgets/Tables/TableCells.h"
#include "Libraries/UI/Widgets/Tables/nTableContainer.h"
#include "Libraries/UI/Widgets/Tables/nTableRow.h"
#include "Libraries/UI/Widgets/Text/TextFieldVariants.h"
#include "Platform/kit/CFrame.h"
#include "Platform/kit/COptionMenu.h"
#include "Platform/kit/CRecordingContext.h"
#include "Platform/os/FileDialogs.h"
#include "master/editor/ExportLocations/ExportLocationTable.h"
#include "master/editor/ExportLocations/ExportLocationsArea.h"
#include "master/editor/PlugEd.h"
#include "master/engine/MasterEDLEntries.h"
#include "master/engine/RareriEditorTags.h"
#include "master/engine/RareriPreferences.h"
#include "tests/master/editor/RareriBundleResources.h"
#include "tests/master/engine/PlugTestSupport.h"
#include "tests/support/ManualIdleTimer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <strings.h>

namespace {

const auto* const home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

cJSON* locationList(std::initializer_list<std::pair<const char*, int>> entries)
{
    cJSON* list = cJSON_CreateArray();
    for (const auto& [path, format] : entries) {
        cJSON* item = cJSON_CreateObject();
        cJSON_AddStringToObject(item, "path", path);
        cJSON_AddNumberToObject(item, "format", format);
        cJSON_AddItemToArray(list, item);
    }
    return list;
}

// The first view of a type with the tag below view, depth first.
template <typename View>
View* findTagged(CView* view, int tag)
{
    if (auto* found = dynamic_cast<View*>(view); found && found->getTag() == tag) return found;
    if (auto* container = dynamic_cast<CViewContainer*>(view))
        for (CView* child : container->getChildren())
            if (View* found = findTagged<View>(child, tag)) return found;
    return nullptr;
}

int preferenceTag(const char* name)
{
    for (int i = 0; i < rareriPreferences().getNumItems(); ++i)
        if (auto item = rareriPreferences().getItemName(i); item && strcasecmp(item->c_str(), name) == 0)
            return VaneEd::kFirstPreferenceTag + i;
    return -1;
}

struct SetupPage : ::testing::Test {
    SetupPage()
    {
        saved = rareriPreferences().findValue("ExportLocations");
        savedLimit = rareriPreferences().findValue("Snap Prime Limit");
        savedError = rareriPreferences().findValue("Snap Max Error");
        setFileDialogs(&dialogs);
        EXPECT_TRUE(editor().open(&window));
    }
    ~SetupPage() override
    {
        editor().close();
        setFileDialogs(nullptr);
        if (saved) rareriPreferences().setJSON("ExportLocations", cJSON_Duplicate(saved.get(), true));
        if (savedLimit) rareriPreferences().setJSON("Snap Prime Limit", cJSON_Duplicate(savedLimit.get(), true));
        if (savedError) rareriPreferences().setJSON("Snap Max Error", cJSON_Duplicate(savedError.get(), true));
    }
    PlugEd& editor() { return *static_cast<PlugEd*>(plug->getEditor()); }
    ExportLocationTable* table()
    {
        return dynamic_cast<ExportLocationTable*>(editor().views.table(TableBox::exportLocations));
    }
    // Brings the table up to date as the next drawing pass would.
    void refresh()
    {
        editor().idle();
        table()->rebuild(true, true);
    }
    // A press in column x (row coordinates) of row r.
    void press(int r, CCoord x)
    {
        nTableRow* row = table()->getRowViews().at(size_t(r));
        CPoint where(table()->getViewSize().left + row->getViewSize().left + x,
                     table()->getViewSize().top + row->getViewSize().top + 5);
        table()->onMouseDown(where, kLButton);
    }
    std::vector<std::string> paths()
    {
        std::vector<std::string> out;
        JsonPtr list = rareriPreferences().findValue("ExportLocations");
        const cJSON* item = nullptr;
        cJSON_ArrayForEach(item, list.get()) out.push_back(cJSON_GetStringValue(cJSON_GetObjectItem(item, "path")));
        return out;
    }
    float formatShown(int r)
    {
        nTableRow* row = table()->getRowViews().at(size_t(r));
        return static_cast<CControl*>(row->getCell(1))->getValue();
    }

    RareriBundleResources bundle;
    ManualIdleTimer idleTimer;
    FakeFileDialogs dialogs;
    JsonPtr saved, savedLimit, savedError;
    std::unique_ptr<Plug> plug = std::make_unique<Plug>(nullptr, &makeMasterEditor);
    int window = 0;
};

TEST_F(SetupPage, TheTableShowsTheStoredLocationsAndTheirFormats)
{
    ASSERT_NE(table(), nullptr);
    rareriPreferences().setJSON("ExportLocations", locationList({{"/music/a", 2}, {"/music/b", 1}}));
    editor().applyPreferences();
    refresh();
    ASSERT_EQ(table()->getRowCount(), 2);
    EXPECT_EQ(formatShown(0), 2.0f);
    EXPECT_EQ(formatShown(1), 1.0f);
    auto* menu = dynamic_cast<COptionMenu*>(table()->getRowViews().at(0)->getCell(1));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getNbEntries(), 3);
    EXPECT_STREQ(menu->getCurrentText(), "SCL+KBM");
    // A row count below the stored entries sets only the rows it has.
    table()->setRowCount(1);
    table()->rebuild(false, true);
    EXPECT_EQ(formatShown(0), 2.0f);
}

// "LOCATION" and the rows stand 16 pixels in from the box's border, and the
// "X" of a row still removes it.
TEST_F(SetupPage, TheHeadingsAndRowsStandClearOfTheBoxBorder)
{
    ASSERT_NE(table(), nullptr);
    rareriPreferences().setJSON("ExportLocations", locationList({{"/music/a", 0}, {"/music/b", 1}}));
    editor().applyPreferences();
    refresh();
    auto* box = dynamic_cast<nTableContainer*>(table()->getParentView());
    ASSERT_NE(box, nullptr);
    ASSERT_GE(box->getHeadings().size(), 3u);
    EXPECT_EQ(box->getHeadings()[0]->getText(), "LOCATION");
    EXPECT_EQ(box->getHeadings()[0]->getViewSize().left, 16);
    EXPECT_EQ(box->getHeadings()[2]->getViewSize().left, 16 + 296);
    ASSERT_EQ(table()->getRowViews().size(), 2u);
    EXPECT_EQ(table()->getRowViews()[0]->getViewSize().left, 16);
    EXPECT_EQ(table()->getRowViews()[0]->getViewSize().top, 2);
    press(1, 296 + 10);
    EXPECT_EQ(paths(), std::vector<std::string>{"/music/a"});
}

TEST_F(SetupPage, LocationsAreAddedRemovedAndReformattedFromTheTable)
{
    rareriPreferences().setJSON("ExportLocations", locationList({{"/music/a", 0}, {"/music/b", 1}, {"/music/c", 0}}));
    editor().applyPreferences();
    refresh();
    ASSERT_EQ(table()->getRowCount(), 3);

    press(1, 296 + 20);  // the "X" of row 1
    refresh();
    EXPECT_EQ(paths(), (std::vector<std::string>{"/music/a", "/music/c"}));
    EXPECT_EQ(table()->getRowCount(), 2);

    press(0, 100);  // the location text removes nothing
    EXPECT_EQ(paths().size(), 2u);

    dialogs.answer = {"/music/d"};
    table()->onInsertMarkerClicked(CPoint());
    refresh();
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].title, "Select folder to add");
    EXPECT_EQ(paths(), (std::vector<std::string>{"/music/a", "/music/c", "/music/d"}));
    EXPECT_EQ(table()->getRowCount(), 3);
    EXPECT_EQ(formatShown(2), 0.0f);  // a new location starts as TUN

    CTagUpdate format(CRect(), &editor(), kExportTableFormat + 2);
    format.setValue(2);
    editor().valueChanged(&format);
    refresh();
    EXPECT_EQ(formatShown(2), 2.0f);
}

// The chosen comma reads without a split unit; the SNAP PRIMES reset is
// dark while off.
TEST_F(SetupPage, TheCommaMenuAndTheSnapPrimesResetHaveTheirLooks)
{
    const int commaTag = preferenceTag("Comma Ratio");
    ASSERT_GE(commaTag, 0);
    auto* comma = findTagged<DynamicMenu>(editor().getFrame(), commaTag);
    ASSERT_NE(comma, nullptr);
    EXPECT_FALSE(comma->getSplitUnit());
    auto* reset = findTagged<nTTKickButton>(editor().getFrame(), kResetSetupPrimeTable);
    ASSERT_NE(reset, nullptr);
    EXPECT_EQ(reset->getOffColour(), textColour(38, 40, 43));
}

TEST_F(SetupPage, PreferenceReactionsRunThroughTheEditor)
{
    const int limitTag = preferenceTag("Snap Prime Limit");
    ASSERT_GE(limitTag, 0);
    nTable* primes = editor().views.table(TableBox::setupPrimeTable);
    ASSERT_NE(primes, nullptr);
    CTagUpdate limit(CRect(), &editor(), limitTag);
    CRecordingContext context;
    limit.setValue(9);
    editor().preferenceControlChanged(&limit);
    primes->drawRect(&context, primes->getViewSize());
    ASSERT_EQ(primes->getRowCount(), 8);
    primes->selectOnly(1);
    limit.setValue(8);
    editor().preferenceControlChanged(&limit);
    int32_t stored = 0;
    EXPECT_TRUE(rareriPreferences().getInt("Snap Prime Limit", stored));
    EXPECT_EQ(stored, 8);
    EXPECT_EQ(primes->getRowCount(), 7);
    // The new limit's table is laid out afresh at its next drawing: no row
    // stays selected.
    primes->drawRect(&context, primes->getViewSize());
    EXPECT_FALSE(primes->isRowSelected(1));
}

// A preference chosen on the open setup page takes effect at once: the
// published frequency limit follows the menu's choice before the page
// closes.
TEST_F(SetupPage, AChosenPreferenceTakesEffectWhileThePageShows)
{
    const JsonPtr savedChoice = rareriPreferences().findValue("Frequency Upper Limit");
    editor().setParameter(kGUISetup, 1.0f);
    editor().idle();
    const int limitTag = preferenceTag("Frequency Upper Limit");
    ASSERT_GE(limitTag, 0);
    CControl* row = findTagged<CControl>(editor().getFrame(), limitTag);
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->getListener(), nullptr);
    // The menu's items: "Off", "Host Nyquist", "10", ...
    const std::pair<float, double> choices[] = {{2.0f, 10000.0}, {0.0f, 0.0}};
    for (const auto& [item, limit] : choices) {
        row->setValue(item);
        row->getListener()->valueChanged(row);
        EXPECT_EQ(plug->frequencyUpperLimit.load(), limit) << "item " << item;
    }
    if (savedChoice) rareriPreferences().setJSON("Frequency Upper Limit", cJSON_Duplicate(savedChoice.get(), true));
}

// A typed limit and error reach the engine at once, while the page is open,
// and the SNAP PRIMES table's next refresh (after a cell's edit) keeps the
// new limit's rows.
TEST_F(SetupPage, TypedSnapSettingsReachTheEngineAtOnce)
{
    const int limitTag = preferenceTag("Snap Prime Limit"), errorTag = preferenceTag("Snap Max Error");
    ASSERT_GE(limitTag, 0);
    ASSERT_GE(errorTag, 0);
    nTable* primes = editor().views.table(TableBox::setupPrimeTable);
    ASSERT_NE(primes, nullptr);
    const int before = plug->primeLimit;
    editor().setParameterFromText(limitTag, "20", false);
    editor().setParameterFromText(errorTag, "50", false);
    int32_t stored = 0;
    ASSERT_TRUE(rareriPreferences().getInt("Snap Prime Limit", stored));
    ASSERT_NE(stored, before);
    {
        std::lock_guard<std::recursive_mutex> lock(plug->setupSnapMutex);
        EXPECT_EQ(plug->primeLimit, stored);
        EXPECT_NEAR(plug->maxError.value(), std::exp2(50.0 / 1200.0), 1e-12);
    }
    auto edit = std::make_unique<PrimeTableParamEDLEntry>(kGUISetupPrimeTable, kSetupPrimeTableMinExp, -1, -1);
    edit->paramChanges = {{1, -2.0}};
    post(*plug, std::move(edit));
    editor().idle();
    EXPECT_EQ(primes->getRowCount(), stored - 1);
}

}  // namespace
