// Keyboard maps through the keyboard file menu of the master's open editor:
// export and import through the desktop dialog service with a stand-in
// dialog program, the mapping presets of the preset folder, and files that
// are refused.
#include "tests/master/editor/ScaleInfo/InfoFixture.h"

#include "Platform/os/Alerts.h"
#include "Platform/os/DesktopFileDialogs.h"
#include "Platform/os/FileDialogs.h"
#include "Platform/os/Folders.h"
#include "tests/master/editor/ListedDrag.h"
#include "master/editor/Keyboard/Keyboard.h"
#include "master/editor/ScaleInfo/KbmFiles.h"
#include "master/editor/ScaleList/ScaleList.h"
#include "master/engine/RareriEditorTags.h"
#include "master/engine/RareriPreferences.h"

#include <array>
#include <cstdlib>
#include <functional>
#include <optional>
#include <sched.h>
#include <sstream>
#include <filesystem>
#include <sys/stat.h>

using namespace rareri;

namespace {

constexpr int kImport = 0;
constexpr int kExport = 1;
constexpr int kExportLinear = 2;

// A stand-in "zenity" alone on PATH: it notes its arguments and answers the
// path last given to answer().
class DialogProgram {
public:
    explicit DialogProgram(const std::string& folder) : folder(folder), savedPath(std::getenv("PATH"))
    {
        TemporaryHome::writeFile(folder + "/zenity",
                                 "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args\"\n"
                                 "IFS= read -r line < \"$0.answer\" && printf '%s\\n' \"$line\"\n");
        ::chmod((folder + "/zenity").c_str(), 0755);
        ::setenv("PATH", folder.c_str(), 1);
        setFileDialogs(&dialogs);
    }
    ~DialogProgram()
    {
        setFileDialogs(nullptr);
        ::setenv("PATH", savedPath.c_str(), 1);
    }
    DialogProgram(const DialogProgram&) = delete;
    DialogProgram& operator=(const DialogProgram&) = delete;

    void answer(const std::string& path) { TemporaryHome::writeFile(folder + "/zenity.answer", path + "\n"); }
    std::string arguments() const { return TemporaryHome::readFile(folder + "/zenity.args"); }

private:
    std::string folder;
    std::string savedPath;
    DesktopFileDialogs dialogs;
};

struct KbmFixture : InfoFixture {
    KbmFixture() { Alerts::getInstance().takeAll(); }
    ~KbmFixture() override { rareriPreferences().setPreferenceString("PresetFolder", ""); }

    // Opens the keyboard file menu and chooses entry index, in the
    // sub-menu at entry subMenu when one is given.
    void fileMenuChoice(int index, int subMenu = -1)
    {
        change(kGUIKeyboardFileMenu, 1);
        COptionMenu* top = menu(kKeyboardFileMenu);
        ASSERT_TRUE(top && top->isOpen());
        ASSERT_TRUE(top->choose(subMenu >= 0 ? top->getSubMenu(subMenu) : top, index));
        waitForTheDialog();
    }
    // A dialog's answer is taken up by the editor's idle once the dialog
    // program has ended, as in a host.
    void waitForTheDialog()
    {
        while (fileDialogs().isOpen()) {
            editor().idle();
            sched_yield();
        }
        settle();
    }
    // The scale list's "Apply mapping" → "Import kbm..." for its selected rows.
    static void chooseImportKbm(ScaleList& list)
    {
        list.prepareRowMenu();
        COptionMenu* rows = list.getRowMenu();
        for (int i = 0; i < rows->getNbEntries(); ++i)
            if (rows->getEntry(i)->title == "Apply mapping") {
                ASSERT_TRUE(rows->choose(rows->getSubMenu(i), 1));
            }
    }
    void mapChromatically()
    {
        change(kGUIKeyboardMenu, 1);
        COptionMenu* keyboard = menu(kKeyboardMenu);
        choose(keyboard, keyboard->getSubMenu(0), 0);
    }
    void mapWhiteKeys()
    {
        change(kGUIKeyboardMenu, 1);
        COptionMenu* keyboard = menu(kKeyboardMenu);
        choose(keyboard, keyboard->getSubMenu(1)->getSubMenu(0), 0);
    }
    std::vector<std::string> alertMessages()
    {
        std::vector<std::string> messages;
        for (const auto& alert : Alerts::getInstance().takeAll()) messages.push_back(alert.message);
        return messages;
    }

    DialogProgram dialog{home.path() + "/bin"};
    std::string files = home.path() + "/files";
};

template <class View>
View* findView(CViewContainer* container)
{
    for (CView* view : container->getChildren()) {
        if (auto* found = dynamic_cast<View*>(view)) return found;
        if (auto* inner = dynamic_cast<CViewContainer*>(view))
            if (View* found = findView<View>(inner)) return found;
    }
    return nullptr;
}

// The positions of a 12-position map (those further on are not used).
std::vector<int> firstTwelve(const ScaleDefinition& d) { return {d.mapping.begin(), d.mapping.begin() + 12}; }

const char* const kValidKbm = "! a map\n12\n0\n127\n60\n69\n440.0\n12\n0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n";

}  // namespace

TEST_F(KbmFixture, ExportedMapComesBackThroughImport)
{
    std::filesystem::create_directories(files);
    mapWhiteKeys();
    const std::vector<int> white = firstTwelve(active());
    const std::string path = files + "/white keys.kbm";
    dialog.answer(path);
    fileMenuChoice(kExport);
    ASSERT_TRUE(std::filesystem::exists(path));
    const std::string arguments = dialog.arguments();
    EXPECT_NE(arguments.find("--save"), std::string::npos);
    EXPECT_NE(arguments.find("--title=Choose destination filename"), std::string::npos);

    mapChromatically();
    ASSERT_NE(active().mapping, white);
    dialog.answer(path);
    fileMenuChoice(kImport);
    EXPECT_EQ(active().mapsize, 12);
    EXPECT_EQ(firstTwelve(active()), white);
    EXPECT_NE(dialog.arguments().find("--title=Select file to import"), std::string::npos);
    // The dialogs start where the last file was.
    EXPECT_NE(dialog.arguments().find(files + "/"), std::string::npos);
    EXPECT_TRUE(alertMessages().empty());
}

// A file whose reference note (A, 69, at 440 Hz) is not its map start
// (middle C) keeps its reference on a scale whose REF NOTE follows MAP
// START: the link goes, the user is told, and one undo brings both back.
TEST_F(KbmFixture, AnImportOnALinkedScaleKeepsTheFilesReferenceNote)
{
    std::filesystem::create_directories(files);
    bool linked = false;
    withActive([&](Scale& s) { linked = s.tonicLinked; });
    ASSERT_TRUE(linked) << "a new scale links its reference note to its map start";
    const ScaleDefinition before = active();
    const std::string path = files + "/a440.kbm";
    TemporaryHome::writeFile(path, kValidKbm);
    dialog.answer(path);
    fileMenuChoice(kImport);
    EXPECT_EQ(active().tonickey, 60);
    EXPECT_EQ(active().refkey, 69);
    EXPECT_EQ(active().reffreq, 440.0);
    withActive([&](Scale& s) { linked = s.tonicLinked; });
    EXPECT_FALSE(linked);
    const std::vector<std::string> said = alertMessages();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("a440.kbm : its reference note is not its map start"), std::string::npos) << said[0];

    plug->postEntry(std::make_unique<EDLEntry>(kEDLUndo, false));
    settle();
    withActive([&](Scale& s) { linked = s.tonicLinked; });
    EXPECT_TRUE(linked);
    EXPECT_EQ(active().refkey, before.refkey);
    EXPECT_EQ(active().reffreq, before.reffreq);
}

// One keyboard map gives one tuning whichever way it comes in: through the
// keyboard file menu, the scale list's "Apply mapping" or a drop on the
// keyboard, the file's reference frequency lands on its own reference note
// (REF NOTE no longer follows MAP START, and the user is told so).
TEST_F(KbmFixture, OneKeyboardMapGivesOneTuningThroughEveryImport)
{
    const std::string path = files + "/a440.kbm";
    TemporaryHome::writeFile(path, kValidKbm);
    ScaleList* list = findView<ScaleList>(editor().getFrame());
    Keyboard* keyboard = findView<Keyboard>(editor().getFrame());
    ASSERT_TRUE(list && keyboard);
    struct Tuning {
        int mapStart, reference;
        double frequency;
        bool linked;
        std::array<double, kNumKeys> keys;
        bool operator==(const Tuning&) const = default;
    };
    const auto tuning = [&] {
        Tuning t{};
        withActive([&](Scale& s) {
            t = {s.definition.tonickey, s.definition.refkey, s.definition.reffreq, s.tonicLinked, s.sortedFrequencies};
        });
        return t;
    };
    const std::pair<const char*, std::function<void()>> imports[] = {
        {"keyboard file menu",
         [&] {
             dialog.answer(path);
             fileMenuChoice(kImport);
         }},
        {"scale list",
         [&] {
             list->selectOnly(plug->activeIndex.load());
             list->loadKbmForSelection(path);
             settle();
         }},
        {"keyboard drop",
         [&] {
             ListedDrag drag;
             drag.add(CDragContainer::kFile, path);
             const CPoint at(keyboard->getViewSize().left + 10, keyboard->getViewSize().top + 40);
             ASSERT_EQ(keyboard->onDragEnter(&drag, at), 2);
             ASSERT_TRUE(keyboard->onDrop(&drag, at));
             settle();
         }},
    };
    const Tuning before = tuning();
    ASSERT_TRUE(before.linked);
    std::optional<Tuning> first;
    for (const auto& [name, import] : imports) {
        import();
        const Tuning after = tuning();
        EXPECT_EQ(after.reference, 69) << name;
        EXPECT_EQ(after.frequency, 440.0) << name;
        EXPECT_FALSE(after.linked) << name;
        if (!first) first = after;
        EXPECT_TRUE(after == *first) << name;
        const std::vector<std::string> said = alertMessages();
        ASSERT_EQ(said.size(), 1u) << name;
        EXPECT_NE(said[0].find("a440.kbm : its reference note is not its map start"), std::string::npos) << name;
        // One undo brings the map and the link back.
        plug->postEntry(std::make_unique<EDLEntry>(kEDLUndo, false));
        settle();
        EXPECT_TRUE(tuning() == before) << name;
    }
}

TEST_F(KbmFixture, LinearExportIgnoresACustomMapping)
{
    std::filesystem::create_directories(files);
    mapWhiteKeys();
    const std::string path = files + "/linear.kbm";
    dialog.answer(path);
    fileMenuChoice(kExportLinear);
    std::string text = TemporaryHome::readFile(path);
    std::string firstValue;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line[0] != '!') {
            firstValue = line;
            break;
        }
    EXPECT_EQ(firstValue, "0");  // map size 0: one key per step
}

TEST_F(KbmFixture, RefusedFilesNameThemselvesAndChangeNothing)
{
    std::filesystem::create_directories(files);
    TemporaryHome::writeFile(files + "/damaged.kbm", "12\n0\n127\nsixty\n");
    std::string big = kValidKbm;
    big.append(kMaxKbmFileBytes, '!');
    TemporaryHome::writeFile(files + "/big.kbm", big + "\n");
    TemporaryHome::writeFile(files + "/map.txt", kValidKbm);
    struct Case {
        std::string path;
        std::string message;
    };
    const Case cases[] = {
        {files + "/damaged.kbm", "Error reading kbm file."},
        {files + "/big.kbm", "Error reading kbm file."},
        {files + "/missing.kbm", "Error reading kbm file."},
        {files + "/map.txt", "File type not recognised."},
    };
    mapWhiteKeys();
    const ScaleDefinition before = active();
    for (const Case& c : cases) {
        const size_t steps = undoSteps();
        dialog.answer(c.path);
        fileMenuChoice(kImport);
        EXPECT_EQ(alertMessages(), std::vector<std::string>{c.message}) << c.path;
        EXPECT_EQ(undoSteps(), steps) << c.path;
        EXPECT_EQ(active().mapping, before.mapping) << c.path;
    }
}

TEST_F(KbmFixture, AFailedExportSaysSo)
{
    dialog.answer(home.path() + "/no such folder/map.kbm");
    fileMenuChoice(kExport);
    EXPECT_EQ(alertMessages(), std::vector<std::string>{"map.kbm : File Access Error"});
}

TEST_F(KbmFixture, PresetsComeFromTheMappingsFolderOfAPresetFolderWithoutSlash)
{
    const std::string presets = home.path() + "/my presets";
    // Its reference note is its map start: it keeps a linked reference.
    TemporaryHome::writeFile(presets + "/Mappings/plain.kbm",
                             "! a map\n12\n0\n127\n60\n60\n261.6\n12\n0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n");
    TemporaryHome::writeFile(presets + "/Mappings/more/deeper.kbm", "0\n0\n127\n60\n60\n261.6\n0\n");
    // A link back up is not followed.
    std::filesystem::create_directory_symlink("..", presets + "/Mappings/more/up");
    rareriPreferences().setPreferenceString("PresetFolder", presets.c_str());

    mapWhiteKeys();
    change(kGUIKeyboardFileMenu, 1);
    COptionMenu* top = menu(kKeyboardFileMenu);
    ASSERT_EQ(top->getNbEntries(), 6);
    EXPECT_EQ(top->getEntry(4)->title, "plain");
    EXPECT_EQ(top->getEntry(5)->title, "more");
    COptionMenu* more = top->getSubMenu(5);
    ASSERT_TRUE(more);
    ASSERT_EQ(more->getNbEntries(), 1);
    top->dismiss();

    fileMenuChoice(4);
    EXPECT_EQ(active().mapping[1], 1);  // chromatic again
    EXPECT_TRUE(alertMessages().empty());
    mapWhiteKeys();
    fileMenuChoice(0, 5);
    EXPECT_EQ(active().mapsize, 12);
    EXPECT_EQ(active().mapping[1], 1);  // a linear map
    EXPECT_TRUE(alertMessages().empty());
}

// The keyboard maps are listed as the other preset menus list their files:
// files before folders, each by the number its name begins with.
TEST_F(KbmFixture, PresetsAreListedFilesFirstByTheirLeadingNumbers)
{
    const std::string presets = home.path() + "/numbered presets";
    for (const char* name : {"10 Tet.kbm", "9 Tet.kbm", "1 more/inner.kbm", "Lydian.kbm"})
        TemporaryHome::writeFile(presets + "/Mappings/" + name, kValidKbm);
    rareriPreferences().setPreferenceString("PresetFolder", presets.c_str());
    change(kGUIKeyboardFileMenu, 1);
    COptionMenu* top = menu(kKeyboardFileMenu);
    std::vector<std::string> titles;
    for (int i = 4; i < top->getNbEntries(); ++i) titles.push_back(top->getEntry(i)->title);
    EXPECT_EQ(titles, (std::vector<std::string>{"Lydian", "9 Tet", "10 Tet", "1 more"}));
    top->dismiss();
}

// The scale list's "Import kbm..." and the keyboard file menu's share one
// mappings folder: each dialog starts where the other chose last.
TEST_F(KbmFixture, BothImportsStartInTheFolderEitherChoseLast)
{
    ScaleList* list = findView<ScaleList>(editor().getFrame());
    ASSERT_TRUE(list);
    auto importFromList = [&] {
        list->selectOnly(0);
        chooseImportKbm(*list);
        waitForTheDialog();
    };
    const std::string first = files + "/first", second = files + "/second";
    TemporaryHome::writeFile(first + "/a.kbm", kValidKbm);
    TemporaryHome::writeFile(second + "/b.kbm", kValidKbm);
    dialog.answer(first + "/a.kbm");
    fileMenuChoice(kImport);
    dialog.answer(second + "/b.kbm");
    importFromList();
    EXPECT_NE(dialog.arguments().find(first + "/"), std::string::npos) << dialog.arguments();
    dialog.answer(first + "/a.kbm");
    fileMenuChoice(kImport);
    EXPECT_NE(dialog.arguments().find(second + "/"), std::string::npos) << dialog.arguments();
}

// A map chosen in a dialog goes to the scales it was asked for (the
// selected rows, the active scale), not to those chosen while the dialog
// was open.
TEST_F(KbmFixture, ADialogsMapGoesToTheScalesOfWhenItOpened)
{
    auto insert = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kInsertDefault);
    insert->scale = 1;
    plug->postEntry(std::move(insert));
    settle();
    ScaleList* list = findView<ScaleList>(editor().getFrame());
    ASSERT_TRUE(list);
    const std::string path = files + "/five.kbm";
    TemporaryHome::writeFile(path, "! five\n5\n0\n127\n60\n69\n440.0\n12\n0\n2\n4\n7\n9\n");
    const auto mapSize = [&](int scale) {
        ScaleHandle& handle = plug->scaleAt(scale);
        std::lock_guard<Scale> lock(*handle);
        return handle->definition.mapsize;
    };
    const auto activate = [&](int scale) {
        plug->setParameterAutomated(kParamScale, plug->toNormalised(kParamScale, float(scale)));
        settle();
        ASSERT_EQ(plug->activeIndex.load(), scale);
    };
    const std::pair<const char*, std::function<void()>> imports[] = {
        {"scale list",
         [&] {
             list->selectOnly(0);
             chooseImportKbm(*list);
             list->selectOnly(1);
         }},
        {"keyboard file menu",
         [&] {
             change(kGUIKeyboardFileMenu, 1);
             COptionMenu* top = menu(kKeyboardFileMenu);
             ASSERT_TRUE(top && top->isOpen());
             ASSERT_TRUE(top->choose(top, kImport));
             activate(1);
         }},
    };
    for (const auto& [name, open] : imports) {
        activate(0);
        plug->postEntry(std::make_unique<MapEDLEntry>(0, 12, 60, true));
        plug->postEntry(std::make_unique<MapEDLEntry>(1, 12, 60, true));
        settle();
        dialog.answer(path);
        open();
        waitForTheDialog();
        EXPECT_EQ(mapSize(0), 5) << name;
        EXPECT_EQ(mapSize(1), 12) << name;
    }
}

// With the machine's preset folder chosen ("Local"), the menu lists the
// machine's keyboard maps; the dialogs still start in a folder of the user's.
TEST_F(KbmFixture, TheMachinesPresetFolderChosenListsItsMaps)
{
    const std::string machine = machineProductPresetsFolder("Orvix Rareri");
    ASSERT_EQ(machine.rfind(home.path(), 0), 0u) << machine;
    TemporaryHome::writeFile(machine + "Mappings/Factory.kbm", kValidKbm);
    rareriPreferences().setPreferenceString("PresetFolder", machine.c_str());
    change(kGUIKeyboardFileMenu, 1);
    COptionMenu* top = menu(kKeyboardFileMenu);
    ASSERT_EQ(top->getNbEntries(), 5);
    EXPECT_EQ(top->getEntry(4)->title, "Factory");
    top->dismiss();
    dialog.answer(files + "/none.kbm");
    fileMenuChoice(kImport);
    EXPECT_EQ(dialog.arguments().find(machine), std::string::npos) << dialog.arguments();
}

TEST_F(KbmFixture, WithoutPresetsTheMenuEndsWithItsExportItems)
{
    const std::string presets = home.path() + "/empty presets";
    std::filesystem::create_directories(presets + "/Mappings");
    rareriPreferences().setPreferenceString("PresetFolder", presets.c_str());
    change(kGUIKeyboardFileMenu, 1);
    COptionMenu* top = menu(kKeyboardFileMenu);
    ASSERT_EQ(top->getNbEntries(), 3);
    EXPECT_EQ(top->getEntry(2)->title, "Export linear kbm...");
    top->dismiss();
}
