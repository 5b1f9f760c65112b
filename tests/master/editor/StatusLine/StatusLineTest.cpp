// The status line: what it says for the resources, the clients and a master
// that does not hold the tuning, and that it is rewritten only on a change.
#include "master/editor/StatusLine/StatusLine.h"

#include "Libraries/TrueType/TrueTypeText.h"
#include "Libraries/UI/Editor/EditorCaches.h"
#include "Libraries/UI/Widgets/Tooltips/Tooltips.h"
#include "master/editor/BoxLayout.h"
#include "master/editor/PlugEd.h"
#include "tests/master/editor/RareriBundleResources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace rareri;

namespace {

StatusFacts registeredWith(int orvix, int midi)
{
    StatusFacts f;
    f.registered = true;
    f.orvixClients = orvix;
    f.midiClients = midi;
    return f;
}

}  // namespace

TEST(StatusLineTest, TextsForTheFacts)
{
    StatusFacts updating;
    updating.resourcesUpdating = true;
    updating.registered = true;
    StatusFacts elsewhere;  // unregistered, the library shares across processes
    elsewhere.sharedAcrossProcesses = true;
    StatusFacts inProgram;  // unregistered, the library shares within the process only
    struct Case {
        const char* what;
        StatusFacts facts;
        int64_t ms;
        std::string text;
    } cases[] = {
        {"two and one", registeredWith(2, 1), 0, "2 ORVIX CLIENTS CONNECTED : 1 MIDI CLIENT CONNECTED"},
        {"none", registeredWith(0, 0), 0, "0 ORVIX CLIENTS CONNECTED : 0 MIDI CLIENTS CONNECTED"},
        {"one and three", registeredWith(1, 3), 0, "1 ORVIX CLIENT CONNECTED : 3 MIDI CLIENTS CONNECTED"},
        {"updating, no dot", updating, 999, "UPDATING PRESETS AND RESOURCES"},
        {"updating, three dots", updating, 3500, "UPDATING PRESETS AND RESOURCES..."},
        {"updating, dots start again", updating, 4000, "UPDATING PRESETS AND RESOURCES"},
        {"another master, any process", elsewhere, 0,
         "ANOTHER ORVIX RARERI OF THIS USER HOLDS THE TUNING : THIS ONE REACHES NO CLIENT"},
        {"another master, this program", inProgram, 0,
         "ANOTHER ORVIX RARERI IN THIS PROGRAM HOLDS THE TUNING : THIS ONE REACHES NO CLIENT"},
    };
    for (Case& c : cases) {
        c.facts.milliseconds = c.ms;
        EXPECT_EQ(statusLineText(c.facts).text, c.text) << c.what;
    }
    // The client counts in the accent colour, the notices in the warning colour.
    EXPECT_EQ(statusLineText(registeredWith(1, 1)).colour, 0xffbe8f57u);
    EXPECT_EQ(statusLineText(updating).colour, 0xff8b3a0fu);
    EXPECT_EQ(statusLineText(inProgram).colour, 0xff8b3a0fu);
}

TEST(StatusLineTest, TheLineFollowsTheCountsAndIsWrittenAgainAfterForget)
{
    nToolTips view(CRect(0, 0, 960, 46), -1, nullptr, 0, 0, false);
    StatusLine line;
    line.show(&view, registeredWith(1, 0));
    EXPECT_STREQ(view.getText(), "1 ORVIX CLIENT CONNECTED : 0 MIDI CLIENTS CONNECTED");
    EXPECT_EQ(view.getColour(), 0xffbe8f57u);
    line.show(&view, registeredWith(2, 1));
    EXPECT_STREQ(view.getText(), "2 ORVIX CLIENTS CONNECTED : 1 MIDI CLIENT CONNECTED");
    // A line made again (the views were rebuilt) is written though the counts stay.
    nToolTips rebuilt(CRect(0, 0, 960, 46), -1, nullptr, 0, 0, false);
    line.forget();
    line.show(&rebuilt, registeredWith(2, 1));
    EXPECT_STREQ(rebuilt.getText(), "2 ORVIX CLIENTS CONNECTED : 1 MIDI CLIENT CONNECTED");
    line.show(nullptr, registeredWith(3, 3));  // no view: nothing happens
    EXPECT_EQ(line.lastShown().text, "2 ORVIX CLIENTS CONNECTED : 1 MIDI CLIENT CONNECTED");
}

// Where the editor places the line, in the editor's font, each notice fits
// the line's room.
TEST(StatusLineTest, EveryNoticeFitsWhereTheEditorPlacesTheLine)
{
    const RareriBundleResources bundle;
    const stbtt_fontinfo* font = getTTFont("Montserrat-Bold");
    ASSERT_NE(font, nullptr);
    StatusFacts elsewhere;
    elsewhere.sharedAcrossProcesses = true;
    StatusFacts updating;
    updating.resourcesUpdating = true;
    updating.milliseconds = 3000;
    const StatusFacts facts[] = {elsewhere, StatusFacts{}, updating, registeredWith(128, 128)};
    // How far the text runs past the room of a line without icon (inset by
    // 4 on either side).
    const auto overflow = [font](const CRect& rect, const std::string& text) {
        nToolTips line(rect, -1, font, 0, 0, false);
        float width = 0;
        measureTTString(font, text.c_str(), &width, nullptr, float(line.getFontSize()));
        return std::max(0.0f, width - float(rect.width() - 8));
    };
    for (int layoutMode : {0, 1})
        for (const StatusFacts& f : facts) {
            const std::string text = statusLineText(f).text;
            EXPECT_EQ(overflow(statusLineRect(layoutMode, PlugEd::kWidth), text), 0.0f) << layoutMode << " " << text;
        }
}
