// The client editor on the client effect, headless: typed entry with links,
// the Retuning Method menu, snapping and the status line against a test
// master, "Export SysEx..." through the dialog fake, and the editor's
// settings in the state.
#include "client/editor/PlugEd.h"

#include "Libraries/PlugBase/MidiMap.h"
#include "Libraries/PlugBase/VaneGlobalPreferences.h"
#include "Libraries/UI/Statics/PresetFolders.h"
#include "Libraries/UI/Widgets/Buttons/KickButtons.h"
#include "Platform/kit/CFrame.h"
#include "Platform/kit/COptionMenu.h"
#include "Platform/kit/HeadlessFrameBackend.h"
#include "Platform/os/Alerts.h"
#include "Platform/os/BundleResources.h"
#include "Libraries/UI/Statics/ProductManual.h"
#include "tests/support/BundleManual.h"
#include "Platform/midiport/FakeMidiPorts.h"
#include "Platform/os/DesktopFileDialogs.h"
#include "Platform/os/FileDialogs.h"
#include "client/editor/ClientPreferences.h"
#include "client/engine/ClientHost.h"
#include "client/engine/TestMaster.h"
#include "tests/Platform/os/HeldDialog.h"
#include "tests/support/FakeDocumentOpener.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <map>
#include <memory>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using SetByte = void (*)(signed char);
using SetDouble = void (*)(double);

// The test master with the keyboard mapping the snapping reads.
struct MappedMaster : TestMaster {
    SetByte setMapStartKey = find<SetByte>("Orvix_SetMapStartKey");
    SetByte setMapSize = find<SetByte>("Orvix_SetMapSize");
    SetDouble setPeriodRatio = find<SetDouble>("Orvix_SetPeriodRatio");

    void publishTwelveTone(int startKey, int size)
    {
        twelveTet();
        publish();
        clearFilter();
        setMapStartKey(static_cast<signed char>(startKey));
        setMapSize(static_cast<signed char>(size));
        setPeriodRatio(2.0);
    }
};

// The bundle's resources (layout, preference schema) for the editors made
// while it lives.
struct BundleResources {
    BundleResources() { setBundleContentsFolder(std::string(ORVIX_CLIENT_BUNDLE) + "/Contents"); }
    ~BundleResources() { setBundleContentsFolder({}); }
};

struct EditorFixture : ::testing::Test {
    EditorFixture()
    {
        ClientHost::sent.clear();
        setFileDialogs(&dialogs);
        Alerts::getInstance().takeAll();
    }
    ~EditorFixture() override { setFileDialogs(nullptr); }

    PlugEd& editor() { return *static_cast<PlugEd*>(plug->getEditor()); }
    double plain(int index) { return plug->getPlain(index); }
    void set(int index, double value) { plug->setParameter(index, plug->toNormalised(index, float(value))); }
    void open() { editor().open(&window); }
    // Output ports "Synth A" and "Synth B" on the system, MTS sysex, the editor open.
    void openWithPorts(FakeMidiSystem& system)
    {
        system.setPorts(MidiPort::Direction::output, {"Synth A", "Synth B"});
        plug->setOutputPort(system.factory()(MidiPort::Direction::output, "RtMidi Output Client"));
        set(kRetuningMethod, kMethodMtsSysex);
        open();
    }
    // Drags the value field of tag up by moves steps of 10 pixels and lets
    // go where it started; false without the field.
    bool dragFieldUp(int tag, int moves)
    {
        const int index = editor().findNextIndexWithTag(tag, -1);
        if (index < 0) return false;
        CControl* field = editor().getControl(index);
        const CRect area = field->getViewSize();
        CPoint start{(area.left + area.right) / 2, (area.top + area.bottom) / 2};
        field->onMouseDown(start, kLButton);
        for (int step = 1; step <= moves; ++step) {
            CPoint moved{start.x, start.y - 10 * step};
            field->onMouseMoved(moved, kLButton);
        }
        field->onMouseUp(start, kLButton);
        return true;
    }
    // The open editor's preset menu opened by a click, with the index of
    // its "Read manual..." entry (-1 without it); null without the menu.
    COptionMenu* openedPresetMenu(int& manual)
    {
        // The tick fills the preset menu. It runs once per clock tick (a
        // millisecond here): a call within the tick that opened the editor
        // does nothing, so the calls go on until one has filled it, within a
        // bound. (A tick may lay the editor out anew: the menu is looked up
        // after each.)
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        COptionMenu* menu = nullptr;
        do {
            editor().doIdleStuff();
            const int at = editor().findNextIndexWithTag(kGUIPresetMenu, -1);
            menu = at >= 0 ? dynamic_cast<COptionMenu*>(editor().getControl(at)) : nullptr;
        } while ((!menu || menu->getNbEntries() == 0) && std::chrono::steady_clock::now() < deadline);
        manual = -1;
        if (!menu) return nullptr;
        for (int i = 0; i < menu->getNbEntries(); ++i)
            if (menu->getEntry(i)->title == "Read manual...") manual = i;
        CPoint press(menu->getViewSize().left + 2, menu->getViewSize().top + 2);
        menu->onMouseDown(press, kLButton);
        return menu;
    }

    BundleResources bundle;  // before the effect, which builds its editor
    ManualIdleTimer idleTimer;
    FakeFileDialogs dialogs;
    std::unique_ptr<Plug> plug = std::make_unique<Plug>(&ClientHost::callback, &makeClientEditor);
    int window = 0;
};

// A control as the layout's widgets report a change.
void change(PlugEd& editor, int tag, float value)
{
    CControl control(CRect(), &editor, tag);
    control.setValue(value);
    editor.valueChanged(&control);
}

}  // namespace

TEST_F(EditorFixture, TypedEntryFollowsEachTagsRuleAndTheLinks)
{
    const double fifth = 12.0 * std::log2(1.5);
    struct Case {
        int tag;
        const char* text;
        bool inLink, hex;
        int checked;
        double expected;
        int partner;
        double partnerExpected;
    };
    const Case cases[] = {
        {kPBUpRange, "3/2", true, false, kPBUpRange, fifth, kPBDownRange, fifth},
        {kPBDownRange, "2", true, false, kPBDownRange, 2.0, kPBUpRange, 2.0},
        {kPBUpRange, "3/2", false, false, kPBUpRange, fifth, kPBDownRange, 0.0},
        {kPBUpRange, "-3/2", true, false, kPBUpRange, 0.0, kPBDownRange, 0.0},  // refused: nothing moves
        {kChanLo, "16", false, false, kChanLo, 15.0, -1, 0.0},
        {kChanLo, "20", false, false, kChanLo, 15.0, -1, 0.0},
        {kSysexDeviceID1, "7F", false, true, kSysexDeviceID1, 128.0, -1, 0.0},
        {kTuningBankNum, "off", false, false, kTuningBankNum, 0.0, -1, 0.0},
        {kTuningBankNum, "5", false, false, kTuningBankNum, 6.0, -1, 0.0},
        {kGlideTime, "250", false, false, kGlideTime, 0.25, -1, 0.0},
    };
    for (const Case& c : cases) {
        set(kPBUpRange, 0.0);
        set(kPBDownRange, 0.0);
        set(kTuningBankNum, 3.0);
        change(editor(), kPBInLink, c.inLink ? 1.0f : 0.0f);
        editor().setDeviceIdHex(c.hex);
        editor().setParameterFromText(c.tag, c.text, false);
        EXPECT_NEAR(plain(c.checked), c.expected, 1e-4) << c.tag << " " << c.text;
        if (c.partner >= 0) {
            EXPECT_NEAR(plain(c.partner), c.partnerExpected, 1e-4) << c.tag << " " << c.text;
        }
    }
    char text[256] = {};
    editor().setDeviceIdHex(true);
    editor().getDisplayText(kSysexDeviceID1, text, 0, -1);
    EXPECT_STREQ(text, "7Fh (ALL)");
}

TEST_F(EditorFixture, InstrumentRangesMoveTogetherWhenLinked)
{
    change(editor(), kPBOutLink, 1.0f);
    editor().setParameterFromText(kInstPBUpRange, "24", false);
    EXPECT_EQ(plain(kInstPBUpRange), 24.0);
    EXPECT_EQ(plain(kInstPBDownRange), 24.0);
    change(editor(), kPBInLink, 1.0f);
    change(editor(), kPBDownRange, 0.25f);  // a drag on one range moves both
    EXPECT_NEAR(plain(kPBUpRange), 24.0, 1e-4);
}

TEST_F(EditorFixture, MethodMenuSkipsItsBlankEntry)
{
    struct Case {
        float menuIndex;
        int method;
    };
    for (const Case c : {Case{2, kMethodVstDetune}, Case{4, kMethodFb01}, Case{5, kMethodWaldorf},
                         Case{3, kMethodWaldorf}, Case{0, kMethodMidiPB}}) {
        COptionMenu menu(CRect(), &editor(), kRetuningMethod);
        for (const char* entry : {"MIDI PB", "MTS Sysex", "VST Detune", "-", "Yamaha FB-01", "Waldorf"})
            menu.addEntry(entry);
        menu.setValue(c.menuIndex);
        editor().valueChanged(&menu);
        EXPECT_EQ(plain(kRetuningMethod), c.method) << c.menuIndex;
    }
}

TEST_F(EditorFixture, SnapsTheIncomingRangeToTheMastersScale)
{
    MappedMaster master;
    ASSERT_TRUE(master.loaded() && master.setMapStartKey && master.setMapSize && master.setPeriodRatio);
    master.publishTwelveTone(60, 12);
    change(editor(), kPBInLink, 1.0f);
    struct Case {
        double range, snapped;
    };
    for (const Case c : {Case{2.5, 2.0}, Case{13.2, 13.0}}) {
        set(kPBUpRange, c.range);
        editor().snapBendRange(kPBUpRangeSnap);
        EXPECT_NEAR(plain(kPBUpRange), c.snapped, 1e-4) << c.range;
        EXPECT_NEAR(plain(kPBDownRange), c.snapped, 1e-4) << c.range;  // the link
    }
    // An empty mapping has nothing to snap to: the range stays.
    master.setMapSize(0);
    set(kPBUpRange, 2.5);
    editor().snapBendRange(kPBUpRangeSnap);
    EXPECT_NEAR(plain(kPBUpRange), 2.5, 1e-4);
}

TEST_F(EditorFixture, StatusLineShowsDisconnectedAtTheNextIdleOnceTheMasterIsGone)
{
    MappedMaster master;
    ASSERT_TRUE(master.loaded());
    master.publishTwelveTone(60, 12);
    open();
    EXPECT_EQ(editor().connectionText(), "CONNECTED");
    EXPECT_EQ(editor().connectionColour(), 2648139u);
    master.deregisterMaster();
    EXPECT_EQ(editor().connectionText(), "CONNECTED");  // until the idle looks
    editor().idle();
    EXPECT_EQ(editor().connectionText(), "DISCONNECTED");
    EXPECT_EQ(editor().connectionColour(), 9124367u);
    editor().close();
}

TEST_F(EditorFixture, ExportWritesTheEffectsDumpThroughTheDialog)
{
    MappedMaster master;
    ASSERT_TRUE(master.loaded() && master.setScaleName);
    master.detune(61, 30.0);
    master.publish();
    master.setScaleName("../Just/.fifths");
    set(kRetuningMethod, kMethodMtsSysex);
    set(kSysexMode, kSysexSingleNote);
    set(kSingleLimit, 10);
    // A block reads the master's tuning into the effect.
    std::vector<float> left(64), right(64);
    float* outputs[2] = {left.data(), right.data()};
    plug->processFloat(nullptr, outputs, 64, 0.0);

    const auto folder = std::filesystem::temp_directory_path() / ("client-editor-export-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "out.syx").string();
    dialogs.answer = {path};
    editor().exportSysex();

    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].title, "Choose destination filename");
    EXPECT_EQ(dialogs.requests[0].defaultName, "Just.fifths.syx");
    std::vector<unsigned char> expected;
    plug->collectExportSysex(expected);
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, expected);
    EXPECT_EQ(std::count(written.begin(), written.end(), 0xF0), 13);  // 128 keys, 10 a message
    ASSERT_GE(written.size(), 8u);
    EXPECT_EQ(written[4], 0x02);  // single-note tuning change
    std::filesystem::remove_all(folder);

    // A cancelled dialog writes nothing.
    dialogs.answer.clear();
    editor().exportSysex();
    EXPECT_EQ(dialogs.requests.size(), 2u);
}

// The desktop dialog runs beside the editor: while its program waits for the
// user the editor's idle goes on (the status line sees the master go) and no
// second dialog opens; the dump is written when the program answers; closing
// the editor ends an open dialog's program, whose answer never comes.
TEST_F(EditorFixture, ExportRunsBesideTheEditorWithTheDesktopDialog)
{
    MappedMaster master;
    ASSERT_TRUE(master.loaded());
    master.publishTwelveTone(60, 12);
    set(kRetuningMethod, kMethodMtsSysex);
    const auto folder = std::filesystem::temp_directory_path() / ("client-editor-beside-" + std::to_string(::getpid()));
    HeldDialog held((folder / "bin").string());
    auto desktop = std::make_unique<DesktopFileDialogs>();
    setFileDialogs(desktop.get());
    open();
    const std::string path = (folder / "later.syx").string();

    editor().exportSysex();
    held.waitUntilRunning();
    master.deregisterMaster();
    editor().idle();
    EXPECT_EQ(editor().connectionText(), "DISCONNECTED");
    editor().exportSysex();  // refused: the first is open
    EXPECT_TRUE(held.running());
    EXPECT_FALSE(std::filesystem::exists(path));
    held.release(path + "\n");
    while (desktop->isOpen()) {
        editor().idle();
        sched_yield();
    }
    EXPECT_GT(std::filesystem::file_size(path), 0u);

    std::filesystem::remove(path);
    editor().exportSysex();
    held.waitUntilRunning();
    editor().close();
    EXPECT_FALSE(desktop->isOpen());
    held.waitUntilEnded();
    desktop.reset();  // its reapers are done
    setFileDialogs(&dialogs);
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "the dialog program was left to reap";
    EXPECT_FALSE(std::filesystem::exists(path));
    std::filesystem::remove_all(folder);
}

TEST_F(EditorFixture, SettingsTravelWithTheState)
{
    change(editor(), kPBInLink, 1.0f);
    change(editor(), kPBOutLink, 1.0f);
    editor().setDeviceIdHex(true);
    void* data = nullptr;
    const int32_t size = plug->getChunk(&data, false);
    ASSERT_GT(size, 0);
    const std::vector<char> chunk(static_cast<char*>(data), static_cast<char*>(data) + size);

    Plug other(&ClientHost::callback, &makeClientEditor);
    auto& otherEditor = *static_cast<PlugEd*>(other.getEditor());
    EXPECT_FALSE(otherEditor.inLink());
    ASSERT_EQ(other.setChunk(const_cast<char*>(chunk.data()), size, false), size);
    EXPECT_TRUE(otherEditor.inLink());
    EXPECT_TRUE(otherEditor.outLink());
    EXPECT_TRUE(otherEditor.deviceIdHex());
    EXPECT_EQ(otherEditor.selectedPortName(), "HOST");
    char text[256] = {};
    other.getDisplayText(kMidiOut, text, false, -1);
    EXPECT_STREQ(text, "HOST");
}

TEST_F(EditorFixture, PresetFolderAndLearnedControllersAreKept)
{
    std::string folder;
    ASSERT_TRUE(clientPreferences().getPreferenceString("PresetFolder", folder));
    EXPECT_EQ(folder, userProductPresetsFolder("Orvix MIDI Client"));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    // "Save Preset..." starts there, not in the machine's folder.
    change(editor(), editor().editorTags().save, 1.0f);
    ASSERT_FALSE(dialogs.requests.empty());
    EXPECT_EQ(dialogs.requests.back().style, FileDialogStyle::saveFile);
    EXPECT_EQ(dialogs.requests.back().initialFolder + "/", folder);

    MidiMap::instance().assign(kBypass, 20);
    const auto stored =
        std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "Orvix" / "com.halvane.OrvixMidiClient.json";
    std::ifstream in(stored);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("MIDIMap"), std::string::npos);
    MidiMap::instance().forgetParameter(kBypass);
}

namespace {

// The editor with a record of what the layout asked it to make.
class RecordingEd : public PlugEd {
public:
    using PlugEd::PlugEd;
    struct Element {
        std::string name;
        int tag;  // -1 for an element without a tag
        CRect rect;
    };
    CView* createView(const char* name, const CRect& rect, CControlListener* listener, int tag,
                      CViewContainer* container, const CPoint& offset, const CPoint& handleOffset,
                      char** attributes) override
    {
        const char* text = getStringAttribute(attributes, "text");
        elements.push_back({name, getAttribute(attributes, "tag") ? tag : -1, rect});
        if (tag == kRetuningMethod && text) methodMenuText = text;
        return PlugEd::createView(name, rect, listener, tag, container, offset, handleOffset, attributes);
    }
    std::vector<Element> elements;
    std::string methodMenuText;
};

bool overlaps(const CRect& a, const CRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

TEST(ClientLayout, NamesEveryControlOnceWithinTheEditorAndWithoutOverlaps)
{
    BundleResources bundle;
    ManualIdleTimer idleTimer;
    Plug plug(&ClientHost::callback);
    auto* editor = new RecordingEd(&plug, &clientPreferences());
    plug.setEditor(editor);
    int window = 0;
    editor->open(&window);

    // Every element makes its view and reads all its attributes.
    EXPECT_EQ(editor->layoutReports, std::vector<std::string>{});
    std::map<int, int> tagCount;
    std::map<std::string, int> typeCount;
    for (const auto& e : editor->elements) {
        if (e.tag >= 0) ++tagCount[e.tag];
        ++typeCount[e.name];
        EXPECT_GE(e.rect.left, 0) << e.name << " " << e.tag;
        EXPECT_GE(e.rect.top, 0) << e.name << " " << e.tag;
        EXPECT_LE(e.rect.right, PlugEd::kWidth) << e.name << " " << e.tag;
        EXPECT_LE(e.rect.bottom, PlugEd::kHeight) << e.name << " " << e.tag;
        EXPECT_GT(e.rect.width(), 0) << e.name << " " << e.tag;
    }
    for (int tag = 0; tag < kNumParams; ++tag) {
        if (tag == kSysexDeviceID2 || tag == kSysexDeviceID3) continue;  // not shown
        EXPECT_EQ(tagCount[tag], 1) << "parameter " << tag;
    }
    for (int tag : {kPBInLink, kPBOutLink, kPBUpRangeSnap, kPBDownRangeSnap, kGUIMidiOut, kGUIWaldorfMidiOut,
                    kGUIPanicMenu, kGUIPresetMenu, kGUIConnectionInfo, kGUIUndo, kGUIRedo})
        EXPECT_EQ(tagCount[tag], 1) << "editor tag " << tag;
    EXPECT_EQ(typeCount["ConnectionInfoText"], 1);
    EXPECT_EQ(typeCount["ToolTips"], 1);
    EXPECT_EQ(typeCount["nResizeBox"], 1);
    EXPECT_EQ(typeCount["MidiPortSelect"], 2);
    // The menu's fourth entry is the non-selectable one the method mapping skips.
    EXPECT_EQ(editor->methodMenuText, "MIDI PB\\nMTS Sysex\\nVST Detune\\n-\\nYamaha FB-01\\nWaldorf");

    // Labels sit beside their controls, never over another element.
    for (size_t i = 0; i < editor->elements.size(); ++i)
        for (size_t j = i + 1; j < editor->elements.size(); ++j)
            EXPECT_FALSE(overlaps(editor->elements[i].rect, editor->elements[j].rect))
                << editor->elements[i].name << " " << editor->elements[i].tag << " and " << editor->elements[j].name
                << " " << editor->elements[j].tag;
    editor->close();
}

// Dragging a stepped field moves by whole steps of its parameter: 400 pixels
// of travel cross the whole range (one step per 400 / (maximum - minimum)
// pixels), up raises the value, and the host hears one balanced gesture.
TEST_F(EditorFixture, DraggingASteppedFieldMovesByWholeSteps)
{
    struct Case {
        int tag;
        double start;
        int travel;  // pixels, negative is up
        double expected;
    };
    const Case cases[] = {
        {kInstPBUpRange, 12, -40, 21},   // 0..96: 4.17 px a step
        {kInstPBUpRange, 12, 6, 11},
        {kInstPBDownRange, 0, -5, 1},
        {kTuningProgNum, 0, -40, 12},    // 0..127: 3.15 px a step
        {kTuningProgNum, 5, 10, 2},
        {kTuningBankNum, 0, -40, 12},    // 0..128
        {kChanLo, 0, -30, 1},            // 0..16: 25 px a step
        {kChanHi, 15, 60, 13},           // 0..15: 26.7 px a step
        {kSysexDeviceID1, 1, -40, 13},   // 1..128
        {kSingleLimit, 1, -40, 13},      // 1..127
        {kMPEVoices, 15, 30, 14},        // 1..15: 28.6 px a step
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        set(c.tag, c.start);
        const int index = editor().findNextIndexWithTag(c.tag, -1);
        ASSERT_GE(index, 0);
        CControl* field = editor().getControl(index);
        field->setValue(float(c.start));  // as the editor's next tick shows it: the step number
        const CRect area = field->getViewSize();
        CPoint where{(area.left + area.right) / 2, (area.top + area.bottom) / 2};
        field->onMouseDown(where, kLButton);
        CPoint moved{where.x, where.y + c.travel};
        field->onMouseMoved(moved, kLButton);
        field->onMouseUp(moved, kLButton);
        EXPECT_NEAR(plain(c.tag), c.expected, 1e-3);
    }
    editor().close();
}

// A reset click on a stepped field brings back the parameter's default: the
// field's default is a step number, as its value is.
TEST_F(EditorFixture, AResetClickOnASteppedFieldBringsBackItsDefault)
{
    struct Case {
        int tag;
        double moved;
        double fallback;
    };
    const Case cases[] = {{kInstPBUpRange, 40, 12}, {kInstPBDownRange, 3, 12}, {kMPEVoices, 4, 15}};
    open();
    editor().idle();  // lays the editor out
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        set(c.tag, c.moved);
        const int index = editor().findNextIndexWithTag(c.tag, -1);
        ASSERT_GE(index, 0);
        CControl* field = editor().getControl(index);
        field->setValue(float(c.moved));
        const CRect area = field->getViewSize();
        CPoint where{(area.left + area.right) / 2, (area.top + area.bottom) / 2};
        field->onMouseDown(where, kLButton | kControl);
        field->onMouseUp(where, kLButton | kControl);
        EXPECT_NEAR(plain(c.tag), c.fallback, 1e-3);
    }
    editor().close();
}

// Every edit of a host parameter reaches the host as one balanced gesture,
// whether it is a menu choice or a drag; the editor's own tags never reach
// it.
TEST_F(EditorFixture, HostHearsBalancedGesturesForParametersOnly)
{
    using Edits = std::vector<std::pair<char, int>>;
    open();
    ClientHost::edits.clear();
    change(editor(), kVoiceMode, 2.0f);  // a menu choice
    EXPECT_EQ(ClientHost::edits, (Edits{{'b', kVoiceMode}, {'a', kVoiceMode}, {'e', kVoiceMode}}));

    ClientHost::edits.clear();
    change(editor(), kRetuningMethod, 1.0f);  // the method menu's own path
    EXPECT_EQ(ClientHost::edits,
              (Edits{{'b', kRetuningMethod}, {'a', kRetuningMethod}, {'e', kRetuningMethod}}));

    // A click on the link toggle is the editor's own business.
    ClientHost::edits.clear();
    const int link = editor().findNextIndexWithTag(kPBInLink, -1);
    ASSERT_GE(link, 0);
    CControl* toggle = editor().getControl(link);
    CPoint where{toggle->getViewSize().left + 2, toggle->getViewSize().top + 2};
    toggle->onMouseDown(where, kLButton);
    toggle->onMouseUp(where, kLButton);
    EXPECT_EQ(ClientHost::edits, Edits{});

    // A drag is one gesture however many values it passes.
    ClientHost::edits.clear();
    ASSERT_TRUE(dragFieldUp(kTuningProgNum, 3));
    ASSERT_GE(ClientHost::edits.size(), 3u);
    EXPECT_EQ(ClientHost::edits.front(), (std::pair<char, int>{'b', kTuningProgNum}));
    EXPECT_EQ(ClientHost::edits.back(), (std::pair<char, int>{'e', kTuningProgNum}));
    for (size_t i = 1; i + 1 < ClientHost::edits.size(); ++i)
        EXPECT_EQ(ClientHost::edits[i], (std::pair<char, int>{'a', kTuningProgNum}));
    editor().close();
}

// UNDO and REDO show whether they can act: a button that cannot stops
// taking clicks and dims its text, and takes the layout's colour back once
// it can.
TEST_F(EditorFixture, UndoAndRedoShowWhetherTheyCanAct)
{
    open();
    editor().doIdleStuff();  // the first tick lays the editor out
    auto button = [&](int tag) {
        const int at = editor().findNextIndexWithTag(tag, -1);
        return at >= 0 ? dynamic_cast<nTTKickButton*>(editor().getControl(at)) : nullptr;
    };
    nTTKickButton* undo = button(kGUIUndo);
    nTTKickButton* redo = button(kGUIRedo);
    ASSERT_NE(undo, nullptr);
    ASSERT_NE(redo, nullptr);
    const uint32_t layoutColour = 0xff808080;  // the text buttons' off colour: the layout names none
    auto expectShown = [&](const char* step, bool undoActs, bool redoActs) {
        EXPECT_EQ(undo->isActive(), undoActs) << step;
        EXPECT_EQ(redo->isActive(), redoActs) << step;
        EXPECT_EQ(undo->getOffColour() == layoutColour, undoActs) << step;
        EXPECT_EQ(redo->getOffColour() == layoutColour, redoActs) << step;
    };
    // A click on a button through the window, as the pointer gives it.
    auto press = [&](nTTKickButton* button) {
        const CRect area = button->getViewSize();
        CPoint where{(area.left + area.right) / 2, (area.top + area.bottom) / 2};
        editor().getFrame()->onMouseDown(where, kLButton);
        editor().getFrame()->onMouseUp(where, kLButton);
    };
    auto gesturesOf = [](int tag) {
        return std::count_if(ClientHost::edits.begin(), ClientHost::edits.end(),
                             [tag](const auto& edit) { return edit.second == tag; });
    };
    expectShown("opened", false, false);
    // A dimmed button takes the click and does nothing, not even an edit
    // gesture.
    ClientHost::edits.clear();
    press(undo);
    press(redo);
    EXPECT_EQ(gesturesOf(kGUIUndo) + gesturesOf(kGUIRedo), 0);
    expectShown("dimmed pressed", false, false);

    // A drag of a value field is one undo step.
    ASSERT_TRUE(dragFieldUp(kTuningProgNum, 2));
    expectShown("dragged", true, false);

    press(redo);
    expectShown("dimmed redo pressed", true, false);
    press(undo);
    expectShown("undone", false, true);
    press(redo);
    expectShown("redone", true, false);
    editor().close();
}

// A right click on a value field offers MIDI learn, as on every other
// control of a host parameter, instead of starting a fine drag.
TEST_F(EditorFixture, ARightClickOnAValueFieldOffersMidiLearn)
{
    open();
    const int index = editor().findNextIndexWithTag(kTuningProgNum, -1);
    ASSERT_GE(index, 0);
    const CRect area = editor().getControl(index)->getViewSize();
    CPoint where{(area.left + area.right) / 2, (area.top + area.bottom) / 2};
    EXPECT_EQ(editor().getFrame()->onMouseDown(where, kRButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    editor().close();
}

TEST_F(EditorFixture, HelpLineSaysWhatTheControlUnderThePointerDoes)
{
    open();
    const int index = editor().findNextIndexWithTag(kBypass, -1);
    ASSERT_GE(index, 0);
    const CRect area = editor().getControl(index)->getViewSize();
    auto* backend = static_cast<HeadlessFrameBackend*>(editor().getFrame()->getBackend());
    backend->pointer = CPoint{(area.left + area.right) / 2, (area.top + area.bottom) / 2};
    editor().doIdleStuff();
    EXPECT_EQ(editor().helpText(), "Click to soft-bypass the plugin.");
    editor().close();
}

TEST_F(EditorFixture, PortMenuOpensTheChosenPortAndAStatesPortAtTheNextIdle)
{
    FakeMidiSystem system;
    openWithPorts(system);
    ASSERT_TRUE(editor().selectPortByName("Synth B"));
    EXPECT_EQ(editor().selectedPortName(), "Synth B");
    EXPECT_EQ(plug->outputPortIndex(), 1);
    EXPECT_NE(system.openPort(MidiPort::Direction::output, "Synth B"), nullptr);
    ASSERT_TRUE(editor().selectPortByName(nullptr));
    EXPECT_EQ(editor().selectedPortName(), "HOST");
    EXPECT_EQ(plug->outputPortIndex(), -1);
    ASSERT_TRUE(editor().selectPortByName("Synth A"));

    // The device goes away: output and menu go back to the host.
    ASSERT_TRUE(editor().selectPortByName("Synth B"));
    system.setPorts(MidiPort::Direction::output, {"Synth A"});
    plug->idle();
    EXPECT_EQ(plug->outputPortIndex(), -1);
    EXPECT_EQ(editor().selectedPortName(), "HOST");
    system.setPorts(MidiPort::Direction::output, {"Synth A", "Synth B"});
    ASSERT_TRUE(editor().selectPortByName("Synth A"));

    void* data = nullptr;
    const int32_t size = plug->getChunk(&data, false);
    const std::vector<char> chunk(static_cast<char*>(data), static_cast<char*>(data) + size);
    editor().close();
    Plug other(&ClientHost::callback, &makeClientEditor);
    other.setOutputPort(system.factory()(MidiPort::Direction::output, "RtMidi Output Client"));
    ASSERT_EQ(other.setChunk(const_cast<char*>(chunk.data()), size, false), size);
    EXPECT_EQ(other.outputPortIndex(), -1);  // the engine takes it at its next idle
    other.idle();
    EXPECT_EQ(other.outputPortIndex(), 0);
    EXPECT_EQ(static_cast<PlugEd*>(other.getEditor())->selectedPortName(), "Synth A");
    plug->setOutputPort(nullptr);  // the fake system goes first
}

// The effect's state as the host would store it.
std::vector<char> chunkOf(Plug& effect)
{
    void* data = nullptr;
    const int32_t size = effect.getChunk(&data, false);
    return {static_cast<char*>(data), static_cast<char*>(data) + size};
}

TEST_F(EditorFixture, APortThatFailsToOpenLeavesTheOutputWithTheHost)
{
    FakeMidiSystem system;
    openWithPorts(system);
    system.failOpens = true;
    Alerts::getInstance().takeAll();
    ASSERT_TRUE(editor().selectPortByName("Synth B"));
    EXPECT_EQ(Alerts::getInstance().takeAll().size(), 1u);  // the engine says why
    EXPECT_EQ(plug->outputPortIndex(), -1);
    EXPECT_EQ(editor().selectedPortName(), "HOST");
    // The saved state names the host too: a later load with the port working stays with the host.
    const std::vector<char> saved = chunkOf(*plug);
    editor().close();
    system.failOpens = false;
    Plug other(&ClientHost::callback, &makeClientEditor);
    other.setOutputPort(system.factory()(MidiPort::Direction::output, "RtMidi Output Client"));
    ASSERT_EQ(other.setChunk(const_cast<char*>(saved.data()), int32_t(saved.size()), false), int32_t(saved.size()));
    other.idle();
    EXPECT_EQ(other.outputPortIndex(), -1);
    EXPECT_EQ(static_cast<PlugEd*>(other.getEditor())->selectedPortName(), "HOST");
    plug->setOutputPort(nullptr);  // the fake system goes first
}

TEST_F(EditorFixture, AStateLoadedOnAnotherThreadIsReadOnTheEditorsThread)
{
    FakeMidiSystem system;
    openWithPorts(system);
    ASSERT_TRUE(editor().selectPortByName("Synth B"));
    const std::vector<char> withB = chunkOf(*plug);
    ASSERT_TRUE(editor().selectPortByName("Synth A"));

    std::thread host([&] { EXPECT_EQ(plug->setChunk(const_cast<char*>(withB.data()), int32_t(withB.size()), false), int32_t(withB.size())); });
    host.join();
    EXPECT_EQ(editor().selectedPortName(), "Synth A");  // untouched by the host's thread
    // A state saved before the editor read them keeps the loaded settings.
    const std::vector<char> saved = chunkOf(*plug);
    Plug other(&ClientHost::callback, &makeClientEditor);
    ASSERT_EQ(other.setChunk(const_cast<char*>(saved.data()), int32_t(saved.size()), false), int32_t(saved.size()));
    EXPECT_EQ(static_cast<PlugEd*>(other.getEditor())->selectedPortName(), "Synth B");

    editor().idle();
    EXPECT_EQ(editor().selectedPortName(), "Synth B");
    plug->idle();
    EXPECT_EQ(plug->outputPortIndex(), 1);
    editor().close();
    plug->setOutputPort(nullptr);  // the fake system goes first
}

// A project loaded on a host thread while no window is open: the closed
// editor's idle step reads the parked settings, and the effect opens their
// port without waiting for the editor to open.
TEST_F(EditorFixture, AStateLoadedOnAnotherThreadWhileClosedOpensItsPortAtTheIdleSteps)
{
    FakeMidiSystem system;
    openWithPorts(system);
    ASSERT_TRUE(editor().selectPortByName("Synth B"));
    const std::vector<char> withB = chunkOf(*plug);
    ASSERT_TRUE(editor().selectPortByName(nullptr));
    editor().close();

    const int32_t size = int32_t(withB.size());
    std::thread host([&] { EXPECT_EQ(plug->setChunk(const_cast<char*>(withB.data()), size, false), size); });
    host.join();
    EXPECT_EQ(editor().selectedPortName(), "HOST");  // parked for the idle step
    ASSERT_TRUE(idleTimer.source.fire());  // the editor reads the settings
    ASSERT_TRUE(idleTimer.source.fire());  // the effect offers their port to the menu
    EXPECT_EQ(editor().selectedPortName(), "Synth B");
    EXPECT_EQ(plug->outputPortIndex(), 1);
    EXPECT_TRUE(editor().isClosed());
    plug->setOutputPort(nullptr);  // the fake system goes first
}

// A preset loaded with the editor open: the link buttons show its links.
TEST_F(EditorFixture, SettingsReadWithTheEditorOpenShowTheLinks)
{
    const std::vector<char> unlinked = chunkOf(*plug);
    change(editor(), kPBInLink, 1.0f);
    change(editor(), kPBOutLink, 1.0f);
    const std::vector<char> linked = chunkOf(*plug);
    open();
    for (const auto& [state, shown] : {std::pair{&unlinked, 0.0f}, std::pair{&linked, 1.0f}}) {
        const int32_t size = int32_t(state->size());
        ASSERT_EQ(plug->setChunk(const_cast<char*>(state->data()), size, false), size);
        for (int tag : {int(kPBInLink), int(kPBOutLink)}) {
            const int index = editor().findNextIndexWithTag(tag, -1);
            ASSERT_GE(index, 0) << tag;
            EXPECT_EQ(editor().getControl(index)->getValue(), shown) << tag;
        }
    }
    editor().close();
}

TEST_F(EditorFixture, ControlShiftClickOnTheDeviceIdShowsItInHexadecimal)
{
    set(kSysexDeviceID1, 128.0);
    open();
    const int index = editor().findNextIndexWithTag(kSysexDeviceID1, -1);
    ASSERT_GE(index, 0);
    CControl* field = editor().getControl(index);
    CPoint where{field->getViewSize().left + 2, field->getViewSize().top + 2};
    field->onMouseDown(where, kLButton | kShift | kControl);
    EXPECT_TRUE(editor().deviceIdHex());
    char text[256] = {};
    editor().getDisplayText(kSysexDeviceID1, text, 0, -1);
    EXPECT_STREQ(text, "7Fh (ALL)");
    editor().getEditText(kSysexDeviceID1, text, 0);
    EXPECT_STREQ(text, "7F");
    editor().setParameterFromText(kSysexDeviceID1, "10", true);
    EXPECT_EQ(plain(kSysexDeviceID1), 17.0);  // 10h + 1
    editor().close();
}

TEST_F(EditorFixture, PanicChoiceReachesTheEngineAndPresetMenuOffersExportForMtsOnly)
{
    change(editor(), kPanicMenu, 1.0f);  // "Send all notes off"
    std::vector<float> left(64), right(64);
    float* outputs[2] = {left.data(), right.data()};
    plug->processFloat(nullptr, outputs, 64, 0.0);
    int allNotesOff = 0;
    for (const SentEvent& e : ClientHost::sent)
        if ((e.status() & 0xF0) == 0xB0 && e.bytes[1] == 123) ++allNotesOff;
    EXPECT_EQ(allNotesOff, 16);

    auto lastEntries = [this](int method) {
        set(kRetuningMethod, method);
        COptionMenu menu(CRect(), &editor(), kGUIPresetMenu);
        editor().buildPresetMenu(&menu);
        std::vector<std::string> titles;
        for (int i = std::max(0, menu.getNbEntries() - 2); i < menu.getNbEntries(); ++i)
            titles.push_back(menu.getEntry(i)->title);
        return titles;
    };
    EXPECT_EQ(lastEntries(kMethodMtsSysex), (std::vector<std::string>{"Read manual...", "Export SysEx..."}));
    EXPECT_EQ(lastEntries(kMethodMidiPB).back(), "Read manual...");
    EXPECT_NE(lastEntries(kMethodMidiPB).front(), "Export SysEx...");
}

// "Read manual..." opens the client bundle's own manual, the user guide.
TEST_F(EditorFixture, TheBundleCarriesTheManualThatReadManualOpens)
{
    checkBundleManual(manualPath("Orvix MIDI Client"), ORVIX_CLIENT_BUNDLE, "Orvix_MIDI_Client_Manual.html",
                      "<h2>Using it</h2>", "client-editor.png");
}

// Without an opener, or with one that cannot open the manual, "Read
// manual..." says so in an alert that names the manual's file.
TEST_F(EditorFixture, ReadManualWithoutAWorkingOpenerSaysSoAndNamesTheManual)
{
    const struct {
        FakeDocumentOpener::Kind kind;
        const char* says;
    } cases[] = {{FakeDocumentOpener::kMissing, "xdg-open, which opens documents, is not installed"},
                 {FakeDocumentOpener::kFails, "xdg-open could not open it"}};
    open();
    for (const auto& c : cases) {
        FakeDocumentOpener opener(c.kind);
        int manual = -1;
        COptionMenu* menu = openedPresetMenu(manual);
        ASSERT_NE(menu, nullptr);
        ASSERT_GE(manual, 0);
        ASSERT_TRUE(menu->isOpen());
        ASSERT_TRUE(menu->choose(manual));
        // The opener's end is told from beside the editor.
        std::vector<Alert> alerts;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (alerts.empty() && std::chrono::steady_clock::now() < deadline) {
            alerts = Alerts::getInstance().takeAll();
            if (alerts.empty()) sched_yield();
        }
        ASSERT_EQ(alerts.size(), 1u) << c.says << ": no alert came";
        EXPECT_EQ(alerts[0].title, "Orvix MIDI Client");
        EXPECT_NE(alerts[0].message.find(c.says), std::string::npos) << alerts[0].message;
        EXPECT_NE(alerts[0].message.find(manualPath("Orvix MIDI Client")), std::string::npos) << alerts[0].message;
    }
    editor().close();
}

// Chosen from the editor's own preset menu, "Read manual..." opens the
// manual beside the host and loads no preset.
TEST_F(EditorFixture, ReadManualChosenFromThePresetMenuOpensTheManual)
{
    for (const int method : {kMethodMidiPB, kMethodMtsSysex}) {
        set(kRetuningMethod, method);
        open();
        int manual = -1;
        COptionMenu* menu = openedPresetMenu(manual);
        ASSERT_NE(menu, nullptr);
        ASSERT_GE(manual, 0);
        ASSERT_TRUE(menu->isOpen());
        {
            FakeDocumentOpener opener;
            ASSERT_TRUE(menu->choose(manual));
            EXPECT_EQ(opener.openedPath(), manualPath("Orvix MIDI Client")) << method;
        }
        EXPECT_TRUE(Alerts::getInstance().takeAll().empty()) << method;
        editor().close();
    }
}
