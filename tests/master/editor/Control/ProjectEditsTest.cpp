// The master's editor tells the host of every change the project keeps that
// no parameter shows (a display setting, the preset's name), once, and of
// nothing else: opening the editor, idling and loading a state leave the
// host's project clean.
#include "Libraries/UI/Editor/VaneEd.h"
#include "Platform/kit/CTextEdit.h"
#include "master/editor/PlugEd.h"
#include "tests/master/editor/OpenMasterEditor.h"
#include "tests/master/engine/PlugTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace rareri;

namespace {

const auto* const home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

// Project-changed notices seen by the host since the last reset.
int projectNotices = 0;

// Counts only the vendor-specific project-changed code; the callback answers 0 to every opcode.
intptr_t countingHost(AEffect*, int32_t opcode, int32_t index, intptr_t, void*, float)
{
    if (opcode == audioMasterVendorSpecific && index == PlugBase::kProjectChangedCode) ++projectNotices;
    return 0;
}

struct ProjectEdits : ::testing::Test, OpenMasterEditor {
    void SetUp() override
    {
        // The counting host is set before the editor opens. Notices from opening and the first
        // idle steps are zeroed afterwards, so each test counts only its own.
        host = &countingHost;
        ASSERT_TRUE(openEditor());
        idleSteps();
        projectNotices = 0;
    }
    void TearDown() override { closeEditor(); }
    // Idle steps until the engine's worker has nothing left.
    void idleSteps()
    {
        // Three rounds, so a notice the editor raises on a later idle step is still counted.
        for (int i = 0; i < 3; ++i) {
            waitForWorker(*plug);
            timer.fire();
        }
    }
};

struct EditCase {
    const char* what;
    std::function<void(PlugEd&)> edit;
};

}  // namespace

TEST_F(ProjectEdits, OpeningAndIdlingLeaveTheProjectClean)
{
    // The editor is reopened with the counter at zero, so opening itself is what gets measured.
    editor().close();
    projectNotices = 0;
    ASSERT_TRUE(editor().open(&window));
    idleSteps();
    EXPECT_EQ(projectNotices, 0);
}

TEST_F(ProjectEdits, EachSettingTheProjectKeepsMarksItOnce)
{
    // Each edit changes one setting to a different value; the snap source cycles through three
    // values.
    const EditCase cases[] = {
        {"value display", [](PlugEd& e) { e.valueDisplay = 1 - e.valueDisplay; }},
        {"interval measure", [](PlugEd& e) { e.intervalMeasure = 1 - e.intervalMeasure; }},
        {"always snap", [](PlugEd& e) { e.alwaysSnap = !e.alwaysSnap; }},
        {"snap source", [](PlugEd& e) { e.snapSource = (e.snapSource + 1) % 3; }},
        {"table mode", [](PlugEd& e) { e.tableMode = 1 - e.tableMode; }},
        {"the preset renamed",
         [](PlugEd& e) {
             // The rename arrives the way a text field reports it: through valueChanged, with the
             // preset name's tag and the new text.
             CTextEdit field(CRect(0, 0, 80, 20), nullptr, e.editorTags().presetName, "Renamed");
             e.valueChanged(&field);
         }},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.what);
        projectNotices = 0;
        c.edit(editor());
        idleSteps();
        // Exactly one notice per edit: neither missing nor repeated across the idle steps.
        EXPECT_EQ(projectNotices, 1);
    }
}

TEST_F(ProjectEdits, SettingsReadFromAStateDoNotMarkIt)
{
    cJSON* state = cJSON_Parse(R"({"settings": {"valueDisplay": 0, "tableMode": 1, "alwaysSnap": true}})");
    ASSERT_NE(state, nullptr);
    editor().readEditorState(state);
    // The parsed state is freed right after reading.
    cJSON_Delete(state);
    idleSteps();
    // The read value took effect, yet no notice was sent.
    EXPECT_EQ(editor().valueDisplay, 0);
    EXPECT_EQ(projectNotices, 0);
}
