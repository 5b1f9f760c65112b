#pragma once
// A text field the user types into. A click (or taking the focus) starts
// editing with the whole text selected; typed characters replace the
// selection at the caret; Backspace, Delete, the arrow keys, Home and End
// edit and move as usual (Shift extends the selection); a click into the
// open field places the caret (the frame lays the text out). Return, Enter
// or Tab confirm, and so does a click elsewhere: the text is kept and the
// listener hears it; Escape cancels and restores the text; losing the focus
// confirms. The text holds at most 255 bytes of UTF-8 (256 with its end),
// and is never cut inside a character.

#include "Platform/kit/CParamDisplay.h"

#include <string>

class CTextEdit : public CParamDisplay {
public:
    static constexpr size_t kMaxBytes = 255;

    CTextEdit(const CRect& size, CControlListener* listener, int32_t tag, const char* text = nullptr,
              CBitmap* background = nullptr, int32_t style = 0);

    // Sets the shown text (cut to kMaxBytes on a character boundary).
    virtual void setText(const char* text);
    const std::string& getText() const { return text; }

    bool isEditing() const { return editing; }
    // The text being typed, the caret and the selection (byte offsets).
    const std::string& getEditText() const { return editText; }
    size_t getCaret() const { return caret; }
    size_t getSelectionStart() const { return std::min(anchor, caret); }
    size_t getSelectionEnd() const { return std::max(anchor, caret); }

    void startEditing();
    // Ends the entry keeping the typed text (Return, Enter, Tab, and the
    // frame at a click elsewhere).
    virtual void confirm();
    void cancel();
    // Puts the caret at a byte offset of the text being typed (moved back to
    // the start of the character it falls in); with extend the selection
    // runs from its anchor to there. Nothing while not editing.
    void placeCaret(size_t offset, bool extend);

    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    int32_t onKeyDown(VstKeyCode& key) override;
    void takeFocus() override;
    void looseFocus() override;
    void draw(CDrawContext* context) override;
    bool isTypeOf(std::string_view name) const override { return name == "CTextEdit" || CParamDisplay::isTypeOf(name); }

private:
    void insert(const std::string& bytes);
    void eraseSelection();
    void moveCaret(size_t to, bool extend);
    void finish(bool keep);

    std::string text;
    std::string editText;
    size_t caret = 0;
    size_t anchor = 0;
    bool editing = false;
};
