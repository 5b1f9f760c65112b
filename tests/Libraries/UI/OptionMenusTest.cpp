/*
 * Exercises nOptionMenu (wheel stepping, disabled state, shortening to fit), the filter-slope
 * menu, the MIDI port menu and its labelled container, and the layout factory. Each menu goes into
 * the fixture's frame through add(). Tests that build several menus in a loop remove each from the
 * frame before the next case. Port menus read their port list through a lister made by a
 * FakeMidiSystem, and read the port in use from the fixture's replaceable `current` function. The
 * tests change the fake's ports between calls to check how a rebuilt list picks its entry.
 */
#include "Libraries/UI/Widgets/Menus/MidiPortMenus.h"
#include "Libraries/UI/Widgets/Menus/OptionMenus.h"

#include "Platform/midiport/FakeMidiPorts.h"
#include "TextWidgetFixtures.h"

namespace {

// Every control here uses this tag, so the listener reports and the editor's texts and names are
// all keyed on 12.
constexpr int32_t kTag = 12;

// 0xff8b3a0f is the colour the disabled-menu test expects the shown text to take.
nOptionMenu* makeMenu(CControlListener* listener, CRect rect = CRect(0, 0, 120, 20))
{
    return new nOptionMenu(rect, listener, kTag, montserrat(), kLeftText, 14, 0xff8bafc6,
                           COptionMenu::kRightAlignedPopup, nullptr, 0xff8b3a0f, accentTextColour, false);
}

using OptionMenuTest = TextWidgetTest;

// Entries sit at 0 (A), 1 (separator) and 2 (B). One step up from 0 lands on 2 by passing the
// separator. At either end the value stays put. A non-zero distance still reports once at an end,
// for example {2, 1} keeps 2 and still gives one report. A zero distance reports nothing. onWheel
// answers true in every case.
TEST_F(OptionMenuTest, TheWheelStepsOverSeparatorsAndStopsAtBothEnds)
{
    struct Case {
        int start;
        float distance;
        int expected;
    } cases[] = {{0, 1, 2}, {2, 1, 2}, {2, -1, 0}, {0, -1, 0}, {0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " by " << c.distance);
        nOptionMenu* menu = add(makeMenu(&listener));
        menu->addEntry("A");
        menu->addSeparator();
        menu->addEntry("B");
        menu->setValue(float(c.start));
        listener.reports.clear();
        EXPECT_TRUE(menu->onWheel({5, 5}, c.distance, 0));
        EXPECT_EQ(menu->getCurrent(), c.expected);
        EXPECT_EQ(listener.reports.size(), c.distance != 0 ? 1u : 0u);
        // The wheel gesture is closed before the menu leaves the frame, so no case starts with the
        // previous one still open.
        menu->finishWheelGesture();
        frame->removeView(menu);
    }
}

// The wheel takes only entries the pop-up would let the user take; with none
// left in its direction the value stays.
TEST_F(OptionMenuTest, TheWheelSkipsEntriesThePopupRefuses)
{
    // Indexes are A 0, Off 1 (disabled), Heading 2 (title), B 3, separator 4, Gone 5 (disabled).
    // From 0 the next entry the wheel may take is 3. From 3 nothing takeable lies beyond, so the
    // value stays 3.
    nOptionMenu* menu = add(makeMenu(&listener));
    menu->addEntry("A");
    menu->addEntry("Off", -1, COptionMenu::kMenuDisabled);
    menu->addEntry("Heading", -1, COptionMenu::kMenuTitle);
    menu->addEntry("B");
    menu->addSeparator();
    menu->addEntry("Gone", -1, COptionMenu::kMenuDisabled);
    struct Case {
        int start;
        float distance;
        int expected;
    } cases[] = {{0, 1, 3}, {3, 1, 3}, {3, -1, 0}, {0, -1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " by " << c.distance);
        menu->setValue(float(c.start));
        EXPECT_TRUE(menu->onWheel({5, 5}, c.distance, 0));
        EXPECT_EQ(menu->getCurrent(), c.expected);
        menu->finishWheelGesture();
    }
}

// While disabled, a press is still answered as handled but no popup is shown, and the wheel
// answers false. After enabling, a press shows exactly one popup, and choosing entry 1 reports
// {12, 1}.
TEST_F(OptionMenuTest, ADisabledMenuNeitherOpensNorSteps)
{
    ScriptedPopup popup;
    nOptionMenu* menu = add(makeMenu(&listener));
    menu->addEntry("A");
    menu->addEntry("B");
    menu->setValue(0);
    menu->setDisabled(true);
    EXPECT_EQ(press({5, 5}, kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_FALSE(menu->onWheel({5, 5}, 1, 0));
    EXPECT_TRUE(popup.shown.empty());
    EXPECT_EQ(menu->shownTextColour(), 0xff8b3a0fu);
    menu->setDisabled(false);
    press({5, 5}, kLButton);
    ASSERT_EQ(popup.shown.size(), 1u);
    menu->choose(1);
    EXPECT_EQ(menu->getCurrent(), 1);
    EXPECT_EQ(listener.reports, (std::vector<Report>{{kTag, 1}}));
}

// At 60 px wide, "Short" is shown whole and asks for no hover help. The long title is cut and ends
// in the three-byte UTF-8 ellipsis, and only then does the menu want a tooltip under kTag. The
// second menu, in the mode with both flags true and given an editor, is expected to show the
// editor's text for kTag after "alt ".
TEST_F(OptionMenuTest, FitModeShortensTheEntryAndThenWantsTheHoverHelp)
{
    nOptionMenu* menu = add(makeMenu(&listener, CRect(0, 0, 60, 20)));
    menu->addEntry("Short");
    menu->addEntry("A rather long entry title");
    menu->setTextEntryMode(true, false);
    menu->setValue(0);
    EXPECT_EQ(menu->shownText(), "Short");
    EXPECT_FALSE(menu->wantsMouseoverTooltip());
    menu->setValue(1);
    const std::string shown = menu->shownText();
    EXPECT_LT(shown.size(), std::string("A rather long entry title").size());
    EXPECT_EQ(shown.substr(shown.size() - 3), "\xE2\x80\xA6");
    EXPECT_TRUE(menu->wantsMouseoverTooltip());
    EXPECT_EQ(menu->getMouseoverTooltipTag(), kTag);

    editor.texts[kTag] = "From the editor";
    auto* withEditor = add(new nOptionMenu(CRect(0, 0, 60, 20), &listener, kTag, montserrat(), kLeftText, 14,
                                           0xff8bafc6, 0, &editor, 0xff8b3a0f, accentTextColour, false));
    withEditor->setTextEntryMode(true, true);
    EXPECT_EQ(withEditor->shownText(), "alt From the editor");
}

// The titles run in 6 dB steps: entry 0 is 6 and entry 7 is 8 × 6 = 48. Value 3 therefore reads (3
// + 1) × 6 = 24.
TEST(FilterSlopeMenu, ListsTheEightSlopesAndShowsTheNumber)
{
    nOptionMenuFilterSlope menu(CRect(0, 0, 100, 20), nullptr, kTag, montserrat(), kRightText, 14, 0xff8bafc6);
    ASSERT_EQ(menu.getNbEntries(), 8);
    EXPECT_EQ(menu.getEntry(0)->title, "6 dB/Oct");
    EXPECT_EQ(menu.getEntry(7)->title, "48 dB/Oct");
    menu.setValue(3);
    EXPECT_EQ(menu.slopeNumber(), "24");
}

// A port whose name at one index cannot be read.
class FailingNamePort : public FakeMidiPort {
public:
    // Reading the name at index `failing` records a failure and answers an empty string. Every
    // other index answers as the fake does.
    FailingNamePort(FakeMidiSystem& system, int failing)
        : FakeMidiPort(system, Direction::output, "test"), failing(failing)
    {}
    std::string portName(int index) override
    {
        if (index != failing) return FakeMidiPort::portName(index);
        noteFailure("port went away");
        return {};
    }
    int failing;
};

// The menu is handed a lambda that calls the member `current` each time it runs. Replacing
// `current` later, even after the menu exists, therefore changes the port the menu takes as in
// use.
class PortMenuTest : public TextWidgetTest {
protected:
    MidiPortSelectMenu* makePortMenu(MidiPort* lister, CRect rect = CRect(0, 0, 200, 20))
    {
        return add(new MidiPortSelectMenu(
            rect, &listener, kTag, montserrat(), lister, [this] { return current(); }, "NONE"));
    }
    // A menu over a lister without ports, whose disabled entry says why.
    MidiPortSelectMenu* makeEmptyPortMenu()
    {
        // The lister is kept in `emptyLister` because the menu holds only its raw pointer, so it
        // must outlive this helper.
        midi.setPorts(MidiPort::Direction::output, {});
        emptyLister = midi.factory()(MidiPort::Direction::output, "test");
        MidiPortSelectMenu* menu = makePortMenu(emptyLister.get());
        menu->setNoPortsText("No MIDI ports");
        EXPECT_TRUE(menu->refreshPorts());
        return menu;
    }
    // Titles of all entries in order, separators included as "-", so a whole list can be compared
    // in one check.
    std::vector<std::string> titles(const COptionMenu* menu)
    {
        std::vector<std::string> list;
        for (int i = 0; i < menu->getNbEntries(); i++) list.push_back(menu->getEntry(i)->title);
        return list;
    }
    // Indexes of the entries currently shown with a check mark.
    std::vector<int> checked(const COptionMenu* menu)
    {
        std::vector<int> list;
        for (int i = 0; i < menu->getNbEntries(); i++)
            if (menu->isCheckEntry(i)) list.push_back(i);
        return list;
    }

    FakeMidiSystem midi;
    // By default the port in use is the first entry's own title, so that entry is the checked one.
    std::function<std::string()> current = [] { return std::string("NONE"); };
    std::unique_ptr<MidiPort> emptyLister;
};

// The separator "-" appears only when there are ports after the first entry. Only the entry naming
// the port in use is checked, and with no match nothing is. In every case the current entry after
// building is 0.
TEST_F(PortMenuTest, ListsTheFirstEntryAndThePortsWithTheCurrentOneChecked)
{
    using Names = std::vector<std::string>;
    struct Case {
        const char* name;
        Names ports;
        const char* inUse;
        Names entries;
        std::vector<int> checks;
    } cases[] = {
        {"no ports", {}, "NONE", {"NONE"}, {0}},
        {"current port", {"Synth A", "Synth B"}, "Synth B", {"NONE", "-", "Synth A", "Synth B"}, {3}},
        {"current is the first entry", {"Synth A"}, "NONE", {"NONE", "-", "Synth A"}, {0}},
        {"current absent", {"Synth A"}, "Gone", {"NONE", "-", "Synth A"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        midi.setPorts(MidiPort::Direction::output, c.ports);
        auto lister = midi.factory()(MidiPort::Direction::output, "test");
        const std::string inUse = c.inUse;
        current = [inUse] { return inUse; };
        MidiPortSelectMenu* menu = makePortMenu(lister.get());
        EXPECT_EQ(titles(menu), c.entries);
        EXPECT_EQ(checked(menu), c.checks);
        EXPECT_EQ(menu->getCurrent(), 0);
        frame->removeView(menu);
    }
}

// The port at index 0 cannot be named, so its entry (2) reads "<unknown>" and the next port keeps
// its own name.
TEST_F(PortMenuTest, APortWhoseNameCannotBeReadIsUnknown)
{
    midi.setPorts(MidiPort::Direction::output, {"Synth A", "Synth B"});
    FailingNamePort lister(midi, 0);
    MidiPortSelectMenu* menu = makePortMenu(&lister);
    EXPECT_EQ(titles(menu), (std::vector<std::string>{"NONE", "-", "<unknown>", "Synth B"}));
}

// With no ports, a disabled entry at index 2 gives the reason. Once a port appears, a refresh
// replaces that entry with the port's name.
TEST_F(PortMenuTest, AnEmptyListSaysWhyInADisabledEntry)
{
    MidiPortSelectMenu* menu = makeEmptyPortMenu();
    EXPECT_EQ(titles(menu), (std::vector<std::string>{"NONE", "-", "No MIDI ports"}));
    EXPECT_TRUE(menu->getEntry(2)->flags & COptionMenu::kMenuDisabled);
    midi.setPorts(MidiPort::Direction::output, {"Synth A"});
    ASSERT_TRUE(menu->refreshPorts());
    EXPECT_EQ(titles(menu), (std::vector<std::string>{"NONE", "-", "Synth A"}));
}

// The entry that says why the list is empty is never taken as a port: not by
// the wheel, not by a stored name.
TEST_F(PortMenuTest, TheEntrySayingWhyIsNoPort)
{
    // The reason entry is the only entry past the separator. Wheeling either way must therefore
    // stay at 0, and asking for it by name from 1 falls back to 0, as an unknown name does.
    MidiPortSelectMenu* menu = makeEmptyPortMenu();
    for (float distance : {1.0f, -1.0f}) {
        EXPECT_TRUE(menu->onWheel({5, 5}, distance, 0));
        EXPECT_EQ(menu->getCurrent(), 0) << distance;
        menu->finishWheelGesture();
    }
    menu->setValue(1);
    EXPECT_TRUE(menu->selectPortByName("No MIDI ports"));
    EXPECT_EQ(menu->getCurrent(), 0);
}

// Synth B is added after the menu was built, so its entry can only come from the press rebuilding
// the list. Choosing index 3 then shows its name in capitals.
TEST_F(PortMenuTest, TheListIsRebuiltBeforeEveryPopup)
{
    ScriptedPopup popup;
    midi.setPorts(MidiPort::Direction::output, {"Synth A"});
    auto lister = midi.factory()(MidiPort::Direction::output, "test");
    MidiPortSelectMenu* menu = makePortMenu(lister.get());
    midi.setPorts(MidiPort::Direction::output, {"Synth A", "Synth B"});
    press({5, 5}, kLButton);
    ASSERT_EQ(popup.shown.size(), 1u);
    EXPECT_EQ(titles(menu).back(), "Synth B");
    menu->choose(3);
    EXPECT_EQ(*menu->takeShownText(), "SYNTH B");
}

// The entries become NONE 0, separator 1, port "NONE" 2, Synth A 3, Synth AB 4. A name matches
// only an exact port name, so "NONE" picks the port at 2 rather than the first entry. "synth a"
// differs in case and falls to 0, as "Missing" does.
TEST_F(PortMenuTest, SelectingByNameFindsExactPortNamesOnly)
{
    midi.setPorts(MidiPort::Direction::output, {"NONE", "Synth A", "Synth AB"});
    auto lister = midi.factory()(MidiPort::Direction::output, "test");
    struct Case {
        const char* name;
        int index;
    } cases[] = {{"Synth AB", 4}, {"Synth A", 3}, {"NONE", 2}, {"synth a", 0}, {"Missing", 0}};
    MidiPortSelectMenu* menu = makePortMenu(lister.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        listener.reports.clear();
        // Starting each case at the separator means every expected index differs from the start,
        // so each case expects exactly one report.
        menu->setValue(1);
        EXPECT_TRUE(menu->selectPortByName(c.name));
        EXPECT_EQ(menu->getCurrent(), c.index);
        EXPECT_EQ(listener.reports, (std::vector<Report>{{kTag, float(c.index)}}));
    }
}

// The nested select and refresh run from inside `current` while the outer refresh is working. Both
// answer false, and the outer one leaves no report, the value at 2 and only entry 2 checked.
TEST_F(PortMenuTest, ARefreshDuringARefreshChangesNothing)
{
    midi.setPorts(MidiPort::Direction::output, {"Synth A"});
    auto lister = midi.factory()(MidiPort::Direction::output, "test");
    MidiPortSelectMenu* menu = makePortMenu(lister.get());
    menu->setValue(2);
    std::vector<bool> nested;
    current = [&] {
        nested.push_back(menu->selectPortByName("NONE"));
        nested.push_back(menu->refreshPorts());
        return std::string("Synth A");
    };
    listener.reports.clear();
    EXPECT_TRUE(menu->refreshPorts());
    EXPECT_EQ(nested, (std::vector<bool>{false, false}));
    EXPECT_TRUE(listener.reports.empty());
    EXPECT_EQ(menu->getCurrent(), 2);
    EXPECT_EQ(checked(menu), (std::vector<int>{2}));
}

// A rebuilt list ends at the port in use, wherever the ports now put it; with
// none in use listed, at the port it showed, else at the first entry.
TEST_F(PortMenuTest, ARefreshEndsAtThePortInUse)
{
    using Names = std::vector<std::string>;
    // For example, in "a port before it went", Synth B is shown at 3. After Synth A disappears,
    // Synth B sits at 2, and the refresh ends there with the same text.
    struct Case {
        const char* name;
        Names before;
        int shown;
        const char* inUse;
        Names after;
        int current;
        const char* text;
    } cases[] = {
        {"another port shown", {"Synth A", "Synth B"}, 2, "Synth B", {"Synth A", "Synth B"}, 3, "SYNTH B"},
        {"a port before it went", {"Synth A", "Synth B"}, 3, "Synth B", {"Synth B"}, 2, "SYNTH B"},
        {"a port came before it", {"Synth B"}, 2, "Synth B", {"Synth A", "Synth B"}, 3, "SYNTH B"},
        {"none in use listed", {"Synth A", "Synth B"}, 3, "Gone", {"Synth B"}, 2, "SYNTH B"},
        {"shown port gone", {"Synth A"}, 2, "Gone", {"Synth C"}, 0, "NONE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        midi.setPorts(MidiPort::Direction::output, c.before);
        auto lister = midi.factory()(MidiPort::Direction::output, "test");
        const std::string inUse = c.inUse;
        current = [inUse] { return inUse; };
        MidiPortSelectMenu* menu = makePortMenu(lister.get());
        menu->setValue(float(c.shown));
        midi.setPorts(MidiPort::Direction::output, c.after);
        ASSERT_TRUE(menu->refreshPorts());
        EXPECT_EQ(menu->getCurrent(), c.current);
        EXPECT_EQ(*menu->takeShownText(), c.text);
        frame->removeView(menu);
    }
}

// At 90 px, names show in capitals. The long name keeps its start "A PORT" and ends in the
// ellipsis. Unlike the fit mode of nOptionMenu, this shortening asks for no hover tooltip.
TEST_F(PortMenuTest, ShowsTheNameInCapitalsShortenedToTheWidth)
{
    midi.setPorts(MidiPort::Direction::output, {"Synth A", "A port with a very long name indeed"});
    auto lister = midi.factory()(MidiPort::Direction::output, "test");
    MidiPortSelectMenu* menu = makePortMenu(lister.get(), CRect(0, 0, 90, 20));
    EXPECT_EQ(*menu->takeShownText(), "NONE");
    menu->selectPortByName("Synth A");
    EXPECT_EQ(*menu->takeShownText(), "SYNTH A");
    menu->selectPortByName("A port with a very long name indeed");
    const std::string shown = *menu->takeShownText();
    EXPECT_EQ(shown.rfind("A PORT", 0), 0u);
    EXPECT_EQ(shown.substr(shown.size() - 3), "\xE2\x80\xA6");
    EXPECT_FALSE(menu->wantsMouseoverTooltip());
}

TEST_F(PortMenuTest, TheControlLabelsItsPortMenuAndLeavesItToTheEditor)
{
    // The editor's name for kTag becomes the label, in capitals with "  :" after it.
    editor.names[kTag] = "Out port";
    auto lister = midi.factory()(MidiPort::Direction::output, "test");
    auto* menu = new MidiPortSelectMenu(CRect(), &listener, kTag, montserrat(), lister.get(), current, "HOST");
    auto* control = add(new MidiPortSelectControl(CRect(10, 10, 210, 30), &listener, kTag, frame, &editor, 80,
                                                  montserrat(), nullptr, nullptr));
    EXPECT_EQ(control->getLabelText(), "OUT PORT  :");
    control->setMenu(menu);
    // The colon position 80 plus 6 gives the menu's left edge, 86, inside the control's 200 px
    // width.
    EXPECT_EQ(menu->getViewSize(), CRect(86, 0, 200, 20));
    EXPECT_TRUE(control->isChild(menu));
    // Passing null leaves the menu already set in place.
    control->setMenu(nullptr);
    EXPECT_EQ(control->getMenu(), menu);
    EXPECT_EQ(control->getTag(), kTag);

    frame->removeView(control);
    EXPECT_TRUE(menu->getViewSize().isEmpty());
    // The test created this menu itself, so after the control lets it go, the test releases its
    // own reference.
    menu->forget();
}

// With a colon position of 0 the label takes half the width: 100 plus 6 gives the menu place's
// left edge, 106.
TEST_F(PortMenuTest, TheLabelTakesHalfTheWidthOrTheGivenText)
{
    auto* control = add(new MidiPortSelectControl(CRect(0, 0, 200, 20), &listener, kTag, frame, &editor, 0,
                                                  montserrat(), "Port", nullptr));
    EXPECT_EQ(control->getLabelText(), "Port  :");
    EXPECT_EQ(control->getMenuPlace(), CRect(106, 0, 200, 20));
}

// Sizes handed through the editor's control side change nothing; the
// container's own view side still moves it.
TEST_F(PortMenuTest, TheControlSideKeepsThePlace)
{
    // The same control is reached through two interfaces. Only the CView one is expected to move
    // it.
    auto* control = add(new MidiPortSelectControl(CRect(0, 0, 200, 20), &listener, kTag, frame, &editor, 0,
                                                  montserrat(), "Port", nullptr));
    iControl* side = control;
    side->setViewSize(CRect(0, 40, 200, 60));
    side->setMouseableArea(CRect(0, 40, 200, 60));
    EXPECT_EQ(control->getViewSize(), CRect(0, 0, 200, 20));
    EXPECT_EQ(control->getMouseableArea(), CRect(0, 0, 200, 20));
    static_cast<CView*>(control)->setViewSize(CRect(0, 40, 200, 60));
    EXPECT_EQ(control->getViewSize(), CRect(0, 40, 200, 60));
}

}  // namespace

namespace {

TEST_F(OptionMenuTest, TheLayoutMakesMenusAndPortControlsByTypeName)
{
    // Attributes come as name/value pairs ending in null. The entries are split at the two
    // characters backslash and n, giving three entries.
    char text[] = "text", entries[] = "One\\nTwo\\nThree", align[] = "align", two[] = "2";
    char* menuAttributes[] = {text, entries, align, two, nullptr};
    CView* view = make("noptionmenu", kTag, menuAttributes);
    auto* menu = dynamic_cast<nOptionMenu*>(view);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->getNbEntries(), 3);
    EXPECT_EQ(menu->getEntry(2)->title, "Three");
    view->forget();

    // colonXPos 60 plus 6 puts the menu place at 66. The factory builds the control without a
    // menu.
    char label[] = "label", port[] = "Port", colon[] = "colonXPos", sixty[] = "60";
    char* portAttributes[] = {label, port, colon, sixty, nullptr};
    view = make("MidiPortSelect", kTag, portAttributes, CRect(0, 0, 200, 20));
    auto* control = dynamic_cast<MidiPortSelectControl*>(view);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->getLabelText(), "Port  :");
    EXPECT_EQ(control->getMenuPlace(), CRect(66, 0, 200, 20));
    EXPECT_EQ(control->getMenu(), nullptr);
    view->forget();
}

}  // namespace
