#pragma once
// The scale information box: the active scale's name, description, period,
// step count, map size and start, reference note and frequency, with the
// link between map start and reference note. Its fields report changes to
// the editor by tag like every control; typed texts and reset clicks (the
// reset modifier on a field) go to the box's owner, which turns them into
// records. The box keeps no copy of the scale: update() reads it again.
//
// Threads: UI thread (events, idle and drawing alike).

#include "Libraries/TrueType/StbTrueType.h"
#include "Libraries/UI/Widgets/Base/CGViewContainer.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class CControlListener;
class CTTText;
class CStaticTextLabel;
class VGEditor;
class nLinkIconButton;

namespace rareri {

class Plug;

// What a field of the box shows, read from the active scale.
struct InfoValues {
    int steps = 12, savedSteps = 12;
    int mapSize = 12, savedMapSize = 12;
    int mapStart = 60, savedMapStart = 60;
    float period = 0.5f, savedPeriod = 0.5f;
    // The saved period in the interval measure, as the period's own text.
    std::string savedPeriodText;
    float refFreq = 0.0f, savedRefFreq = 0.0f;
    bool linked = true;
    bool fromCreator = false;
    // The creator's scale follows an automatic mapping: its map size is the
    // mapping's, not typed.
    bool creatorAutoMapped = false;
    // The reference-note choices and the index of the key in them (-1 none).
    std::vector<int> refChoices;
    int refIndex = -1, savedRefIndex = -1;
    float coarseStep = 0.05f, fineStep = 0.0005f;
};

class ScaleInfoBox : public CGViewContainer {
public:
    struct Owner {
        // A typed text of a field; true when it was taken.
        std::function<bool(int tag, const std::string& text)> typed;
        // A reset-modifier click on a field.
        std::function<void(int tag)> reset;
        // One scale file dropped on the box.
        std::function<void(const std::string& path)> drop;
    };

    ScaleInfoBox(const CRect& rect, CFrame* frame, CControlListener* listener, VGEditor* editor,
                 const stbtt_fontinfo* font, Owner owner);

    // Shows the values; the period and reference rows fit their texts.
    void update(const InfoValues& values);
    // Every field of the tag takes value (a parameter moved); the period's
    // ratio and interval always show the same value.
    void setTagValue(int tag, float value);
    // The buttons and modifiers of the field's last press or drag; for a
    // control that is no field, those of the last press on the box.
    int32_t lastButtons(int tag) const;
    CTTText* field(int tag) const;

    // A press on a field may grow its row but not shrink it until the
    // release; the reset modifier (by "ProTools Opt/Shift") on a field
    // brings back its saved value.
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, int32_t buttons) override;
    // A press whose release will not come ends as at its release.
    void forgetPress() override;
    // The two-part rows fit their texts anew before the box is drawn.
    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    // Exactly one scale file (".VaveviDudir", ".tun" or ".scl") is taken;
    // the box is highlighted while it is over it.
    int32_t onDragEnter(CDragContainer* drag, const CPoint& where) override;
    int32_t onDragMove(CDragContainer* drag, const CPoint& where) override;
    void onDragLeave(CDragContainer* drag, const CPoint& where) override;
    bool onDrop(CDragContainer* drag, const CPoint& where) override;

private:
    template <class Field = CTTText>
    Field* addField(int tag, const CRect& rect, double coarse, double fine, int alignment);
    void addLabel(int top, const char* text);
    // Moves the second field of a row right behind the first one's text;
    // nothing while either field is typed into, and no shrinking while a
    // press lasts.
    void fitRow(CTTText* first, CStaticTextLabel* equals, CTTText* second);
    void fitRows();
    void highlight(bool on);

    CControlListener* listener;
    VGEditor* editor;
    const stbtt_fontinfo* font;
    Owner owner;
    std::map<int, CTTText*> fields;
    CStaticTextLabel* periodEquals = nullptr;
    CStaticTextLabel* refEquals = nullptr;
    nLinkIconButton* link = nullptr;
    // The scale file of the drag over the box; empty when it is refused.
    std::string dragged;
    int32_t lastPress = 0;
    bool mouseActive = false;
};

// The path of the drag's one scale file; empty for none or several.
std::string oneScaleFile(CDragContainer* drag);

}  // namespace rareri
