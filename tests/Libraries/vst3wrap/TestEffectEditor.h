#pragma once
// The test effect's editor, drawn with OpenGL from the layout resource "ui":
// a Bypass switch, a Gain field that takes a typed normalised value, and a
// Mode pop-up menu with a title, a separator and a sub-menu, the current
// mode checked. Window tests drive it through orvix-host.

#include <memory>

#include "Libraries/UI/Editor/VGEditor.h"

class COptionMenu;
class CTextEdit;
struct TrueTypeFont;

class TestEffectEditor : public VGEditor {
public:
    explicit TestEffectEditor(AudioEffect* effect);
    ~TestEffectEditor() override;

    bool open(void* window) override;
    CFrame* createFrame(const CRect& rect, void* window) override;
    void afterLayoutBuilt() override;
    void close() override;
    void valueChanged(CControl* control) override;
    void setParameter(int32_t index, float value) override;

private:
    void showMode(int mode);
    void showGain(float value);

    std::unique_ptr<TrueTypeFont> font;
    COptionMenu* modeMenu = nullptr;
    COptionMenu* moreMenu = nullptr;
    CTextEdit* gainField = nullptr;
};
