/*
 * Builds a pop-up menu of MIDI ports from a port lister and a composite control that pairs it with
 * a label. The menu rebuilds its entries on demand, ticks the port named by the current-port
 * callback, and keeps the shown entry stable across rebuilds. Each value change fits the entry's
 * capitalised title to the width and hands it over, and drawing takes the newest handed text. The
 * control places a borrowed menu beside its label and adds or removes it as the container is
 * attached or removed.
 */
#include "Libraries/UI/Widgets/Menus/MidiPortMenus.h"

#include "Libraries/PlugBase/Utilities.h"
#include "Libraries/TrueType/TextFitting.h"
#include "Libraries/TrueType/TrueTypeText.h"
#include "Libraries/UI/Editor/VGEditor.h"
#include "Libraries/UI/Widgets/Base/TextWidgetColours.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Libraries/UI/Widgets/Text/TextLabels.h"
#include "Platform/kit/CControlListener.h"
#include "Platform/midiport/MidiPort.h"

#include <algorithm>

namespace {
// Used for the text of a disabled port menu instead of the base class's disabled colour.
constexpr uint32_t kPortDisabledColour = 0xff481313;
constexpr uint32_t kLabelColour = 0xff808080;
// Height of the label row and of the menu's place in the control.
constexpr CCoord kRowHeight = 20;
}  // namespace

MidiPortSelectMenu::MidiPortSelectMenu(const CRect& rect, CControlListener* listener, int32_t tag,
                                       const stbtt_fontinfo* font, MidiPort* portLister,
                                       std::function<std::string()> currentPortName, const std::string& firstEntryText)
    : nOptionMenu(rect, listener, tag, font, kLeftText, float(mediumFontSize), kFieldBlue, kCheckStyle | 1, nullptr,
                  kDisabledRed, accentTextColour, false),
      firstEntryText(firstEntryText), portLister(portLister), currentPortName(std::move(currentPortName))
{
    // The refresh picks an entry, but the following setValue(0) then selects the first entry, and
    // through the override also hands its fitted text to drawing.
    refreshPorts();
    setValue(0);
}

bool MidiPortSelectMenu::refreshPorts()
{
    // exchange returns the old flag: if a refresh is already running this call returns false and
    // leaves the list untouched.
    if (refreshing.exchange(true)) return false;
    // Taken before the entries are cleared, so the old title can be found again in the new list.
    const std::string shownBefore = getCurrentText();
    dismiss();
    removeAllEntry();
    addEntry(firstEntryText.c_str());
    const std::string inUse = currentPortName ? currentPortName() : std::string();
    int32_t ticked = -1;
    // The first entry carries the tick when it is itself the name in use, e.g. "NONE".
    if (inUse == firstEntryText) {
        checkEntry(0, true);
        ticked = 0;
    }
    // A null lister counts as no ports.
    const int count = portLister ? portLister->portCount() : 0;
    // With neither ports nor a no-ports text there is no separator and the list is the first entry
    // alone; otherwise entry 1 is the separator and ports start at index 2.
    if (count > 0 || !noPortsText.empty()) addSeparator();
    // An empty list says why, rather than showing the first entry alone.
    if (count == 0 && !noPortsText.empty()) addEntry(noPortsText.c_str(), -1, kMenuDisabled);
    for (int i = 0; i < count; i++) {
        std::string name = portLister->portName(i);
        // A failed name lookup is listed as kUnknownPortName, so several ports can share that
        // title.
        if (portLister->lastOperationFailed()) name = kUnknownPortName;
        const int32_t index = addEntry(name.c_str());
        // With duplicate names only the first match is ticked.
        if (ticked < 0 && name == inUse) {
            checkEntry(index, true);
            ticked = index;
        }
    }
    // The list ends at the port in use; without one listed, at the entry it
    // showed before (the first entry when that is gone): never at another
    // port that took the old place.
    int32_t shown = ticked;
    // Example: nothing ticked and "PORT B" was shown; if it is now at index 3, shown becomes 3; if
    // it is gone, shown stays -1 and the max gives the first entry.
    for (int32_t i = 0; shown < 0 && i < getNbEntries(); ++i)
        if (isChoosable(*getEntry(i)) && getEntry(i)->title == shownBefore) shown = i;
    setValue(float(std::max(shown, 0)));
    refreshing.store(false);
    return true;
}

bool MidiPortSelectMenu::selectPortByName(const std::string& name)
{
    // A refresh that could not run leaves the selection unchanged and the listener unnotified.
    if (!refreshPorts()) return false;
    // Port entries only: the disabled entry that says why the list is empty
    // is no port.
    int32_t found = 0;
    // Starting at 2 skips the first entry and the separator; with no match found stays 0, the
    // first entry, and the listener is still told.
    for (int32_t i = 2; i < getNbEntries(); i++)
        if (isChoosable(*getEntry(i)) && getEntry(i)->title == name) {
            found = i;
            break;
        }
    setValue(float(found));
    if (listener) listener->valueChanged(this);
    return true;
}

void MidiPortSelectMenu::openPopup()
{
    // Rebuilt just before opening so the pop-up lists the ports present now.
    refreshPorts();
    popup();
}

void MidiPortSelectMenu::setValue(float v)
{
    // The base call moves the current entry first, so the fitted text is taken from the new one.
    nOptionMenu::setValue(v);
    fitDisplayText();
}

void MidiPortSelectMenu::fitDisplayText()
{
    // The title is copied into a 256-byte buffer before being put in capitals, so longer titles
    // are cut to that buffer.
    char upper[256];
    copyUtf8Bounded(upper, sizeof upper, getCurrentText());
    stringToUpper(upper);
    std::string text = upper;
    const float width = float(size.width());
    // Measured at the medium size, the same size the constructor gives the base class for drawing.
    auto measure = [this](const std::string& t) {
        float w = 0;
        if (font) measureTTString(font, t.c_str(), &w, nullptr, float(mediumFontSize));
        return w;
    };
    bool shortened = false;
    // A zero width leaves the text unshortened; the shortened result is not passed on to the
    // tooltip flag.
    if (width != 0) text = shortenToFit(text, width, measure, &shortened);
    // Handed over for the next draw; setDirty asks for that redraw.
    pendingText.hand(std::move(text));
    setDirty(true);
}

const std::string* MidiPortSelectMenu::takeShownText()
{
    // A handed text replaces the one kept; with nothing new the previous text is drawn again.
    if (auto handed = pendingText.take()) shown = std::move(handed);
    return shown.get();
}

void MidiPortSelectMenu::draw(CDrawContext* context)
{
    const std::string* text = takeShownText();
    if (text) {
        // First match wins: disabled, then MIDI learn, then linked, then the normal colour.
        const uint32_t colour = disabled    ? kPortDisabledColour
                                : midiLearn ? midiLearnColour
                                : linked    ? linkedColour
                                            : textColour;
        drawTTString(context, size, font, text->c_str(), alignment, true, float(fontSize), 0, colour, &textCache, 0,
                     kTextShadowColour);
    }
    setDirty(false);
}

// The control's label: one right-aligned line.
class MidiPortSelectControl::Label : public CView {
public:
    Label(const CRect& rect, std::string text, const stbtt_fontinfo* font)
        : CView(rect), text(std::move(text)), font(font)
    {
        // The label takes no mouse events, leaving clicks to the container and menu.
        setMouseEnabled(false);
    }
    // Frees the cached rendering of the label text.
    ~Label() override { releaseStaticTextLabel(&bitmap); }
    void draw(CDrawContext* context) override
    {
        // Right-aligned so the label ends at its right edge, next to the menu.
        drawTTString(context, size, font, text.c_str(), kRightText, true, float(mediumFontSize), 0, kLabelColour,
                     &bitmap, 0, kTextShadowColour);
        setDirty(false);
    }
    const std::string text;

private:
    const stbtt_fontinfo* font;
    CDIB* bitmap = nullptr;
};

// The listener argument is not used; the menu has its own.
MidiPortSelectControl::MidiPortSelectControl(const CRect& rect, CControlListener*, int32_t tag, CFrame* frame,
                                             VGEditor* editor, float labelX, const stbtt_fontinfo* font,
                                             const char* labelText, CView* initialMenu)
    : CGViewContainer(rect, frame), iControlKeepsItsPlace(tag, rect)
{
    setMouseEnabled(true);
    const CCoord width = rect.width();
    // Example: width 200 and labelX 0 give x 100, a label from 0 to 100 and a menu place from 106
    // to 200; a width of 0 puts the menu at 0.
    const CCoord x = labelX != 0 ? labelX : width / 2;
    menuPlace = CRect(width == 0 ? 0 : x + 6, 0, width, kRowHeight);

    std::string text;
    if (labelText) {
        text = labelText;
    } else if (editor) {
        char name[256] = {};
        // The last byte is set to zero after the call so the name is always terminated within the
        // buffer.
        editor->getTagName(tag, name);
        name[255] = 0;
        stringToUpper(name);
        text = name;
    }
    // The colon suffix is added to given labels and editor names alike.
    text += "  :";
    const CRect labelRect = x < 0 ? CRect(x, 0, 0, kRowHeight) : CRect(0, 0, x, kRowHeight);
    label = new Label(labelRect, std::move(text), font);
    addView(label);
    // A null menu is ignored, leaving the slot free for a later setMenu.
    setMenu(initialMenu);
}

MidiPortSelectControl::~MidiPortSelectControl()
{
    if (!menu) return;
    removeView(menu, false);
    // Size and mouse area are zeroed so the menu left behind covers no area.
    menu->setViewSize(CRect());
    menu->setMouseableArea(CRect());
}

// label is set in the constructor, so it is never null here.
const std::string& MidiPortSelectControl::getLabelText() const { return label->text; }

void MidiPortSelectControl::setMenu(CView* newMenu)
{
    // A menu already in place or a null argument changes nothing.
    if (menu || !newMenu) return;
    menu = newMenu;
    // Placed before being added, so it appears at its place from the start.
    menu->setViewSize(menuPlace);
    menu->setMouseableArea(menuPlace);
    addView(menu);
}

bool MidiPortSelectControl::attached(CView* parent)
{
    const bool result = CGViewContainer::attached(parent);
    // Re-adds the menu that removed() took out; the isChild check keeps it from being added twice.
    if (menu && !isChild(menu)) addView(menu);
    return result;
}

bool MidiPortSelectControl::removed(CView* parent)
{
    // The menu leaves before the container's own removal.
    if (menu) removeView(menu, false);
    return CGViewContainer::removed(parent);
}
