// The scale-list commands on a headless engine: the records they post, what
// the engine makes of them, and the files they write in a temporary folder.
#include "master/editor/ScaleList/ScaleExport.h"
#include "master/editor/ScaleList/ScaleListRecords.h"
#include "Platform/os/Alerts.h"
#include "tests/master/engine/PlugTestSupport.h"
#include "tests/support/CommaLocale.h"
#include "tests/support/FileSizeLimit.h"

#include "master/editor/ExportLocations/ExportLocations.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <utility>

namespace fs = std::filesystem;

namespace {

struct TempFolder {
    TempFolder() : path(fs::temp_directory_path() / ("orvix-scalelist-" + std::to_string(::getpid()) + "-" + std::to_string(counter++)))
    {
        fs::create_directories(path);
    }
    ~TempFolder() { fs::remove_all(path); }
    std::string operator/(const std::string& name) const { return (path / name).string(); }
    std::set<std::string> names() const
    {
        std::set<std::string> found;
        for (const auto& e : fs::directory_iterator(path)) found.insert(e.path().filename().string());
        return found;
    }
    fs::path path;
    static inline int counter = 0;
};

void writeText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

std::string scl(const std::string& name, int steps)
{
    std::string text = "! " + name + ".scl\n" + name + "\n" + std::to_string(steps) + "\n!\n";
    for (int i = 1; i < steps; ++i) text += std::to_string(1200.0 * i / steps) + "\n";
    return text + "2/1\n";
}

struct ScaleListCommands : ::testing::Test {
    ScaleListCommands() { Alerts::getInstance().takeAll(); }
    ~ScaleListCommands() override { Alerts::getInstance().takeAll(); }

    // Scales 1 and 2 exported in every format load back with the same steps.
    void expectExportsLoadBackIdentical()
    {
        for (ExportFormat format : {ExportFormat::tun, ExportFormat::scl, ExportFormat::scale}) {
            TempFolder folder;
            ASSERT_TRUE(writeExport(planExport(folder.path.string(), {plug->scaleAt(1).get(), plug->scaleAt(2).get()}, format)));
            std::vector<std::string> files;
            for (const auto& e : fs::directory_iterator(folder.path)) files.push_back(e.path().string());
            std::sort(files.begin(), files.end());
            auto again = std::make_unique<Plug>(nullptr);
            post(*again, makeLoadFolderRecord(*again, files));
            ASSERT_EQ(again->scaleCount(), 2);
            for (int i = 0; i < 2; ++i) {
                // Imported tuning files take their file's name: match by size.
                const int original = stepCount(*again, i) == stepCount(*plug, 1) ? 1 : 2;
                EXPECT_EQ(stepCount(*again, i), stepCount(*plug, original));
                ScaleHandle& a = plug->scaleAt(original);
                ScaleHandle& b = again->scaleAt(i);
                for (int s = 0; s < stepCount(*plug, original); ++s)
                    // The files keep cents to a few millionths.
                    EXPECT_NEAR(a->definition.stepValue(s), b->definition.stepValue(s), 1e-7) << "step " << s;
            }
        }
    }

    // Appends scales of those names and step counts (imported from .scl files).
    void addScales(const std::vector<std::pair<std::string, int>>& scales)
    {
        std::vector<std::string> files;
        for (size_t i = 0; i < scales.size(); ++i) {
            files.push_back(sources / ("file" + std::to_string(i) + ".scl"));
            writeText(files.back(), scl("x", scales[i].second));
        }
        const int first = plug->scaleCount();
        auto insert = makeInsertFilesRecord(*plug, files, first);
        ASSERT_TRUE(insert);
        post(*plug, std::move(insert));
        ASSERT_EQ(plug->scaleCount(), first + int(scales.size()));
        for (size_t i = 0; i < scales.size(); ++i) rename(first + int(i), scales[i].first);
    }
    void rename(int scale, const std::string& name)
    {
        ScaleHandle& handle = plug->scaleAt(scale);
        std::lock_guard<Scale> lock(*handle);
        handle->definition.name = name;
    }
    std::vector<Scale*> scales()
    {
        std::vector<Scale*> all;
        for (int i = 0; i < plug->scaleCount(); ++i) all.push_back(plug->scaleAt(i).get());
        return all;
    }
    std::vector<std::string> names()
    {
        std::vector<std::string> all;
        for (int i = 0; i < plug->scaleCount(); ++i) all.push_back(scaleName(*plug, i));
        return all;
    }
    void undo() { post(*plug, makePlainEntry(kEDLUndo)); }

    TempFolder sources, out;
    std::unique_ptr<Plug> plug = std::make_unique<Plug>(nullptr);
};

TEST_F(ScaleListCommands, ExportsWriteEveryFormatUnderUniqueFileSafeNames)
{
    addScales({{"Just", 7}, {"Just", 5}, {"A/B", 12}});
    struct Case {
        ExportFormat format;
        std::set<std::string> files;
    };
    const std::string first = scaleName(*plug, 0);
    const Case cases[] = {
        {ExportFormat::tun, {first + ".tun", "Just.tun", "Just (2).tun", "A_B.tun"}},
        {ExportFormat::scl, {first + ".scl", "Just.scl", "Just (2).scl", "A_B.scl"}},
        {ExportFormat::sclKbm,
         {first + ".scl", first + ".kbm", "Just.scl", "Just.kbm", "Just (2).scl", "Just (2).kbm", "A_B.scl", "A_B.kbm"}},
        {ExportFormat::scale, {first + ".VaveviDudir", "Just.VaveviDudir", "Just (2).VaveviDudir", "A_B.VaveviDudir"}},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        EXPECT_TRUE(writeExport(planExport(folder.path.string(), scales(), c.format)));
        EXPECT_EQ(folder.names(), c.files);
        EXPECT_TRUE(Alerts::getInstance().takeAll().empty());
    }
}

TEST_F(ScaleListCommands, ExportedFilesLoadBackIdentical)
{
    addScales({{"Seven", 7}, {"Nineteen", 19}});
    expectExportsLoadBackIdentical();
}

// The same under a host's decimal-comma locale.
TEST_F(ScaleListCommands, ExportedFilesLoadBackIdenticalUnderACommaLocale)
{
    addScales({{"Seven", 7}, {"Nineteen", 19}});
    CommaDecimalLocale locale;
    REQUIRE_COMMA_LOCALE(locale);
    expectExportsLoadBackIdentical();
}

// A scale file prints its numbers as every stored file does (integral ones
// as integers, others with ten decimals) and ends with one zero byte.
TEST_F(ScaleListCommands, ScaleFileIsStoredJsonTextEndedByOneZeroByte)
{
    TempFolder folder;
    ASSERT_TRUE(writeExport(planExport(folder.path.string(), {plug->scaleAt(0).get()}, ExportFormat::scale)));
    std::ifstream in(folder / (scaleName(*plug, 0) + ".VaveviDudir"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.back(), '\0');
    EXPECT_EQ(bytes.find('\0'), bytes.size() - 1);
    EXPECT_EQ(bytes.front(), '{');
    EXPECT_NE(bytes.find("\"reffreq\":\t261.6255653006,"), std::string::npos) << bytes.substr(0, 400);
    EXPECT_NE(bytes.find("\"octsize\":\t12,"), std::string::npos);
    // No number carries more than ten decimals.
    EXPECT_FALSE(std::regex_search(bytes, std::regex(R"(\.[0-9]{11})")));
}

// A write that fails part-way (a full disk) keeps the file there was and
// says so, in every format.
TEST_F(ScaleListCommands, AFailedWriteKeepsTheEarlierFileAndAlerts)
{
    addScales({{"Wide", 200}});
    const struct {
        ExportFormat format;
        const char* file;
    } cases[] = {
        {ExportFormat::scale, "Wide.VaveviDudir"},
        {ExportFormat::tun, "Wide.tun"},
        {ExportFormat::scl, "Wide.scl"},
        {ExportFormat::sclKbm, "Wide.kbm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TempFolder folder;
        writeText(folder / c.file, "the earlier file");
        bool written = true;
        {
            FileSizeLimit full(512);
            written = writeExport(planExport(folder.path.string(), {plug->scaleAt(1).get()}, c.format));
        }
        EXPECT_FALSE(written);
        std::ifstream in(folder / c.file, std::ios::binary);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "the earlier file");
        const auto alerts = Alerts::getInstance().takeAll();
        ASSERT_FALSE(alerts.empty());
        for (const std::string& named : {std::string(c.file), folder.path.string()})
            EXPECT_NE(alerts[0].message.find(named), std::string::npos) << alerts[0].message;
        // No part of the new file is left beside it.
        for (const std::string& name : folder.names()) EXPECT_NE(name.rfind(".orvix-", 0), 0u) << name;
    }
}

TEST_F(ScaleListCommands, OverlongNamesWriteNothingAndAlertOnce)
{
    addScales({{"Short", 5}});
    rename(0, std::string(300, 'x'));
    TempFolder folder;
    EXPECT_FALSE(writeExport(planExport(folder.path.string(), scales(), ExportFormat::sclKbm)));
    EXPECT_TRUE(folder.names().empty());
    EXPECT_EQ(Alerts::getInstance().takeAll().size(), 1u);
}

TEST_F(ScaleListCommands, EachFailingFileOrLocationAlertsOnce)
{
    addScales({{"Good", 5}, {"Blocked", 7}});
    TempFolder folder;
    // A folder where one file should go: that file fails, the others are written.
    fs::create_directories(folder.path / "Blocked.tun");
    cJSON* locations = cJSON_Parse(("[{\"path\":\"" + folder.path.string() +
                                    "\",\"format\":0},{\"path\":\"/nonexistent/orvix\",\"format\":1},"
                                    "{\"path\":\"" + folder.path.string() + "\"},{\"path\":7,\"format\":0}]")
                                       .c_str());
    EXPECT_FALSE(bulkExport(locations, scales()));
    cJSON_Delete(locations);
    const auto alerts = Alerts::getInstance().takeAll();
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_NE(alerts[0].message.find("Blocked.tun"), std::string::npos);
    EXPECT_NE(alerts[1].message.find("/nonexistent/orvix"), std::string::npos);
    EXPECT_TRUE(folder.names().count("Good.tun"));
}

// Saving the list where its files cannot go (a read-only folder, here
// folders in the files' places) raises one alert that names the files, the
// first few of many and how many more, one name a line, and their folder.
TEST_F(ScaleListCommands, ASaveOfTheListThatFailsAlertsOnceNamingTheFiles)
{
    const struct {
        int blocked;
        int named;  // the first `named` blocked files are named, the rest counted
        std::string more;
    } cases[] = {{2, 2, ""}, {9, 9, ""}, {12, 8, "\n... and 4 more\n"}};
    for (const auto& c : cases) {
        plug = std::make_unique<Plug>(nullptr);
        std::vector<std::pair<std::string, int>> list{{"Good", 5}};
        for (int i = 1; i <= c.blocked; ++i) list.push_back({"Blocked" + std::to_string(i), 7});
        addScales(list);
        TempFolder folder;
        for (int i = 1; i <= c.blocked; ++i)
            fs::create_directories(folder.path / ("Blocked" + std::to_string(i) + ".VaveviDudir"));
        EXPECT_FALSE(writeExport(planExport(folder.path.string(), scales(), ExportFormat::scale)));
        const auto alerts = Alerts::getInstance().takeAll();
        ASSERT_EQ(alerts.size(), 1u) << c.blocked;
        const std::string& message = alerts[0].message;
        EXPECT_EQ(message.rfind("Failed to write to " + std::to_string(c.blocked) + " files:\n", 0), 0u) << message;
        for (int i = 1; i <= c.blocked; ++i) {
            const std::string line = "\nBlocked" + std::to_string(i) + ".VaveviDudir\n";
            EXPECT_EQ(message.find(line) != std::string::npos, i <= c.named) << line << message;
        }
        EXPECT_EQ(message.find(c.more.empty() ? "\n... and " : c.more) != std::string::npos, !c.more.empty())
            << message;
        EXPECT_NE(message.find("\nin " + folder.path.string() + "\n"), std::string::npos) << message;
        EXPECT_EQ(message.find("Good"), std::string::npos) << message;
        EXPECT_TRUE(folder.names().count("Good.VaveviDudir"));
    }
}

TEST_F(ScaleListCommands, BulkExportWithoutLocationsWritesNothing)
{
    cJSON* none = cJSON_CreateArray();
    EXPECT_TRUE(bulkExport(none, scales()));
    cJSON_Delete(none);
    EXPECT_TRUE(Alerts::getInstance().takeAll().empty());
}

TEST_F(ScaleListCommands, BulkExportUsesOnlyTheLocationsTheTableShows)
{
    addScales({{"Good", 5}});
    TempFolder shown, beyond;
    cJSON* locations = cJSON_CreateArray();
    for (int i = 0; i <= kMaxExportLocations; ++i) {
        cJSON* location = cJSON_CreateObject();
        cJSON_AddStringToObject(location, "path", (i < kMaxExportLocations ? shown : beyond).path.c_str());
        cJSON_AddNumberToObject(location, "format", 0);
        cJSON_AddItemToArray(locations, location);
    }
    EXPECT_TRUE(bulkExport(locations, scales()));
    cJSON_Delete(locations);
    EXPECT_TRUE(shown.names().count("Good.tun"));
    EXPECT_TRUE(beyond.names().empty());
}

// A folder of more files than the list holds loads the first 128 in byte
// order, and one alert says how many were left out and names the first.
TEST_F(ScaleListCommands, LoadFolderReplacesTheWholeListInOneUndoStep)
{
    addScales({{"Old", 5}});
    const std::vector<std::string> before = names();
    TempFolder folder;
    for (int i = 0; i < 130; ++i) writeText(folder / ("s" + std::to_string(1000 + i) + ".scl"), scl("S" + std::to_string(i), 5));
    writeText(folder / ".hidden.scl", scl("Hidden", 5));
    writeText(folder / "notes.txt", "no scale");
    fs::create_directories(folder.path / "sub.scl");
    const std::vector<std::string> files = scaleFilesOfFolder(folder.path.string());
    ASSERT_EQ(files.size(), 130u);
    EXPECT_EQ(files.front(), folder / "s1000.scl");
    EXPECT_EQ(files.back(), folder / "s1129.scl");

    post(*plug, makeLoadFolderRecord(*plug, files));
    ASSERT_EQ(plug->scaleCount(), 128);
    EXPECT_EQ(scaleName(*plug, 0), "s1000");
    EXPECT_EQ(scaleName(*plug, 127), "s1127");
    const auto alerts = Alerts::getInstance().takeAll();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message,
              "The list holds at most 128 scales: 2 files were left out, the first of them " + (folder / "s1128.scl") + ".");
    undo();
    EXPECT_EQ(names(), before);
    EXPECT_TRUE(Alerts::getInstance().takeAll().empty());
}

// Folders of good and damaged files (b: a ratio of 0 on line 7, after a
// valid "100.0" on line 6; d: a count of 0 on line 4). The good files load
// in order and one undo brings the old list back; one alert names the bad
// files and their lines; a folder without one good file changes nothing,
// not even the macros' scale targets, and leaves no undo step.
TEST_F(ScaleListCommands, LoadFolderLoadsTheGoodFilesNamesTheBadOnesAndKeepsTheListWhenNoneLoads)
{
    const std::map<std::string, std::string> texts = {
        {"a.scl", scl("A", 5)},
        {"b.scl", "! b.scl\n!\nBroken ratio\n 3\n!\n100.0\n0/1\n2/1\n"},
        {"c.scl", scl("C", 7)},
        {"d.scl", "! d.scl\n!\nNo steps\n0\n"},
    };
    const std::string bLine = "), Line 7: Value out of range.\n";
    const std::string dLine = "), Line 4: Scale size not allowed. Must be within [1;2047].\n";
    struct Case {
        std::vector<std::string> files;
        std::vector<std::string> loaded;  // empty: the old list stays
        std::vector<std::pair<std::string, std::string>> alerted;  // file and its line
    };
    const Case cases[] = {
        {{"b.scl", "d.scl"}, {}, {{"b.scl", bLine}, {"d.scl", dLine}}},
        {{"a.scl", "b.scl", "c.scl", "d.scl"}, {"a", "c"}, {{"b.scl", bLine}, {"d.scl", dLine}}},
        {{"a.scl", "c.scl"}, {"a", "c"}, {}},
        {{"d.scl"}, {}, {{"d.scl", dLine}}},
    };
    addScales({{"Old", 5}, {"Older", 6}});
    Macro& macro = *plug->macros.macros.emplace_back(std::make_unique<Macro>(*plug->macros.macroAt(0)));
    macro.scaleIndex = 2;
    const std::vector<std::string> before = names();
    post(*plug, std::make_unique<ScaleEDLEntry>(1, 0));
    ASSERT_EQ(plug->activeIndex.load(), 1);
    for (const Case& c : cases) {
        TempFolder folder;
        for (const std::string& file : c.files) writeText(folder / file, texts.at(file));
        const size_t undoSteps = plug->undoHistory.size();
        post(*plug, makeLoadFolderRecord(*plug, scaleFilesOfFolder(folder.path.string())));
        std::string alert;
        for (const auto& [file, line] : c.alerted) alert += "In file (" + (folder / file) + line;
        const auto alerts = Alerts::getInstance().takeAll();
        ASSERT_EQ(alerts.size(), alert.empty() ? 0u : 1u) << c.files.size();
        if (!alert.empty()) {
            EXPECT_EQ(alerts[0].message, alert);
        }
        if (c.loaded.empty()) {
            EXPECT_EQ(names(), before);
            EXPECT_EQ(plug->undoHistory.size(), undoSteps);
            EXPECT_EQ(plug->activeIndex.load(), 1);
            EXPECT_EQ(plug->macros.macros.back()->scaleIndex, 2);
            continue;
        }
        EXPECT_EQ(names(), c.loaded);
        undo();
        EXPECT_EQ(names(), before);
        EXPECT_EQ(plug->undoHistory.size(), undoSteps);
    }
}

// With the graphs' reference on the only scale, a folder of unreadable files
// changes nothing: the reference stays on its scale.
TEST_F(ScaleListCommands, AFolderWithoutOneGoodFileLeavesTheReferenceOnItsScale)
{
    plug->referenceIndex.store(0);
    TempFolder folder;
    writeText(folder / "d.scl", "! d.scl\n!\nNo steps\n0\n");
    post(*plug, makeLoadFolderRecord(*plug, scaleFilesOfFolder(folder.path.string())));
    EXPECT_EQ(Alerts::getInstance().takeAll().size(), 1u);
    ASSERT_EQ(plug->scaleCount(), 1);
    EXPECT_EQ(plug->referenceIndex.load(), 0);
    EXPECT_EQ(plug->morphIndex.load(), 0);
    EXPECT_TRUE(plug->undoHistory.empty());
}

// Every scale-list record leaves the active, morph and reference index on a
// scale of the list, and the reference on the scale it named while that
// scale stays; undo puts a removed reference scale back as the reference.
TEST_F(ScaleListCommands, EveryListRecordKeepsTheIndexesInTheList)
{
    addScales({{"B", 5}, {"C", 6}, {"D", 7}, {"E", 8}});  // five scales
    post(*plug, std::make_unique<ScaleEDLEntry>(4, 0));
    post(*plug, std::make_unique<ScaleEDLEntry>(4, 1));
    plug->referenceIndex.store(4);
    const auto expectInList = [this](const char* step) {
        const int count = plug->scaleCount();
        EXPECT_GE(plug->activeIndex.load(), 0) << step;
        EXPECT_LT(plug->activeIndex.load(), count) << step;
        EXPECT_GE(plug->morphIndex.load(), 0) << step;
        EXPECT_LT(plug->morphIndex.load(), count) << step;
        EXPECT_GE(plug->referenceIndex.load(), -2) << step;
        EXPECT_LT(plug->referenceIndex.load(), count) << step;
    };
    const auto reference = [this] {
        const int r = plug->referenceIndex.load();
        return r >= 0 ? scaleName(*plug, r) : std::to_string(r);
    };
    auto remove = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kRemove);
    remove->indices = {4};
    post(*plug, std::move(remove));
    expectInList("delete");
    EXPECT_EQ(reference(), "-1");
    undo();
    expectInList("undo of the delete");
    EXPECT_EQ(reference(), "E");

    auto move = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kMove);
    move->indices = movedOrder(5, {4}, 1);
    post(*plug, std::move(move));
    expectInList("move");
    EXPECT_EQ(reference(), "E");

    auto load = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kLoad);
    load->files = {sources / "file0.scl"};
    load->scale = 3;
    post(*plug, std::move(load));
    expectInList("replace");
    EXPECT_EQ(reference(), "E");

    TempFolder folder;
    for (const char* name : {"a", "b"}) writeText(folder / (std::string(name) + ".scl"), scl(name, 5));
    const std::vector<std::string> before = names();
    post(*plug, makeLoadFolderRecord(*plug, scaleFilesOfFolder(folder.path.string())));
    ASSERT_EQ(plug->scaleCount(), 2);
    expectInList("load folder");
    EXPECT_EQ(reference(), "-1");
    undo();
    EXPECT_EQ(names(), before);
    expectInList("undo of the load folder");
    EXPECT_EQ(reference(), "E");

    undo();  // the replaced scale
    undo();  // the move
    undo();  // the four scales inserted from files, the reference among them
    ASSERT_EQ(plug->scaleCount(), 1);
    expectInList("undo of the inserted files");
}

// The host's Scale parameter names the row that plays, after a folder load
// too, and a value past the list's end reads its own number and names the
// last scale, which plays.
TEST_F(ScaleListCommands, ScaleParameterNamesTheScaleThatPlays)
{
    addScales({{"B", 5}, {"C", 6}, {"D", 7}, {"E", 8}});  // five scales
    auto scaleText = [this](float plain) {
        char text[kPlugTextSize] = {};
        plug->getParameterText(kParamScale, text, false, 0, plug->toNormalised(kParamScale, plain));
        return std::string(text);
    };
    EXPECT_EQ(scaleText(37.0f), "38 : E");
    plug->setParameter(kParamScale, plug->toNormalised(kParamScale, 4.0f));
    waitForWorker(*plug);
    ASSERT_EQ(plug->activeIndex.load(), 4);

    TempFolder folder;
    for (const char* name : {"a", "b", "c"}) writeText(folder / (std::string(name) + ".scl"), scl(name, 5));
    post(*plug, makeLoadFolderRecord(*plug, scaleFilesOfFolder(folder.path.string())));
    plug->idle();  // the main thread's idle step moves the parameter to the selection
    waitForWorker(*plug);
    EXPECT_EQ(plug->activeIndex.load(), 0);
    EXPECT_EQ(scaleText(plug->getPlain(kParamScale)), "1 : a");
    EXPECT_EQ(scaleText(37.0f), "38 : c");
    // The next pass of the parameters keeps what plays.
    plug->setParameter(kParamSynthMode, plug->getNormalised(kParamSynthMode));
    waitForWorker(*plug);
    EXPECT_EQ(plug->activeIndex.load(), 0);
}

TEST_F(ScaleListCommands, RemovalMovesMacroScaleIndexesAsTheEngineMovesItsOwn)
{
    addScales({{"B", 5}, {"C", 6}, {"D", 7}, {"E", 8}});  // five scales
    struct Case {
        std::vector<int32_t> removed;
        int32_t morphBefore, driftBefore;
        int32_t morphAfter, driftAfter;
    };
    const Case cases[] = {
        {{3, 4}, 4, 3, 2, 2},  // the last two: both to the new last
        {{1}, 3, 0, 2, 0},     // a middle one: later indexes move down
        {{2}, 2, 2, 1, 1},     // a removed target falls to the scale before
        {{0}, 0, 0, 0, 0},     // the first stays first
    };
    for (const Case& c : cases) {
        Macro& macro = *plug->macros.macros.emplace_back(std::make_unique<Macro>(*plug->macros.macroAt(0)));
        macro.scaleIndex = c.morphBefore;
        macro.driftScale = c.driftBefore;
        const int32_t m = int32_t(plug->macros.macros.size() - 1);
        EDLEntryList followUps = macroIndexFollowUps(*plug, c.removed);
        int32_t morph = c.morphBefore, drift = c.driftBefore;
        for (const EDLEntryPtr& e : followUps) {
            const auto& param = static_cast<const MacroParamEDLEntry&>(*e);
            if (param.macro != m || param.scale != -1) continue;
            if (param.tag == kMacroScaleMorphScale) morph = int32_t(param.paramValue);
            if (param.tag == kMacroTransposeDriftScale) drift = int32_t(param.paramValue);
        }
        EXPECT_EQ(morph, c.morphAfter);
        EXPECT_EQ(drift, c.driftAfter);
        plug->macros.macros.pop_back();
    }
}

TEST_F(ScaleListCommands, RemovingEveryScaleClearsMorphTargetsAndDriftScales)
{
    addScales({{"B", 5}});
    Macro& macro = *plug->macros.macros.emplace_back(std::make_unique<Macro>(*plug->macros.macroAt(0)));
    macro.fixedScale = true;
    macro.scaleIndex = 1;
    macro.driftScale = 1;
    const EDLEntryList followUps = macroIndexFollowUps(*plug, {0, 1});
    ASSERT_EQ(followUps.size(), 2u);
    const auto& clear = static_cast<const EDLGroupEntry&>(*followUps[0]);
    ASSERT_EQ(clear.children.size(), 2u);
    EXPECT_EQ(static_cast<const MacroParamEDLEntry&>(*clear.children[0]).tag, uint64_t(kMacroScaleMorphFixedScale));
    EXPECT_EQ(static_cast<const MacroParamEDLEntry&>(*clear.children[1]).tag, uint64_t(kMacroScaleMorphScale));
    const auto& drift = static_cast<const MacroParamEDLEntry&>(*followUps[1]);
    EXPECT_EQ(drift.paramValue, -3.0);
    EXPECT_FALSE(drift.newEdit);
    plug->macros.macros.pop_back();
}

TEST_F(ScaleListCommands, MovedOrderPutsTheDraggedRowsBeforeTheDestination)
{
    struct Case {
        std::vector<int32_t> sources;
        int destination;
        std::vector<int32_t> order;
    };
    const Case cases[] = {
        {{2, 5}, 0, {2, 5, 0, 1, 3, 4, 6, 7}},
        {{2, 5}, 8, {0, 1, 3, 4, 6, 7, 2, 5}},
        {{5, 2, 5, 99, -1}, 4, {0, 1, 3, 2, 5, 4, 6, 7}},  // repeats and strays dropped
    };
    for (const Case& c : cases) EXPECT_EQ(movedOrder(8, c.sources, c.destination), c.order);
}

TEST_F(ScaleListCommands, CopiesSkipStrayRowsAndGoInFromTheTarget)
{
    auto copies = makeCopiesRecord(*plug, {0, 0, 7}, 1);
    ASSERT_TRUE(copies);
    ASSERT_EQ(copies->scales.size(), 2u);
    EXPECT_EQ((*copies->scales[0])->definition.name, scaleName(*plug, 0) + " (copy)");
    EXPECT_EQ(copies->indices, (std::vector<int32_t>{1, 2}));
}

// The list holds 128 scales: a drop of two files into 127 inserts one and
// names the other; New, Copy and a file insert into the full list each
// raise one alert and leave the list and the undo history as they were.
TEST_F(ScaleListCommands, InsertsIntoAFullListAlertOnceAndChangeNothing)
{
    addScales(std::vector<std::pair<std::string, int>>(127 - size_t(plug->scaleCount()), {"S", 5}));
    const std::vector<std::string> before = names();
    const std::string first = sources / "drop1.scl", second = sources / "drop2.scl";
    writeText(first, scl("Drop", 5));
    writeText(second, scl("Drop", 6));
    const std::string full = "The list holds at most 128 scales: ";
    struct Case {
        const char* what;
        std::function<EDLEntryPtr()> record;
        std::string alert;
        int count;
    };
    const Case cases[] = {
        {"drop of two files", [&] { return makeInsertFilesRecord(*plug, {first, second}, 0); },
         full + "1 file was left out, the first of them " + second + ".", 128},
        {"new", [] {
             auto fresh = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kInsertDefault);
             fresh->scale = 0;
             return EDLEntryPtr(std::move(fresh));
         },
         full + "1 scale was left out.", 128},
        {"copy", [&] { return makeCopiesRecord(*plug, {3}, 4); },
         full + "1 scale was left out, the first of them S (copy).", 128},
        {"file insert", [&] { return makeInsertFilesRecord(*plug, {first}, 128); },
         full + "1 file was left out, the first of them " + first + ".", 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> was = names();
        EDLEntryPtr record = c.record();
        ASSERT_TRUE(record);
        post(*plug, std::move(record));
        EXPECT_EQ(plug->scaleCount(), c.count);
        if (was.size() == 128) {
            EXPECT_EQ(names(), was);
        }
        const auto alerts = Alerts::getInstance().takeAll();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].message, c.alert);
    }
    // One undo takes back the drop: the refused inserts left no step.
    undo();
    EXPECT_EQ(names(), before);
}

TEST_F(ScaleListCommands, DamagedOrOversizedScaleFilesAreRefusedByNameAndChangeNothing)
{
    const std::string damaged = sources / "damaged.VaveviDudir";
    writeText(damaged, "{\"scaleDef\": [1, 2");
    // Files that would load but for their size: 17 MB of comment or padding.
    const std::string padding(17u << 20, ' ');
    const std::string huge = sources / "huge.VaveviDudir";
    writeText(huge, "{\"pad\":\"" + padding + "\"}");
    const std::string hugeScl = sources / "huge.scl";
    writeText(hugeScl, "!" + padding + "\n" + scl("Huge", 5));
    const std::string hugeTun = sources / "huge.tun";
    writeText(hugeTun, ";" + padding + "\n[Tuning]\nNote 69 = 6900\n");
    // A scale file that would load but for its keyboard map's size: the map
    // is the one refused.
    const std::string mapped = sources / "mapped.scl";
    writeText(mapped, scl("Mapped", 5));
    const std::string hugeKbm = sources / "mapped.kbm";
    writeText(hugeKbm, "!" + padding + "\n0\n0\n127\n60\n69\n440.0\n5\n");
    const std::pair<std::string, std::string> refusals[] = {
        {damaged, damaged}, {huge, huge}, {hugeScl, hugeScl}, {hugeTun, hugeTun}, {mapped, hugeKbm}};
    for (const auto& [path, named] : refusals) {
        const std::vector<std::string> before = names();
        post(*plug, makeInsertFilesRecord(*plug, {path}, 0));
        EXPECT_EQ(names(), before) << path;
        const auto alerts = Alerts::getInstance().takeAll();
        ASSERT_EQ(alerts.size(), 1u) << path;
        EXPECT_NE(alerts[0].message.find(named), std::string::npos) << alerts[0].message;
    }
}

}  // namespace
