/*
 * Editor for the test effect. The constructor loads a TrueType font from the bundle for the OpenGL
 * frame, and open builds the layout "ui". afterLayoutBuilt then recolours parameter displays,
 * finds the Mode menu and Gain field by tag, and fills the menu with a title, two entries, a
 * separator and a three-entry "More" sub-menu. kModeEntries ties each of the five modes to a menu
 * and entry, so host values reach the views through setParameter and showMode or showGain, and
 * user choices return through valueChanged as automated changes. The three view pointers are found
 * anew after each layout and cleared on close, and both show functions do nothing while they are
 * null.
 */
#include "tests/Libraries/vst3wrap/TestEffectEditor.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Libraries/TrueType/TrueTypeFont.h"
#include "Libraries/GLDraw/OpenGLFrame.h"
#include "Platform/kit/CFrame.h"
#include "Platform/kit/COptionMenu.h"
#include "Platform/kit/CTextEdit.h"
#include "Platform/os/BundleResources.h"
#include "Platform/vst2/AudioEffectX.h"
#include "tests/Libraries/vst3wrap/TestEffect.h"

namespace {

// Tags equal the effect's parameter indices: Gain is index 1 and Mode index 4 of its table.
constexpr int32_t kGainTag = 1, kModeTag = 4;
constexpr int kModeCount = 5;
// Mode n is entry kModeEntries[n].index of the main menu (more = false) or
// of the "More" sub-menu.
struct ModeEntry {
    bool more;
    int32_t index;
};
// Modes 0 and 1 are Clean and Warm at main entries 1 and 2, after the title at 0; modes 2 to 4 are
// Hot, Wild and Max at sub-menu entries 0 to 2.
constexpr ModeEntry kModeEntries[kModeCount] = {{false, 1}, {false, 2}, {true, 0}, {true, 1}, {true, 2}};

}  // namespace

TestEffectEditor::TestEffectEditor(AudioEffect* effect) : VGEditor(effect, 300, 220)
{
    char* data = nullptr;
    long size = 0;
    // If the resource cannot be read, font stays empty and createFrame passes no font info; the
    // read buffer is freed right after loading.
    if (readBundleResource("OpenSans-Regular", "ttf", &data, &size)) {
        font = loadTrueTypeFont(data, size_t(size));
        std::free(data);
    }
}

TestEffectEditor::~TestEffectEditor() = default;

bool TestEffectEditor::open(void* window) { return openWithLayout(window, "ui"); }

CFrame* TestEffectEditor::createFrame(const CRect& r, void* window)
{
    return createOpenGLFrame(this, this, r, window, font ? &font->info : nullptr);
}

void TestEffectEditor::afterLayoutBuilt()
{
    VGEditor::afterLayoutBuilt();
    // Dark text on light fields, so screenshots show every view.
    for (CView* view : frame->getChildren())
        if (auto* display = dynamic_cast<CParamDisplay*>(view)) {
            display->setBackColor({220, 220, 220, 255});
            display->setFontColor({0, 0, 0, 255});
            display->setFrameColor({90, 90, 90, 255});
        }
    // Cleared before the search, so a layout without these tags leaves them null; dynamic_cast
    // also gives null when a tagged control is of another kind.
    modeMenu = nullptr;
    gainField = nullptr;
    for (int i = 0; i < getControlCount(); ++i) {
        CControl* control = getControl(i);
        if (control->getTag() == kModeTag) modeMenu = dynamic_cast<COptionMenu*>(control);
        if (control->getTag() == kGainTag) gainField = dynamic_cast<CTextEdit*>(control);
    }
    if (modeMenu) {
        // The order of these calls fixes the indices kModeEntries and moreIndex rely on: title 0,
        // Clean 1, Warm 2, separator 3, More 4.
        modeMenu->addEntry("Mode", -1, COptionMenu::kMenuTitle);
        modeMenu->addEntry("Clean");
        modeMenu->addEntry("Warm");
        modeMenu->addSeparator();
        moreMenu = new COptionMenu(CRect(0, 0, 0, 0), nullptr, -1);
        moreMenu->addEntry("Hot");
        moreMenu->addEntry("Wild");
        moreMenu->addEntry("Max");
        modeMenu->addEntry(moreMenu, "More");
        moreMenu->forget();  // the main menu holds it
    }
    if (effect) {
        // A normalised value maps to a mode by rounding value × 4: 0.5 and 0.6 both give mode 2
        // (Hot).
        showMode(int(std::lround(effect->getParameter(kModeTag) * (kModeCount - 1))));
        showGain(effect->getParameter(kGainTag));
    }
}

void TestEffectEditor::close()
{
    // Cleared before the base closes, so a later host setParameter finds them null and changes
    // nothing.
    modeMenu = moreMenu = nullptr;
    gainField = nullptr;
    VGEditor::close();
}

void TestEffectEditor::showMode(int mode)
{
    if (!modeMenu || !moreMenu) return;
    // Checks only the given mode's entry and unchecks the other four; a mode outside 0 to 4
    // unchecks all.
    for (int m = 0; m < kModeCount; ++m) {
        COptionMenu* holder = kModeEntries[m].more ? moreMenu : modeMenu;
        holder->checkEntry(kModeEntries[m].index, m == mode);
    }
    // The field shows the chosen entry; a mode of the sub-menu shows on
    // its entry ("More: Wild").
    const int32_t moreIndex = 4;
    std::string more = "More";
    int32_t current = -1;
    // Example: mode 3 titles entry 4 "More: Wild" and makes it current; mode 1 makes Warm (entry
    // 2) current and resets the title to "More"; an out-of-range mode leaves nothing current.
    if (mode >= 0 && mode < kModeCount) {
        const ModeEntry& e = kModeEntries[mode];
        if (e.more) more += ": " + moreMenu->getEntry(e.index)->title;
        current = e.more ? moreIndex : e.index;
    }
    modeMenu->setEntryTitle(moreIndex, more.c_str());
    modeMenu->setCurrent(current);
    modeMenu->invalid();
}

void TestEffectEditor::showGain(float value)
{
    // While the user is typing, a host update leaves the text alone; values show with three
    // decimals, 0.5 as "0.500".
    if (!gainField || gainField->isEditing()) return;
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", double(value));
    gainField->setText(text);
    gainField->invalid();
}

void TestEffectEditor::valueChanged(CControl* control)
{
    // A choice in "More" arrives as that sub-menu.
    if (control == modeMenu || control == moreMenu) {
        int32_t index = -1;
        // getLastItemMenu gives the menu that held the chosen item and sets index to its entry;
        // the loop turns that pair back into a mode, e.g. Warm (main menu, 2) sends 1/4 = 0.25.
        COptionMenu* chosen = modeMenu->getLastItemMenu(index);
        for (int m = 0; m < kModeCount; ++m)
            if ((kModeEntries[m].more ? moreMenu : modeMenu) == chosen && kModeEntries[m].index == index) {
                effect->setParameterAutomated(kModeTag, float(m) / float(kModeCount - 1));
                showMode(m);
            }
        return;
    }
    if (control == gainField) {
        float value = std::strtof(gainField->getText().c_str(), nullptr);
        // Values outside 0 to 1 are ignored; the field is then rewritten from the effect's value,
        // so rejected text reverts to the current setting.
        if (value >= 0 && value <= 1) effect->setParameterAutomated(kGainTag, value);
        showGain(effect->getParameter(kGainTag));
        return;
    }
    VGEditor::valueChanged(control);
}

void TestEffectEditor::setParameter(int32_t index, float value)
{
    // Mode and Gain updates only refresh these two views; every other index goes to the base.
    if (index == kModeTag) return showMode(int(std::lround(value * (kModeCount - 1))));
    if (index == kGainTag) return showGain(value);
    VGEditor::setParameter(index, value);
}
