// The keyboard in the master's editor on a real effect: a press plays the
// key through the engine, which lights it; notes latched with Alt are
// released when the editor closes; the saved view state is read through
// bounds.
#include "master/editor/Keyboard/Keyboard.h"

#include "master/editor/Graphs/BoxHighlight.h"
#include "master/editor/Graphs/ViewState.h"
#include "master/editor/Graphs/ViewTags.h"
#include "master/editor/PlugEd.h"
#include "master/engine/MasterEDLEntries.h"
#include "master/engine/RareriPreferences.h"
#include "master/model/Macro.h"
#include "Platform/kit/AlertOverlay.h"
#include "Platform/kit/CFrame.h"
#include "Platform/kit/COptionMenu.h"
#include "Platform/kit/MenuOverlay.h"
#include "Platform/os/Alerts.h"
#include "Platform/os/BundleResources.h"
#include "Platform/os/IdleRunLoop.h"
#include "master/editor/TuningTable/TuningDragData.h"
#include "Platform/kit/CRecordingContext.h"
#include "Libraries/UI/Bitmaps/CDIB.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Libraries/UI/Widgets/Pages/nPage.h"
#include "master/editor/Keyboard/KeyStates.h"
#include "tests/master/editor/ListedDrag.h"
#include "tests/master/engine/PlugTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <utility>
#include <vector>
#include <functional>

namespace {

const auto* const home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

CView* findView(CView* view, const char* type)
{
    if (!view) return nullptr;
    if (view->isTypeOf(type)) return view;
    if (auto* container = dynamic_cast<CViewContainer*>(view))
        for (CView* child : container->getChildren())
            if (CView* found = findView(child, type)) return found;
    return nullptr;
}

struct KeyboardFixture : ::testing::Test {
    KeyboardFixture()
    {
        setBundleContentsFolder(std::string(ORVIX_RARERI_BUNDLE) + "/Contents");
        IdleRunLoop::offerHostTimer(&timer);
        plug = std::make_unique<Plug>(nullptr, &makeMasterEditor);
        editor().open(&window);
        keyboard = static_cast<Keyboard*>(findView(editor().getFrame(), "Keyboard"));
    }
    ~KeyboardFixture() override
    {
        plug.reset();
        IdleRunLoop::withdrawHostTimer(&timer);
        setBundleContentsFolder({});
    }
    PlugEd& editor() { return *static_cast<PlugEd*>(plug->getEditor()); }
    // A point on a key, in the keyboard's parent's coordinates, y from the
    // key's top.
    CPoint pointOn(int note, float y)
    {
        keyboard->applyScrollX();
        const KeySpan span = keySpan(note, keyboard->widths());
        const CRect& r = keyboard->getViewSize();
        return CPoint(r.left + span.left - keyboard->contentOffset() + (span.right - span.left) / 2,
                      r.top + Keyboard::kKeyTop + y);
    }
    void settle()
    {
        waitForWorker(*plug);
        editor().idle();
    }
    std::vector<uint8_t> held() { return plug->heldNotes; }

    ManualTimerSource timer;
    ScopedOrvixTable noLibrary{OrvixFunctions{}};
    std::unique_ptr<Plug> plug;
    int window = 0;
    Keyboard* keyboard = nullptr;
};

}  // namespace

TEST_F(KeyboardFixture, APressPlaysTheKeyAndTheEngineLightsIt)
{
    ASSERT_NE(keyboard, nullptr);
    CPoint c4 = pointOn(60, 70);
    ASSERT_EQ(keyboard->noteUnder(c4), 60);
    keyboard->onMouseDown(c4, kLButton);
    settle();
    EXPECT_EQ(held(), (std::vector<uint8_t>{60}));
    EXPECT_TRUE(keyboard->isKeyLit(60));
    CPoint d4 = pointOn(62, 70);
    keyboard->onMouseMoved(d4, kLButton);
    settle();
    EXPECT_EQ(held(), (std::vector<uint8_t>{62}));
    EXPECT_FALSE(keyboard->isKeyLit(60));
    EXPECT_TRUE(keyboard->isKeyLit(62));
    keyboard->onMouseUp(d4, 0);
    settle();
    EXPECT_TRUE(held().empty());
    EXPECT_FALSE(keyboard->isKeyLit(62));
}

// An alert raised while a key is held takes the release: the note stops
// there, and later moves play nothing.
TEST_F(KeyboardFixture, AKeyWhoseReleaseAnAlertTakesStopsAtTheAlert)
{
    ASSERT_NE(keyboard, nullptr);
    CFrame* frame = editor().getFrame();
    CPoint c4 = keyboard->localToFrame(pointOn(60, 70));
    auto* page = static_cast<nPage*>(keyboard->getParentView());
    page->setCurrentPage(float(page->getPageNumber()));  // the keyboard's page shown
    frame->onMouseDown(c4, kLButton);
    settle();
    ASSERT_EQ(held(), (std::vector<uint8_t>{60}));
    showAlertInFrame(frame, "Alert", "raised while a key is held");
    settle();
    EXPECT_TRUE(held().empty());
    static_cast<AlertOverlay*>(frame->getModalView())->acknowledge();
    CPoint d4 = pointOn(62, 70);
    keyboard->onMouseMoved(d4, kLButton);
    settle();
    EXPECT_TRUE(held().empty());
}

TEST_F(KeyboardFixture, NotesLatchedWithAltStopWhenTheEditorCloses)
{
    ASSERT_NE(keyboard, nullptr);
    CPoint c4 = pointOn(60, 40), e4 = pointOn(64, 40);
    keyboard->onMouseDown(c4, kLButton | kAlt);
    keyboard->onMouseMoved(e4, kLButton | kAlt);
    keyboard->onMouseUp(e4, kAlt);
    settle();
    EXPECT_EQ(held(), (std::vector<uint8_t>{60, 64}));
    editor().close();
    waitForWorker(*plug);
    EXPECT_TRUE(held().empty());
}

TEST_F(KeyboardFixture, SavedZoomAndScrollAreReadThroughBounds)
{
    ASSERT_NE(keyboard, nullptr);
    cJSON* state = cJSON_CreateObject();
    cJSON* saved = viewStateObject(state, "Keyboard", true);
    cJSON_AddNumberToObject(saved, "zoom", 1e300);
    cJSON_AddItemToObject(saved, "scroll", cJSON_CreateNumber(std::nan("")));
    keyboard->readViewState(state);
    keyboard->applyScrollX();
    EXPECT_EQ(keyboard->getZoom(), 1.0f);
    EXPECT_EQ(keyboard->getScrollX(), 0.0f);
    cJSON_Delete(state);
    // No saved state: note 48 at zoom 0.25.
    keyboard->setZoom(0.25f);
    keyboard->readViewState(nullptr);
    keyboard->applyScrollX();
    EXPECT_GT(keyboard->getScrollX(), 0.0f);
    EXPECT_EQ(keyboard->noteUnder(CPoint(keyboard->getViewSize().left + 2, keyboard->getViewSize().top + 70)), 48);
}

// A state that saved no keyboard view shows note 48 at the left at the
// default zoom, whatever zoom the keyboard had.
TEST_F(KeyboardFixture, AStateWithoutAKeyboardViewShowsNote48AtTheDefaultZoom)
{
    ASSERT_NE(keyboard, nullptr);
    keyboard->setZoom(1.0f);
    CRecordingContext context;
    keyboard->drawRect(&context, keyboard->getViewSize());  // laid out at zoom 1
    cJSON* state = cJSON_CreateObject();
    keyboard->readViewState(state);
    cJSON_Delete(state);
    EXPECT_EQ(keyboard->getZoom(), Keyboard::kDefaultZoom);
    keyboard->drawRect(&context, keyboard->getViewSize());
    EXPECT_EQ(keyboard->widths().white,
              keyWidths(keyMetrics(float(keyboard->getWidth())), Keyboard::kDefaultZoom).white);
    EXPECT_EQ(keyboard->noteUnder(CPoint(keyboard->getViewSize().left + 2, keyboard->getViewSize().top + 70)), 48);
}

// Settings loaded without a view container leave the keyboard as it is.
TEST_F(KeyboardFixture, SettingsWithoutViewStatesLeaveTheKeyboardsScrollAndZoom)
{
    ASSERT_NE(keyboard, nullptr);
    cJSON* state = cJSON_Parse(R"({"settings": {"uiState": {"Keyboard": {"scroll": 0.75, "zoom": 1}}}})");
    editor().readSettings(state);
    keyboard->applyScrollX();
    ASSERT_EQ(keyboard->getZoom(), 1.0f);
    ASSERT_EQ(keyboard->getScrollX(), 0.75f);
    cJSON_Delete(state);
    state = cJSON_Parse(R"({"settings": {"uiPage": 0}})");
    editor().readSettings(state);
    cJSON_Delete(state);
    keyboard->applyScrollX();
    EXPECT_EQ(keyboard->getZoom(), 1.0f);
    EXPECT_EQ(keyboard->getScrollX(), 0.75f);
}

// Every key, its lit body and a black key's shadow are rounded rectangles
// (corner radius 2): the image drawn over the key is mostly transparent in
// its corner pixels and in the key's colour inside.
TEST_F(KeyboardFixture, KeysAreDrawnAsRoundedRectangles)
{
    ASSERT_NE(keyboard, nullptr);
    keyboard->setKeyLit(62, true);
    keyboard->scrollToKey(60);
    CRecordingContext context;
    keyboard->drawRect(&context, keyboard->getViewSize());
    context.clear();
    keyboard->drawRect(&context, keyboard->getViewSize());
    const std::vector<CRecordingContext::Operation> images = context.ofKind(CRecordingContext::kBitmap);
    const CRect& view = keyboard->getViewSize();
    const auto drawnOver = [&](int note, float inset, float bottomInset) -> const CDIB* {
        const KeySpan span = keySpan(note, keyboard->widths());
        const float left = float(view.left) + span.left - keyboard->contentOffset() + inset;
        for (const auto& op : images)
            if (std::fabs(float(op.rect.left) - left) < 0.01f &&
                std::fabs(float(op.rect.bottom) - float(view.top + Keyboard::kKeyTop + span.bottom - bottomInset)) <
                    0.01f)
                return dynamic_cast<const CDIB*>(op.bitmap);
        return nullptr;
    };
    const struct {
        int note;
        float inset, bottomInset;
        uint32_t colour;
    } cases[] = {{60, 1, 0, keyboard->keyStates()[60].base},
                 {62, 1, 0, kLitKeyColour},
                 {61, 1, 0, kBlackKeyShadow},
                 {61, 3, 2, keyboard->keyStates()[61].base}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        const CDIB* image = drawnOver(c.note, c.inset, c.bottomInset);
        ASSERT_NE(image, nullptr);
        ASSERT_TRUE(image->pixels);
        const auto pixel = [&](int64_t x, int64_t y) { return image->pixels + y * image->rowBytes + 4 * x; };
        // Memory order blue, green, red, alpha.
        for (const auto& [x, y] : {std::pair<int64_t, int64_t>{0, 0},
                                   {image->width - 1, 0},
                                   {0, image->height - 1},
                                   {image->width - 1, image->height - 1}})
            EXPECT_LT(pixel(x, y)[3], 128) << "corner " << x << "," << y;
        EXPECT_EQ(pixel(0, image->height / 2)[3], 255);  // the sides are straight
        const unsigned char* middle = pixel(image->width / 2, image->height / 2);
        EXPECT_EQ(middle[3], 255);
        EXPECT_EQ(middle[2], (c.colour >> 16) & 0xff);
        EXPECT_EQ(middle[1], (c.colour >> 8) & 0xff);
        EXPECT_EQ(middle[0], c.colour & 0xff);
    }
}

// A vertical drag of the scroll bar zooms by its moves added up, however
// small each one is.
TEST_F(KeyboardFixture, AZoomDragOfSmallMovesZooms)
{
    ASSERT_NE(keyboard, nullptr);
    keyboard->setZoom(0.5f);
    CRecordingContext context;
    keyboard->drawRect(&context, keyboard->getViewSize());  // the bars as drawn
    const CRect& r = keyboard->getViewSize();
    CPoint at(r.left + r.width() / 2, r.bottom - 2);
    ASSERT_EQ(keyboard->barAt(at), nScrollBox::Bar::horizontal);
    keyboard->onMouseDown(at, kLButton);
    // Past the bar's width first, which starts the zoom without zooming, then
    // ten moves of 3 pixels.
    const float start = float(keyboard->getScrollBarWidth() + 1);
    CPoint to(at.x, at.y - start);
    keyboard->onMouseMoved(to, kLButton);
    for (int i = 0; i < 10; ++i) {
        to.y -= 3;
        keyboard->onMouseMoved(to, kLButton);
    }
    keyboard->onMouseUp(to, 0);
    EXPECT_NEAR(keyboard->getZoom(), 0.5f + 30.0f / 500, 1e-5f);
    keyboard->drawRect(&context, keyboard->getViewSize());
    EXPECT_EQ(keyboard->widths().white, keyWidths(keyMetrics(float(r.width())), keyboard->getZoom()).white);
}

// The tonic's label is chosen by the key's width: "TONIC" on a key 40 pixels
// wide, "TON" on one 30 pixels wide.
TEST_F(KeyboardFixture, TheTonicLabelFollowsTheKeysWidth)
{
    ASSERT_NE(keyboard, nullptr);
    const KeyMetrics metrics = keyMetrics(float(keyboard->getWidth()));
    int tonic = 0;
    {
        ScaleHandle& active = plug->activeScale();
        std::lock_guard<Scale> lock(*active);
        tonic = active->definition.tonickey;
    }
    ASSERT_FALSE(isBlackKey(tonic));
    for (const auto& [width, label] : {std::pair<float, const char*>{40, "TONIC"}, {30, "TON"}}) {
        float zoom = -1;
        for (int i = 0; i <= 10000 && zoom < 0; ++i)
            if (keyWidths(metrics, float(i) / 10000).white == width) zoom = float(i) / 10000;
        ASSERT_GE(zoom, 0) << width;
        keyboard->setZoom(zoom);
        CRecordingContext context;
        keyboard->drawRect(&context, keyboard->getViewSize());
        keyboard->scrollToKey(tonic);
        CRecordingContext shown;
        keyboard->drawRect(&shown, keyboard->getViewSize());
        const std::vector<std::string> texts = shown.texts();
        EXPECT_NE(std::find(texts.begin(), texts.end(), label), texts.end()) << width;
        if (std::string(label) == "TON") {
            EXPECT_EQ(std::find(texts.begin(), texts.end(), "TONIC"), texts.end()) << width;
        }
    }
}

TEST_F(KeyboardFixture, TheContextMenuMakesAKeyTheReferenceNote)
{
    ASSERT_NE(keyboard, nullptr);
    const CPoint e4 = pointOn(64, 40);
    keyboard->openContextMenu(64, e4);
    COptionMenu* menu = keyboard->contextMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(keyboard->contextKey(), 64);
    std::vector<std::string> titles;
    for (int i = 0; i < menu->getNbEntries(); ++i) titles.push_back(menu->getEntry(i)->title);
    EXPECT_EQ(titles, (std::vector<std::string>{"Map To Step...", "Remove mapping", "Set map start",
                                                "Set reference note"}));
    ASSERT_TRUE(menu->choose(3));
    settle();
    EXPECT_EQ(keyboard->contextKey(), -1);
    ScaleHandle& active = plug->activeScale();
    std::lock_guard<Scale> lock(*active);
    EXPECT_EQ(active->definition.refkey, 64);
}

// "Set map start" moves the map to the key as one undo step, as a drag of the
// map start does: one undo puts the map back where it was.
TEST_F(KeyboardFixture, SetMapStartIsOneUndoStep)
{
    ASSERT_NE(keyboard, nullptr);
    const auto start = [&] {
        ScaleHandle& active = plug->activeScale();
        std::lock_guard<Scale> lock(*active);
        return active->definition.tonickey;
    };
    const int before = start();
    ASSERT_NE(before, 64);
    keyboard->openContextMenu(64, pointOn(64, 40));
    COptionMenu* menu = keyboard->contextMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->getEntry(2)->title, "Set map start");
    ASSERT_TRUE(menu->choose(2));
    settle();
    EXPECT_EQ(start(), 64);
    post(*plug, std::make_unique<EDLEntry>(kEDLUndo, false));
    settle();
    EXPECT_EQ(start(), before);
}

// A right click on a key opens its menu; "Map To Step..." > "Step 2" chosen
// in the opened panels maps the key's place in the map to step 2.
TEST_F(KeyboardFixture, MapToStepChosenInTheOpenedMenuMapsTheKeysPlace)
{
    ASSERT_NE(keyboard, nullptr);
    struct Presenter {
        Presenter() { setOptionMenuPresenter(&MenuOverlayPresenter::shared()); }
        ~Presenter() { setOptionMenuPresenter(nullptr); }
    } presenter;
    CFrame* frame = editor().getFrame();
    const auto centre = [](const CRect& r) { return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); };
    CPoint e4 = pointOn(64, 40);
    keyboard->onMouseDown(e4, kRButton);
    auto* overlay = dynamic_cast<MenuOverlay*>(frame->getModalView());
    ASSERT_NE(overlay, nullptr);
    ASSERT_EQ(overlay->getPanels()[0].menu->getEntry(0)->title, "Map To Step...");
    CPoint item = centre(overlay->entryRect(0, 0));
    frame->onMouseMoved(item, 0);
    ASSERT_EQ(overlay->getPanels().size(), 2u);
    ASSERT_EQ(overlay->getPanels()[1].menu->getEntry(2)->title, "Step 2");
    item = centre(overlay->entryRect(1, 2));
    frame->onMouseDown(item, kLButton);
    EXPECT_EQ(frame->getModalView(), nullptr);
    settle();
    EXPECT_EQ(keyboard->contextKey(), -1);
    ScaleHandle& active = plug->activeScale();
    std::lock_guard<Scale> lock(*active);
    const ScaleDefinition& d = active->definition;
    ASSERT_EQ(d.mapsize, 12);
    const int place = ((64 - d.tonickey) % d.mapsize + d.mapsize) % d.mapsize;
    EXPECT_EQ(d.mapping[size_t(place)], 2);
    EXPECT_EQ(d.mapping[size_t((place + 1) % 12)], (place + 1) % 12);  // the rest as it was
}

// One .kbm file over the keyboard lights its box and, dropped, replaces the
// map; two together are refused and light nothing.
TEST_F(KeyboardFixture, OneKbmFileIsTakenWithTheBoxLitAndTwoAreRefused)
{
    ASSERT_NE(keyboard, nullptr);
    Alerts::getInstance().takeAll();  // the process's: only this test's are counted
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("orvix-keyboard-kbm-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string first = (folder / "three.kbm").string(), second = (folder / "other.kbm").string();
    for (const std::string& path : {first, second})
        std::ofstream(path) << "! three.kbm\n3\n0\n127\n62\n69\n440.0\n12\n0\n1\nx\n";
    BoxHighlight* box = boxHighlight(editor().getFrame(), boxOfHighlightTag(kKeyboardHighlightTag));
    ASSERT_NE(box, nullptr);
    const CPoint at = pointOn(60, 70);

    ListedDrag two;
    two.add(CDragContainer::kFile, first);
    two.add(CDragContainer::kFile, second);
    EXPECT_EQ(keyboard->onDragEnter(&two, at), 0);
    EXPECT_FALSE(box->isLit());
    keyboard->onDragLeave(&two, at);

    ListedDrag one;
    one.add(CDragContainer::kFile, first);
    EXPECT_EQ(keyboard->onDragEnter(&one, at), 2);
    EXPECT_TRUE(box->isLit());
    EXPECT_EQ(keyboard->onDragMove(&one, at), 2);
    EXPECT_TRUE(keyboard->onDrop(&one, at));
    EXPECT_FALSE(box->isLit());
    settle();
    {
        ScaleHandle& active = plug->activeScale();
        std::lock_guard<Scale> lock(*active);
        const ScaleDefinition& d = active->definition;
        EXPECT_EQ(d.mapsize, 3);
        EXPECT_EQ(d.tonickey, 62);
        ASSERT_GE(d.mapping.size(), 3u);
        EXPECT_EQ(d.mapping[1], 1);
        EXPECT_EQ(d.mapping[2], -1);
    }
    // Its reference note (69) is not its map start: REF NOTE no longer
    // follows MAP START, and an alert says so.
    const auto alerts = Alerts::getInstance().takeAll();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message.rfind("three.kbm : its reference note is not its map start", 0), 0u)
        << alerts[0].message;
    std::filesystem::remove_all(folder);
}

TEST_F(KeyboardFixture, AltDuringARowDragLaysTheStepsOnKeysOfTheDropKeysColour)
{
    ASSERT_TRUE(keyboard);
    ListedDrag drag;
    drag.add(CDragContainer::kPrivate, *writeTuningTableDragText(*plug, {1, 2, 3}));
    const CPoint onC = pointOn(60, 70);  // low on the key: the white key itself
    const struct {
        int32_t modifiers;
        std::vector<int> keys;
    } cases[] = {{0, {60, 61, 62}}, {kAlt, {60, 62, 64}}};
    for (const auto& c : cases) {
        drag.setModifiers(c.modifiers);
        ASSERT_EQ(keyboard->onDragEnter(&drag, onC), 1);
        keyboard->onDragMove(&drag, onC);
        CRecordingContext context;
        keyboard->drawRect(&context, keyboard->getViewSize());
        std::vector<int> lit;
        for (int note = 0; note < 128; ++note)
            if (keyboard->isKeyDropHighlighted(note)) lit.push_back(note);
        EXPECT_EQ(lit, c.keys) << c.modifiers;
        keyboard->onDragLeave(&drag, onC);
    }
}

// The keys show and map the steps as the MODULATE Transpose macros shift
// them, as the tuning table does: a SHIFT KEYS one moved off 64 leaves them.
TEST_F(KeyboardFixture, KeysFollowOnlyTheModulatingTransposeMacros)
{
    ASSERT_NE(keyboard, nullptr);
    auto insert = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, -1, 0);
    insert->type = kMacroTypeTranspose;
    post(*plug, std::move(insert));
    const auto mapEntry = [&](int note) {
        ScaleHandle& active = plug->activeScale();
        std::lock_guard<Scale> lock(*active);
        const ScaleDefinition& d = active->definition;
        return d.mapping[size_t(((note - d.tonickey) % d.mapsize + d.mapsize) % d.mapsize)];
    };
    const struct {
        int32_t type;
        int shift;
    } cases[] = {{2, 0}, {3, 2}};  // SHIFT KEYS, MODULATE; both at 66
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        {
            EDLHold hold(*plug);
            hold.waitForExclusive();
            plug->macros.macros[0]->transposeType = c.type;
            plug->macros.recountTypes();
        }
        plug->setParameter(int32_t(plug->macros.paramOffset), 66.0f / 127.0f);
        settle();
        keyboard->refresh();
        CRecordingContext context;
        keyboard->drawRect(&context, keyboard->getViewSize());
        const KeyState& c4 = keyboard->keyStates()[60];
        ASSERT_EQ(mapEntry(60), 0);
        EXPECT_EQ(c4.step, (12 - c.shift) % 12);
        EXPECT_EQ(c4.shifted, c.shift != 0);
        // "Map To Step..." > "Step 2" stores the step the shown one stands for.
        keyboard->openContextMenu(64, pointOn(64, 40));
        COptionMenu* menu = keyboard->contextMenu();
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu->getEntry(0)->title, "Map To Step...");
        ASSERT_TRUE(menu->choose(menu->getEntry(0)->subMenu, 2));
        settle();
        EXPECT_EQ(mapEntry(64), 2 + c.shift);
    }
}

// A wheel that does not zoom scrolls the keys sideways by the scroll box's
// step: its fine step while the fine modifier is held.
TEST_F(KeyboardFixture, AWheelScrollsByTheFineStepWithTheFineModifier)
{
    ASSERT_NE(keyboard, nullptr);
    const struct {
        CMouseWheelAxis axis;
        int32_t buttons;
        float moved;
    } cases[] = {{kMouseWheelAxisX, 0, 0.1f}, {kMouseWheelAxisY, 0, 0.1f}, {kMouseWheelAxisX, fineModifier, 0.001f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.buttons);
        keyboard->setScrollX(0.5f);
        keyboard->applyScrollX();
        keyboard->onWheel(pointOn(60, 40), c.axis, 1, c.buttons);
        keyboard->applyScrollX();
        EXPECT_NEAR(keyboard->getScrollX(), 0.5f - c.moved, 1e-6f);
    }
}

// Whatever was dragged, a drag that leaves the keyboard turns its box's
// light off.
TEST_F(KeyboardFixture, EveryDragLeavingTheKeyboardTurnsItsBoxDark)
{
    ASSERT_NE(keyboard, nullptr);
    BoxHighlight* box = boxHighlight(editor().getFrame(), boxOfHighlightTag(kKeyboardHighlightTag));
    ASSERT_NE(box, nullptr);
    ListedDrag rows, text;
    rows.add(CDragContainer::kPrivate, *writeTuningTableDragText(*plug, {1, 2}));
    text.add(CDragContainer::kPrivate, "not a drag of rows");
    const CPoint at = pointOn(60, 70);
    for (ListedDrag* drag : {&rows, &text}) {
        box->setLit(true);
        keyboard->onDragEnter(drag, at);
        keyboard->onDragLeave(drag, at);
        EXPECT_FALSE(box->isLit());
    }
}
