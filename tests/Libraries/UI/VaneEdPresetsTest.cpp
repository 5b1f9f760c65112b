#include "VaneEdFixtures.h"

#include "Libraries/PlugBase/PlugBaseChunk.h"
#include "Libraries/PlugBase/Utilities.h"
#include "Libraries/UI/Statics/PresetFolders.h"
#include "Libraries/UI/Widgets/Menus/PresetMenus.h"
#include "Libraries/UI/Widgets/Text/CTTText.h"
#include "Platform/os/Alerts.h"
#include "Platform/os/FileDialogs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <future>
#include <thread>

namespace {

constexpr const char* kLayout = R"(<root>
<CHorizontalSlider x=10 y=40 width=100 height=20 tag=kLevel/>
<CPresetSubMenu x=200 y=0 width=100 height=20 tag=kGUIPresetMenu/>
</root>)";

// The products' preset box.
constexpr const char* kBoxLayout = R"(<root>
<CHorizontalSlider x=10 y=40 width=100 height=20 tag=kLevel/>
<CTTPresetMenu x=200 y=0 width=100 height=20 tag=kGUIPresetMenu/>
</root>)";

const std::string kExtension = "OrvixRareriPreset";

struct PresetsTest : VaneEdFixture {
    PresetsTest()
    {
        setFileDialogs(&dialogs);
        machine = folder / "machine";
        std::filesystem::create_directories(machine);
        editor->machineFolder = machine.string() + "/";
        Alerts::getInstance().takeAll();
    }
    ~PresetsTest() override { setFileDialogs(nullptr); }
    void openAndTick()
    {
        open(kLayout);
        editor->tickAt(1000);
    }
    static void write(const std::filesystem::path& path, const std::string& bytes)
    {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    std::string chunk()
    {
        const std::vector<char> bytes = editor->currentChunk(false);
        return std::string(bytes.begin(), bytes.end());
    }
    // A preset file holding the state with kLevel at level.
    void writePreset(const std::filesystem::path& path, float level)
    {
        const std::string before = chunk();
        effect.setParameter(kLevel, level);
        write(path, chunk());
        effect.setChunk(const_cast<char*>(before.data()), int32_t(before.size()), false);
    }
    std::vector<std::string> titles(COptionMenu* menu)
    {
        std::vector<std::string> all;
        for (int i = 0; i < menu->getNbEntries(); ++i) all.push_back(menu->getEntry(i)->title);
        return all;
    }
    int indexOf(const std::string& title)
    {
        const auto all = titles(editor->presets.menu);
        return int(std::find(all.begin(), all.end(), title) - all.begin());
    }
    void choose(const std::string& title) { editor->presets.menu->choose(indexOf(title)); }

    FakeFileDialogs dialogs;
    std::filesystem::path machine;
};

// The folder preset dialogs open in is made on first use and kept for the
// process: a later change of the "PresetFolder" preference leaves it, and a
// file saved through a dialog moves it to that file's folder. (First in the
// file: the first use in the test program.)
TEST_F(PresetsTest, TheDialogsFolderIsMadeOnFirstUseAndMovedOnlyByADialog)
{
    openAndTick();
    const std::string first = editor->presetFolder();
    ASSERT_FALSE(first.empty());
    preferences->setPreferenceString("PresetFolder", (folder / "elsewhere").string().c_str());
    EXPECT_EQ(editor->presetFolder(), first);

    const std::filesystem::path chosen = folder / "chosen";
    std::filesystem::create_directories(chosen);
    dialogs.answer = {(chosen / ("Mine." + kExtension)).string()};
    choose("Save Preset...");
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].initialFolder + "/", first);
    EXPECT_EQ(editor->presetFolder(), chosen.string() + "/");
    preferences->setPreferenceString("PresetFolder", editor->machineFolder.c_str());
    EXPECT_EQ(editor->presetFolder(), chosen.string() + "/");
    preferences->setPreferenceString("PresetFolder", "");
}

// Only the digits a name begins with count as its number: blanks and signs
// before them make a name without one, and numbers past every integer type
// sort after all others.
TEST_F(PresetsTest, FolderListsFilesByNumberThenFolders)
{
    for (const char* name : {"10 B", "2 A", "A", " 5 Blank", "+7 Plus", "-3 Minus", "4294967297 Wrap",
                             "99999999999999999999 Big", "18446744073709551616 Max"})
        write(machine / (std::string(name) + "." + kExtension), "x");
    write(machine / "Sub" / ("Inner." + kExtension), "x");
    write(machine / ("x." + kExtension + ".bak"), "x");
    write(machine / "y.orvixrarerIPreset", "x");
    write(machine / (".hidden." + kExtension), "x");
    openAndTick();
    ASSERT_NE(editor->presets.menu, nullptr);
    EXPECT_EQ(titles(editor->presets.menu),
              (std::vector<std::string>{" 5 Blank", "+7 Plus", "-3 Minus", "A", "2 A", "10 B", "4294967297 Wrap",
                                        "18446744073709551616 Max", "99999999999999999999 Big", "Sub", "-",
                                        "Load Preset...", "Save Preset...", "Save as Default", "Reset to Default"}));
    EXPECT_EQ(editor->presets.menuExtras, 4);
    auto* sub = dynamic_cast<CPresetSubMenu*>(editor->presets.menu->getSubMenu(9));
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(titles(sub), std::vector<std::string>{"Inner"});
    EXPECT_EQ(findPresetSubMenu(editor->presets.menu, sub->getFolder()), sub);
}

TEST_F(PresetsTest, LoadUndoRedo)
{
    writePreset(machine / ("A." + kExtension), 0.8f);
    writePreset(machine / ("B." + kExtension), 0.1f);
    effect.setParameter(kLevel, 0.2f);
    openAndTick();
    const std::string before = chunk();

    choose("A");
    EXPECT_FLOAT_EQ(effect.getParameter(kLevel), 0.8f);
    EXPECT_FALSE(editor->loadingState);
    char name[64] = {};
    effect.getProgramName(name);
    EXPECT_STREQ(name, "A");

    effect.undo();
    EXPECT_EQ(chunk(), before);
    effect.redo();
    EXPECT_FLOAT_EQ(effect.getParameter(kLevel), 0.8f);
    effect.undo();
    ASSERT_FALSE(editor->presets.redo.empty());
    choose("B");
    EXPECT_FLOAT_EQ(effect.getParameter(kLevel), 0.1f);
    EXPECT_TRUE(editor->presets.redo.empty());
}

// A load whose state before it could not be copied leaves no undo step: an
// undo then goes back over the load before it. It still empties the redo
// stack.
TEST_F(PresetsTest, ALoadWithoutACopyOfTheStateBeforeItLeavesNoUndoStep)
{
    writePreset(machine / ("A." + kExtension), 0.8f);
    writePreset(machine / ("B." + kExtension), 0.1f);
    writePreset(machine / ("C." + kExtension), 0.5f);
    effect.setParameter(kLevel, 0.2f);
    openAndTick();
    choose("A");
    effect.chunkLost = true;
    choose("B");
    effect.chunkLost = false;
    EXPECT_FLOAT_EQ(effect.getParameter(kLevel), 0.1f);
    EXPECT_EQ(editor->presets.undo.size(), 1u);
    effect.undo();
    EXPECT_FLOAT_EQ(effect.getParameter(kLevel), 0.2f);

    // Such a load still empties the redo stack: the step undone before it is
    // not redone over it.
    effect.chunkLost = true;
    choose("C");
    effect.chunkLost = false;
    EXPECT_FLOAT_EQ(effect.getParameter(kLevel), 0.5f);
    EXPECT_TRUE(editor->presets.redo.empty());
    EXPECT_TRUE(effect.redoEntries().empty());
    effect.redo();
    EXPECT_FLOAT_EQ(effect.getParameter(kLevel), 0.5f);
}

TEST_F(PresetsTest, AnUndoFromAnotherThreadRestoresThePresetOnTheNextTick)
{
    writePreset(machine / ("A." + kExtension), 0.8f);
    effect.setParameter(kLevel, 0.2f);
    openAndTick();
    const std::string before = chunk();
    choose("A");
    std::thread([&] { effect.undo(); }).join();
    EXPECT_FLOAT_EQ(effect.getParameter(kLevel), 0.8f);  // menus and state wait for the UI thread
    editor->tickAt(editor->now + 1000);
    EXPECT_EQ(chunk(), before);
}

// With the editor closed, an undo from another thread is applied at the
// closed editor's idle step: an edit made after it stays when the editor
// opens again.
TEST_F(PresetsTest, AnUndoWhileTheEditorIsClosedIsAppliedByItsIdleStep)
{
    writePreset(machine / ("A." + kExtension), 0.8f);
    effect.setParameter(kLevel, 0.2f);
    openAndTick();
    choose("A");
    editor->close();
    std::thread([&] { effect.undo(); }).join();
    editor->idle();
    EXPECT_FLOAT_EQ(effect.getParameter(kLevel), 0.2f);
    effect.setParameter(kLevel, 0.5f);
    openAndTick();
    editor->tickAt(editor->now + 1000);
    EXPECT_FLOAT_EQ(effect.getParameter(kLevel), 0.5f);
}

TEST_F(PresetsTest, SeparatorAndActionEntries)
{
    writePreset(machine / ("A." + kExtension), 0.8f);
    effect.setParameter(kLevel, 0.2f);
    openAndTick();
    editor->presets.selectedMenu = editor->presets.menu;
    editor->presets.selectedIndex = indexOf("-");
    editor->loadSelectedPreset();
    editor->presets.selectedIndex = 99;
    editor->loadSelectedPreset();
    EXPECT_FLOAT_EQ(effect.getParameter(kLevel), 0.2f);
    EXPECT_TRUE(editor->presets.undo.empty());

    // Each action is named by its place among the trailing entries.
    auto command = [&] { return editor->presets.commandOf(editor->presets.menu); };
    choose("Load Preset...");
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].title, "Select preset file");
    EXPECT_EQ(command(), 0);

    choose("Save as Default");
    ASSERT_TRUE(std::filesystem::exists(effect.defaultStatePath));
    EXPECT_EQ(command(), 2);
    effect.setParameter(kLevel, 0.6f);
    choose("Reset to Default");
    EXPECT_EQ(command(), 3);
    EXPECT_FLOAT_EQ(effect.getParameter(kLevel), 0.2f);
    char name[64] = {};
    effect.getProgramName(name);
    EXPECT_STREQ(name, "Default");
    choose("A");
    EXPECT_EQ(command(), -1) << "a preset is no command";
}

TEST_F(PresetsTest, SavingWithTheDialogWritesTheStateAndRebuildsTheMenu)
{
    openAndTick();
    effect.setParameter(kLevel, 0.7f);
    const std::string target = (machine / ("Mine." + kExtension)).string();
    dialogs.answer = {target};
    choose("Save Preset...");
    ASSERT_TRUE(std::filesystem::exists(target));
    EXPECT_TRUE(editor->presets.menuDirty);
    char name[64] = {};
    effect.getProgramName(name);
    EXPECT_STREQ(name, "Mine");
    editor->tickAt(2000);
    EXPECT_EQ(indexOf("Mine"), 0);
}

TEST_F(PresetsTest, TheBoxShowsTheProgramNameAndARenameIsSavedWithTheState)
{
    open(R"(<root><CTTPresetMenu x=200 y=0 width=100 height=20 tag=kGUIPresetMenu/></root>)");
    editor->tickAt(1000);
    auto* menu = dynamic_cast<CPresetNameMenu*>(editor->presets.menu);
    ASSERT_NE(menu, nullptr);
    const auto shown = [&] { return menu->getNameText()->getText(); };
    EXPECT_EQ(shown(), "None");
    char lead[] = "Lead";
    effect.setProgramName(lead);
    editor->tickAt(2000);
    EXPECT_EQ(shown(), "Lead");

    // A right click types a new name: it becomes the program's, not a
    // parameter change, and the state keeps it.
    CPoint where(210, 10);
    editor->getFrame()->onMouseDown(where, kRButton);
    ASSERT_TRUE(menu->getNameText()->isEditing());
    for (char c : std::string("Mine")) {
        VstKeyCode code{c, 0, 0};
        editor->getFrame()->onKeyDown(code);
    }
    VstKeyCode enter{0, VKEY_RETURN, 0};
    editor->getFrame()->onKeyDown(enter);
    char name[64] = {};
    effect.getProgramName(name);
    EXPECT_STREQ(name, "Mine");
    for (const auto& [index, value] : effect.automated) EXPECT_LT(index, kFakeParams);
    const std::string saved = chunk();

    // A state loaded later shows its own name, and the saved one brings the
    // typed name back.
    char other[] = "Other";
    effect.setProgramName(other);
    editor->tickAt(3000);
    EXPECT_EQ(shown(), "Other");
    FakeEffect reopened;
    ASSERT_GT(reopened.setChunk(const_cast<char*>(saved.data()), int32_t(saved.size()), false), 0);
    reopened.getProgramName(name);
    EXPECT_STREQ(name, "Mine");
    effect.setChunk(const_cast<char*>(saved.data()), int32_t(saved.size()), false);
    editor->tickAt(4000);
    EXPECT_EQ(shown(), "Mine");
}

TEST_F(PresetsTest, ASaveThatCannotBeWrittenSaysSoAndLeavesNoFile)
{
    openAndTick();
    char lead[] = "Lead";
    effect.setProgramName(lead);
    const std::filesystem::path target = machine / "missing" / ("Mine." + kExtension);
    dialogs.answer = {target.string()};
    choose("Save Preset...");
    EXPECT_FALSE(std::filesystem::exists(target));
    // The program keeps its name; the next dialog opens in the folder chosen.
    char name[64] = {};
    effect.getProgramName(name);
    EXPECT_STREQ(name, "Lead");
    EXPECT_EQ(editor->presetFolder(), (machine / "missing").string() + "/");
    const auto alerts = Alerts::getInstance().takeAll();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].message.find(target.string()), std::string::npos) << alerts[0].message;
}

TEST_F(PresetsTest, AFileThatCannotBeReadOrIsNoStateChangesNothing)
{
    writePreset(machine / ("Gone." + kExtension), 0.9f);
    write(machine / ("Junk." + kExtension), "not a state");
    // Larger than any state: refused before it is read (the file is sparse).
    write(machine / ("Huge." + kExtension), "");
    std::filesystem::resize_file(machine / ("Huge." + kExtension), kMaxStateTextBytes + 1);
    openAndTick();
    std::filesystem::remove(machine / ("Gone." + kExtension));
    const std::string before = chunk();
    for (const char* name : {"Gone", "Junk", "Huge"}) {
        choose(name);
        EXPECT_FALSE(editor->loadingState);
    }
    EXPECT_EQ(chunk(), before);
    EXPECT_TRUE(editor->presets.undo.empty());
    const auto alerts = Alerts::getInstance().takeAll();
    ASSERT_EQ(alerts.size(), 3u);
    EXPECT_NE(alerts[2].message.find("too large"), std::string::npos) << alerts[2].message;

    // Refused through the dialog, the file still moves the dialog's folder to
    // its own; the default state is loaded silently, even when it is refused.
    const std::filesystem::path elsewhere = folder / "elsewhere" / ("Huge." + kExtension);
    write(elsewhere, "");
    std::filesystem::resize_file(elsewhere, kMaxStateTextBytes + 1);
    dialogs.answer = {elsewhere.string()};
    choose("Load Preset...");
    EXPECT_EQ(editor->presetFolder(), (folder / "elsewhere").string() + "/");
    dialogs.answer = {};
    choose("Load Preset...");
    EXPECT_EQ(std::filesystem::path(dialogs.requests.back().initialFolder).lexically_normal(),
              (folder / "elsewhere" / "").lexically_normal())
        << "the next dialog";
    EXPECT_EQ(Alerts::getInstance().takeAll().size(), 1u);
    for (const std::string bytes : {"not a state", ""}) {
        write(effect.defaultStatePath, bytes);
        if (bytes.empty()) std::filesystem::resize_file(effect.defaultStatePath, kMaxStateTextBytes + 1);
        choose("Reset to Default");
        EXPECT_TRUE(Alerts::getInstance().takeAll().empty()) << bytes;
    }
    EXPECT_EQ(chunk(), before);

    // A later state still brings its editor size.
    cJSON* state = cJSON_Parse(R"({"settings": {"freeWidth": 1488}})");
    editor->readSettings(state);
    EXPECT_EQ(editor->zoomPart.storedWidth(), 1488);
    cJSON_Delete(state);
}

// A pipe chosen as a preset is refused at once with the access alert:
// opening it would hold the editor until a writer came. A load that does wait
// is let go after a generous bound (a writer comes and leaves) and fails.
TEST_F(PresetsTest, APipeChosenAsAPresetIsRefusedWithoutWaiting)
{
    openAndTick();
    const std::string before = chunk();
    const std::filesystem::path pipe = folder / ("Pipe." + kExtension);
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    dialogs.answer = {pipe.string()};
    Alerts::getInstance().takeAll();
    std::promise<void> done;
    std::future<void> ended = done.get_future();
    std::thread load([&] {
        choose("Load Preset...");
        done.set_value();
    });
    const bool returned = ended.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    EXPECT_TRUE(returned) << "the load waits for a writer";
    if (!returned) ::close(::open(pipe.c_str(), O_WRONLY | O_NONBLOCK));
    load.join();
    EXPECT_EQ(chunk(), before);
    const auto alerts = Alerts::getInstance().takeAll();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, kFileAccessErrorTitle);
}

TEST_F(PresetsTest, DefaultFolderChoice)
{
    const std::string user = (folder / "user").string() + "/";
    write(folder / "user" / ("U." + kExtension), "x");
    editor->userFolder = user;
    // A folder the menu cannot show becomes the user's own.
    preferences->setPreferenceString("PresetFolder", "/somewhere/else/");
    openAndTick();
    EXPECT_EQ(editor->presetFolderPreference(), user);
    EXPECT_EQ(editor->presets.menuExtras, 5);
    const auto folders = [&] { return editor->presets.menu->getSubMenu(editor->presets.menu->getNbEntries() - 1); };
    ASSERT_NE(folders(), nullptr);
    EXPECT_FALSE(folders()->isCheckEntry(0));
    EXPECT_TRUE(folders()->isCheckEntry(1));
    EXPECT_EQ(indexOf("U"), 0);

    // "Local" chosen: the machine's presets come first, the user's are
    // offered as a second source, and the choice is kept.
    editor->presets.menu->choose(folders(), 0);
    EXPECT_EQ(editor->presetFolderPreference(), editor->machineFolder);
    editor->tickAt(2000);
    EXPECT_EQ(indexOf("User"), 1);
    EXPECT_TRUE(folders()->isCheckEntry(0));
    editor->buildPresetMenu(editor->presets.menu);
    EXPECT_EQ(editor->presetFolderPreference(), editor->machineFolder);

    // The machine's folder stored without the user having chosen it (as
    // earlier versions stored it at start) is not taken as chosen.
    preferences->setPreferenceString("PresetFolderChosen", "");
    editor->buildPresetMenu(editor->presets.menu);
    EXPECT_EQ(editor->presetFolderPreference(), user);

    editor->presets.menu->choose(folders(), 1);
    EXPECT_EQ(editor->presetFolderPreference(), user);
    editor->tickAt(4000);
    EXPECT_EQ(indexOf("U"), 0);

    // Without a user folder the preference is left alone.
    editor->userFolder.clear();
    preferences->setPreferenceString("PresetFolder", "/somewhere/else/");
    editor->buildPresetMenu(editor->presets.menu);
    EXPECT_EQ(editor->presetFolderPreference(), "/somewhere/else/");
    EXPECT_EQ(editor->presets.menuExtras, 4);
}

// The opened menu ticks the preset chosen last; after an action, the
// folder choice at the end included, it ticks nothing.
TEST_F(PresetsTest, TheBoxTicksThePresetChosenAndNoAction)
{
    writePreset(machine / ("A." + kExtension), 0.8f);
    writePreset(machine / ("B." + kExtension), 0.1f);
    write(folder / "user" / ("U." + kExtension), "x");
    editor->userFolder = (folder / "user").string() + "/";
    // The machine's presets listed first, as the user chose.
    choosePresetFolder(*preferences, editor->machineFolder);
    open(kBoxLayout);
    editor->tickAt(1000);
    auto* box = dynamic_cast<CTTPresetMenu*>(editor->presets.menu);
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(editor->presets.menuExtras, 5);
    const auto ticked = [&] {
        box->openPopup();
        std::vector<std::string> shown;
        for (int i = 0; i < box->getNbEntries(); ++i)
            if (box->showsCheckMark(i)) shown.push_back(box->getEntry(i)->title);
        box->dismiss();
        return shown;
    };
    EXPECT_TRUE(ticked().empty());
    choose("B");
    EXPECT_EQ(ticked(), std::vector<std::string>{"B"});
    choose("Load Preset...");
    EXPECT_TRUE(ticked().empty());
    EXPECT_EQ(box->getCurrent(), -1) << "the next opening highlights no action";
    choose("A");
    EXPECT_EQ(ticked(), std::vector<std::string>{"A"});
    // A preset of a folder's sub-menu leaves no entry of the menu ticked.
    COptionMenu* user = box->getSubMenu(indexOf("User"));
    ASSERT_NE(user, nullptr);
    box->choose(user, 0);
    EXPECT_TRUE(ticked().empty());
}

TEST_F(PresetsTest, PresetFolderPathFillsOnlyAnEmptyTextWithItsOwnSubFolder)
{
    struct Case {
        const char* preference;  // null: none, so the user's folder (none here), else the machine's
        const char* subFolder;
        const char* before;
        std::string expected;
    } cases[] = {
        {"/p/presets", "Scales", "", "/p/presets/Scales/"},
        {"/p/presets/", "Scales", "", "/p/presets/Scales/"},
        {nullptr, "Macro Presets", "", editor->machineFolder + "Macro Presets/"},
        {"/p/presets/", nullptr, "", "/p/presets/"},
        {"/p/presets/", "Scales", "/already/", "/already/"},
    };
    for (const Case& c : cases) {
        preferences->setPreferenceString("PresetFolder", c.preference ? c.preference : "");
        std::string text = c.before;
        editor->presets.presetFolderPath(text, c.subFolder);
        EXPECT_EQ(text, c.expected) << (c.preference ? c.preference : "machine");
    }
    editor->userFolder = "/u/presets/";
    preferences->setPreferenceString("PresetFolder", "");
    std::string text;
    editor->presets.presetFolderPath(text, "Macro Presets");
    EXPECT_EQ(text, "/u/presets/Macro Presets/");
}

TEST(PresetFolders, AppendSlashEndsEveryFolderTextWithOne)
{
    for (const auto& [given, expected] :
         std::vector<std::pair<std::string, std::string>>{{"/a", "/a/"}, {"/a/", "/a/"}, {"", "/"}}) {
        std::string text = given;
        appendSlash(text);
        EXPECT_EQ(text, expected);
    }
}

}  // namespace
