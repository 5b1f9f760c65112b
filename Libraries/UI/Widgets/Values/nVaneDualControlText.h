#pragma once
// A label and two value fields for two consecutive tags, optionally with a
// link button between them; with a snap tag the fields snap and report
// their free drags under the snap tags.

#include "Libraries/TrueType/StbTrueType.h"
#include "Libraries/UI/Widgets/Base/CGViewContainer.h"

class CControlListener;
class CStaticTextLabel;
class CTTText;
class nLinkIconButton;
class VGEditor;

struct DualRowSpec {
    int linkTag = -1;
    float snapStep = 0;
    const char* label = nullptr;
    bool toggleDefault = false;
    int steps = 0;
    int snapTag = -1;
    bool single = false;
};

class nVaneDualControlText : public CGViewContainer {
public:
    nVaneDualControlText(const CRect& rect, CControlListener* listener, int32_t tag, CFrame* frame,
                         VGEditor* editor, const stbtt_fontinfo* font, const DualRowSpec& spec);

    bool isTypeOf(std::string_view name) const override
    {
        return name == "nVaneDualControlText" || CGViewContainer::isTypeOf(name);
    }
    CStaticTextLabel* getLabel() const { return label; }
    CTTText* getFirst() const { return firstField; }
    CTTText* getSecond() const { return secondField; }
    nLinkIconButton* getLinkButton() const { return linkButton; }
    void setSnap(float snapStep, int numSteps);

private:
    CStaticTextLabel* label = nullptr;
    CTTText* firstField = nullptr;
    CTTText* secondField = nullptr;
    nLinkIconButton* linkButton = nullptr;
};
