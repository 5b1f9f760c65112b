// Prime-table cell edits and the prime tables' controls on the master
// effect: every edit is a record the engine applies.
#include "master/editor/PrimeTables/PrimeTablesArea.h"

#include "Platform/os/Alerts.h"
#include "Libraries/PlugBase/VaneGlobalPreferences.h"
#include "master/editor/PlugEd.h"
#include "master/engine/RareriPreferences.h"
#include "tests/master/editor/Creators/AreaFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Registered during static initialisation, so gtest sets up the PrivateHome environment before any
// test in this program runs.
const auto* const home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

using Edits = std::vector<std::pair<int, int>>;

TEST(PrimeCellEdits, BoundsStayInOrderAndSelectedRowsMoveTogether)
{
    // Rows hold {minimum, maximum, enabled}, and 0 counts as no bound. Row 1 is {0, 4}, row 2 {-2,
    // 0}, row 3 {1, 3}, row 5 {-3, -2}, and rows 0 and 4 keep their defaults.
    PrimeSettings table(6);
    table[1] = {0, 4, true};
    table[2] = {-2, 0, false};
    table[3] = {1, 3, true};
    table[5] = {-3, -2, true};
    // rows lists {row, starting value} pairs; edits lists the {row, new value} pairs expected.
    const struct {
        const char* name;
        PrimeColumn column;
        int current, value;
        std::vector<PrimeRowStart> rows;
        Edits edits;
    } cases[] = {
        {"minimum above the maximum", PrimeColumn::minExponent, 1, 6, {}, {{1, 4}}},
        {"minimum of 0", PrimeColumn::minExponent, 1, 0, {}, {{1, 0}}},
        {"maximum below the minimum", PrimeColumn::maxExponent, 2, -5, {}, {{2, -2}}},
        {"maximum without a minimum", PrimeColumn::maxExponent, 1, -5, {}, {{1, -5}}},
        {"one selected row", PrimeColumn::minExponent, 0, 2, {{0, 0}}, {{0, 2}}},
        {"rows move by the same step", PrimeColumn::minExponent, 0, 2, {{0, 0}, {2, -2}, {3, 1}, {9, 0}},
         {{0, 2}, {2, 0}, {3, 3}}},
        {"a row moved along to 0 is held to its bound", PrimeColumn::minExponent, 0, 3, {{0, 0}, {5, -3}},
         {{0, 3}, {5, -2}}},
        {"current row not in the set", PrimeColumn::minExponent, 4, 2, {{0, 0}, {2, -2}}, {{4, 2}}},
        {"enable toggles each row", PrimeColumn::enable, 1, 0, {{1, 1}, {2, 0}, {3, 1}}, {{1, 0}, {2, 1}, {3, 0}}},
        {"no current row", PrimeColumn::enable, -1, 0, {}, {}},
        {"row past the table", PrimeColumn::enable, 6, 0, {}, {}},
    };
    // How the cases trace: a minimum of 6 on row 1 is held to its maximum 4, and a maximum of -5
    // on row 2 is held to its minimum -2. Moving row 0 from 0 to 2 is a step of 2, so row 2 goes
    // from -2 to 0 and row 3 from 1 to 3, while row 9 is past the six rows and gives no edit. With
    // a step of 3, row 5 would go from -3 to 0 and is held at its maximum -2. Enable flips each
    // listed row, and a current row of -1 or 6 gives no edits.
    for (const auto& c : cases) EXPECT_EQ(primeCellEdits(table, c.column, c.current, c.value, c.rows), c.edits) << c.name;
}

TEST(PrimeCellEdits, ExponentCellsSpanMinus2048To2048)
{
    // A cell value is (2048 + exponent) / 4096, so -2048 is 0, 0 is 0.5 and 2048 is 1, and each of
    // these converts back exactly.
    EXPECT_FLOAT_EQ(exponentCellValue(0), 0.5f);
    EXPECT_FLOAT_EQ(exponentCellValue(-3), (2048.0f - 3.0f) / 4096.0f);
    for (int e : {-2048, -3, 0, 1, 2048}) EXPECT_EQ(exponentOfCellValue(exponentCellValue(e)), e);
}

// The Setup's snap settings are preferences of the process: a test that
// changes them leaves them as it found them for the tests after it.
struct KeptSnapSetup {
    // Copies of the five preferences are kept as JSON trees; findValue gives an empty pointer for
    // a name that has no value.
    KeptSnapSetup()
    {
        for (const char* name : kNames) kept.emplace_back(rareriPreferences().findValue(name));
    }
    ~KeptSnapSetup()
    {
        // Only the names that had a value are written back, each as a deep duplicate so the
        // preferences own their own tree.
        for (size_t i = 0; i < kept.size(); ++i)
            if (kept[i]) rareriPreferences().setJSON(kNames[i], cJSON_Duplicate(kept[i].get(), true));
    }
    static constexpr const char* kNames[] = {"Snap Prime Limit", "Snap Max Error", "Snap Max Tenney Height",
                                             "Snap Compound Limit", "Primes"};
    std::vector<JsonPtr> kept;
};

struct PrimeTablesFixture : AreaFixture<PrimeTablesArea> {
    // The wait lets the engine's worker apply every posted record before the row is read.
    PrimeSetting setupRow(int r)
    {
        waitForWorker(*plug);
        return plug->primeSettings[size_t(r)];
    }
};

TEST_F(PrimeTablesFixture, SetupCellsAndResetReachTheEngine)
{
    // Rows 1 and 3 both start at 0, so a -3 typed on current row 1 reaches both.
    area->setupTable.currentRow = 1;
    area->setupTable.rows = {{1, 0}, {3, 0}};
    EXPECT_TRUE(area->controlChanged(kSetupPrimeTableMinExp, exponentCellValue(-3)));
    EXPECT_EQ(setupRow(1).minExponent, -3);
    EXPECT_EQ(setupRow(3).minExponent, -3);
    area->setupTable.rows.clear();
    // With the selection empty only row 1 is edited; a maximum of -7 is held to its minimum -3.
    area->controlChanged(kSetupPrimeTableMaxExp, exponentCellValue(-7));
    EXPECT_EQ(setupRow(1).maxExponent, -3);
    area->controlChanged(kSetupPrimeTableEnable, 0.0f);
    EXPECT_FALSE(setupRow(1).enabled);

    // The reset control brings every Setup row back to its default, not only the edited ones.
    area->controlChanged(kResetSetupPrimeTable, 1.0f);
    EXPECT_TRUE(setupRow(1).isDefault());
    EXPECT_TRUE(setupRow(3).isDefault());
}

// A Setup cell is a preference: its edit keeps the step an undo made
// ready for redo.
// A typed exponent that is no finite number is refused with an alert; a number is
// taken, held to -2048..2048.
TEST_F(PrimeTablesFixture, ATypedExponentThatIsNoNumberIsRefusedAloud)
{
    area->setupTable.currentRow = 1;
    Alerts::getInstance().takeAll();
    const PrimeSetting before = setupRow(1);
    // takeTypedText returns true because the text is taken, yet the minimum stays as it was and
    // exactly one alert is raised for each text.
    for (const char* text : {"nan", "inf", "-inf"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(area->takeTypedText(kSetupPrimeTableMinExp, text));
        EXPECT_EQ(setupRow(1).minExponent, before.minExponent);
        EXPECT_EQ(Alerts::getInstance().takeAll().size(), 1u);
    }
    // A finite number outside the range is held to -2048 and raises no alert.
    EXPECT_TRUE(area->takeTypedText(kSetupPrimeTableMinExp, "-5000"));
    EXPECT_EQ(setupRow(1).minExponent, -2048);
    EXPECT_TRUE(Alerts::getInstance().takeAll().empty());
}

TEST_F(PrimeTablesFixture, ASetupCellEditKeepsTheRedoHistory)
{
    waitForWorker(*plug);
    // A reference-frequency edit followed by an undo leaves one redo step, which the Setup cell
    // edit must keep.
    post(*plug, std::make_unique<RefFreqEDLEntry>(0, 300.0, true));
    post(*plug, std::make_unique<EDLEntry>(kEDLUndo, false));
    ASSERT_TRUE(plug->hasRedoStep());
    area->setupTable.currentRow = 1;
    area->controlChanged(kSetupPrimeTableMinExp, exponentCellValue(-2));
    EXPECT_EQ(setupRow(1).minExponent, -2);
    EXPECT_TRUE(plug->hasRedoStep());
}

TEST_F(PrimeTablesFixture, CopyFromSetupGivesTheMacroTheSetupSnapSettingsInOneUndoStep)
{
    auto insert = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, -1, 0);
    insert->type = kMacroTypeSnapToRatio;
    post(*plug, std::move(insert));
    editor().selectedMacro = 0;

    // Equal settings: nothing to post.
    area->setupTable.currentRow = -1;
    // The snap menu's value 1.0 copies the Setup into the macro. With equal settings nothing is
    // posted, and the table read next becomes the baseline for the undo check.
    area->controlChanged(kMacroSnapMenu, 1.0f);
    waitForWorker(*plug);
    const PrimeSettings before = *plug->primeTable(kGUIMacroPrimeTable, 0);

    area->setupTable.currentRow = 2;
    // Setting row 2's maximum to 5 makes the Setup differ from the macro.
    area->controlChanged(kSetupPrimeTableMaxExp, exponentCellValue(5));
    // The copy reads what the engine holds: the cell edit is in first.
    waitForWorker(*plug);
    area->controlChanged(kMacroSnapMenu, 1.0f);
    waitForWorker(*plug);
    EXPECT_EQ((*plug->primeTable(kGUIMacroPrimeTable, 0))[2].maxExponent, 5);

    // One undo brings the whole copy back, so row 2's maximum returns to what it was before.
    post(*plug, std::make_unique<EDLEntry>(kEDLUndo, false));
    EXPECT_EQ((*plug->primeTable(kGUIMacroPrimeTable, 0))[2].maxExponent, before[2].maxExponent);
}

TEST_F(PrimeTablesFixture, CopyToSetupGivesTheSetupTheMacrosPrimesAndKeepsNoUndoStep)
{
    auto insert = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, -1, 0);
    insert->type = kMacroTypeSnapToRatio;
    post(*plug, std::move(insert));
    editor().selectedMacro = 0;
    // The Setup is reset first, so the copied maximum of 4 on row 1 is the only difference from
    // its defaults.
    area->controlChanged(kResetSetupPrimeTable, 1.0f);
    waitForWorker(*plug);
    auto edit = std::make_unique<PrimeTableParamEDLEntry>(kGUIMacroPrimeTable, kMacroSnapPrimeTableMaxExp, -1, 0);
    edit->paramChanges.push_back({1, 4.0});
    post(*plug, std::move(edit));
    const bool undoBefore = plug->canUndo();

    // The menu's value 0.0 copies the macro to the Setup. canUndo staying the same shows that no
    // undo step was added.
    EXPECT_TRUE(area->controlChanged(kMacroSnapMenu, 0.0f));
    waitForWorker(*plug);
    EXPECT_EQ(setupRow(1).maxExponent, 4);
    EXPECT_EQ(plug->canUndo(), undoBefore);
    // The closing reset leaves the Setup at its defaults for later tests.
    area->controlChanged(kResetSetupPrimeTable, 1.0f);
    waitForWorker(*plug);
    EXPECT_TRUE(setupRow(1).isDefault());
}

// Each of the four snap settings reaches the Setup as the macro holds it
// (a Tenney height of 1 or more was read as a fraction of the range).
TEST_F(PrimeTablesFixture, CopyToSetupGivesTheSetupEachSnapSettingOfTheMacro)
{
    // kept writes the snap preferences back when the test ends, whatever the cases below changed.
    const KeptSnapSetup kept;
    auto insert = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, -1, 0);
    insert->type = kMacroTypeSnapToRatio;
    post(*plug, std::move(insert));
    editor().selectedMacro = 0;
    editor().applyPreferences();  // the Setup's tags are looked up
    const struct {
        const char* name;
        int tag;
        double value;
    } cases[] = {
        {"prime limit", kMacroSnapPrimeLimit, 9},
        {"Tenney height", kMacroSnapTenneyHeight, 12.5},
        {"Tenney height below 1", kMacroSnapTenneyHeight, 0.25},
        {"compound limit", kMacroSnapCompoundLimit, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        post(*plug, std::make_unique<MacroParamEDLEntry>(-1, 0, c.tag, c.value));
        EXPECT_TRUE(area->controlChanged(kMacroSnapMenu, 0.0f));
        waitForWorker(*plug);
        // The Setup field is picked by tag: prime limit, compound limit, and otherwise the Tenney
        // height, which covers both Tenney cases, 12.5 and 0.25.
        const double setup = c.tag == kMacroSnapPrimeLimit        ? plug->primeLimit
                             : c.tag == kMacroSnapCompoundLimit ? plug->compoundLimit
                                                                : plug->maxTenneyHeight;
        EXPECT_NEAR(setup, c.value, 1e-4);
    }
    // The error interval 33/32 is about 53.27 cents. Both sides are compared in cents within 0.02,
    // so a small drift in the stored ratio is tolerated.
    post(*plug, std::make_unique<MacroIntervalParamEDLEntry>(-1, 0, kMacroSnapError, 33.0, 32.0));
    EXPECT_TRUE(area->controlChanged(kMacroSnapMenu, 0.0f));
    waitForWorker(*plug);
    EXPECT_NEAR(1200.0 * std::log2(plug->maxError.value()), 1200.0 * std::log2(33.0 / 32.0), 0.02);
}

}  // namespace
