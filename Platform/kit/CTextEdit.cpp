/*
 * Implements a text field that keeps a committed string and, while editing, a separate working
 * copy with a caret and an anchor as byte offsets; the selection is the range between them.
 * startEditing copies the text and selects all of it. Keys and placeCaret then change the copy
 * through insert, eraseSelection and moveCaret. finish either commits or drops the copy, gives up
 * the frame's focus and, on commit, tells the listener. UTF-8 helpers keep every offset and cut on
 * a character boundary, and setText and insert hold the text to kMaxBytes.
 */
#include "Platform/kit/CTextEdit.h"

#include "Platform/kit/CControlListener.h"
#include "Platform/kit/CDrawContext.h"
#include "Platform/kit/CFrame.h"

#include <algorithm>

namespace {

// A byte of the form 10xxxxxx continues a multi-byte UTF-8 character; any other byte starts one.
bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xc0) == 0x80; }

// The start of the character before / after offset.
size_t previousBoundary(const std::string& s, size_t offset)
{
    if (offset == 0) return 0;
    // Steps back at least one byte, then past continuation bytes; in "aé" (bytes 61 C3 A9), offset
    // 3 gives 1.
    do --offset;
    while (offset > 0 && isContinuation(s[offset]));
    return offset;
}

size_t nextBoundary(const std::string& s, size_t offset)
{
    if (offset >= s.size()) return s.size();
    // In "aé", offset 1 steps to 2, a continuation byte, and then to 3, the end.
    do ++offset;
    while (offset < s.size() && isContinuation(s[offset]));
    return offset;
}

// The longest prefix of at most limit bytes that ends on a character.
std::string cutToBoundary(const std::string& s, size_t limit)
{
    if (s.size() <= limit) return s;
    size_t end = limit;
    while (end > 0 && isContinuation(s[end])) --end;
    return s.substr(0, end);
}

std::string utf8(uint32_t code)
{
    std::string out;
    // Picks one to four bytes by the code point's range; 0xE9 becomes C3 A9. Code points from
    // 0x110000 up match no branch and give an empty string.
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xc0 | code >> 6);
        out += char(0x80 | (code & 0x3f));
    } else if (code < 0x10000) {
        // Surrogate halves give an empty string, which insert ignores.
        if (code >= 0xd800 && code < 0xe000) return {};
        out += char(0xe0 | code >> 12);
        out += char(0x80 | (code >> 6 & 0x3f));
        out += char(0x80 | (code & 0x3f));
    } else if (code < 0x110000) {
        out += char(0xf0 | code >> 18);
        out += char(0x80 | (code >> 12 & 0x3f));
        out += char(0x80 | (code >> 6 & 0x3f));
        out += char(0x80 | (code & 0x3f));
    }
    return out;
}

}  // namespace

CTextEdit::CTextEdit(const CRect& size, CControlListener* listener, int32_t tag, const char* text, CBitmap* background,
                     int32_t style)
    : CParamDisplay(size, background, style)
{
    this->listener = listener;
    this->tag = tag;
    setText(text);
    setWantsFocus(true);
}

void CTextEdit::setText(const char* t)
{
    // A null pointer is taken as empty text.
    text = cutToBoundary(t ? t : "", kMaxBytes);
    setDirty(true);
}

void CTextEdit::startEditing()
{
    // A second call while editing keeps the typed text and caret as they are.
    if (editing) return;
    editing = true;
    editText = text;
    // Anchor at 0 and caret at the end select everything, so the first typed character replaces
    // the old text.
    anchor = 0;
    caret = editText.size();
    setDirty(true);
}

void CTextEdit::confirm() { finish(true); }
void CTextEdit::cancel() { finish(false); }

void CTextEdit::finish(bool keep)
{
    if (!editing) return;
    // Cleared before the focus is released: if the frame's focus change calls looseFocus, confirm
    // then reaches the guard above and returns instead of finishing twice.
    editing = false;
    if (keep) text = editText;
    editText.clear();
    caret = anchor = 0;
    setDirty(true);
    // Focus is released only when this view holds it.
    if (frame && frame->getFocusView() == this) frame->setFocusView(nullptr);
    // The listener is called last, so getText already returns the committed text.
    if (keep && listener) listener->valueChanged(this);
}

CMouseEventResult CTextEdit::onMouseDown(CPoint&, int32_t buttons)
{
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    // With a frame, editing starts when the frame hands over focus (takeFocus); without one it
    // starts here.
    if (frame)
        frame->setFocusView(this);
    else
        startEditing();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void CTextEdit::takeFocus() { startEditing(); }

void CTextEdit::looseFocus() { confirm(); }

void CTextEdit::placeCaret(size_t offset, bool extend)
{
    if (!editing) return;
    // Clamps to the end, then backs up to a character start; the end offset itself is kept.
    offset = std::min(offset, editText.size());
    while (offset > 0 && offset < editText.size() && isContinuation(editText[offset])) --offset;
    moveCaret(offset, extend);
    setDirty(true);
}

void CTextEdit::eraseSelection()
{
    size_t from = getSelectionStart();
    // With no selection this erases nothing.
    editText.erase(from, getSelectionEnd() - from);
    // Both ends collapse onto the selection start.
    caret = anchor = from;
}

void CTextEdit::insert(const std::string& bytes)
{
    if (bytes.empty()) return;
    size_t selected = getSelectionEnd() - getSelectionStart();
    // Checks the size after the replacement: 250 bytes with 3 selected and a 4-byte character
    // gives 251, accepted. An insert that would overflow is dropped whole and the selection is
    // kept. selected never exceeds the size, so this cannot wrap.
    if (editText.size() - selected + bytes.size() > kMaxBytes) return;
    eraseSelection();
    // After eraseSelection the caret is the old selection start.
    editText.insert(caret, bytes);
    caret = anchor = caret + bytes.size();
}

void CTextEdit::moveCaret(size_t to, bool extend)
{
    caret = to;
    // Without extend the selection collapses to the caret.
    if (!extend) anchor = to;
}

int32_t CTextEdit::onKeyDown(VstKeyCode& key)
{
    // -1 lets the key go to other handlers.
    if (!editing) return -1;
    bool shift = key.modifier & MODIFIER_SHIFT;
    switch (key.virt) {
        case VKEY_RETURN:
        case VKEY_ENTER:
        case VKEY_TAB: confirm(); return 1;
        case VKEY_ESCAPE: cancel(); return 1;
        case VKEY_BACK:
            // With no selection, the previous character is selected and then erased; at offset 0
            // the anchor stays 0 and nothing goes.
            if (caret == anchor) anchor = previousBoundary(editText, caret);
            eraseSelection();
            break;
        case VKEY_DELETE:
            if (caret == anchor) anchor = nextBoundary(editText, caret);
            eraseSelection();
            break;
        case VKEY_LEFT:
            // Without Shift, Left on a selection collapses it to its start rather than moving one
            // character.
            moveCaret(shift || caret == anchor ? previousBoundary(editText, caret) : getSelectionStart(), shift);
            break;
        case VKEY_RIGHT:
            moveCaret(shift || caret == anchor ? nextBoundary(editText, caret) : getSelectionEnd(), shift);
            break;
        case VKEY_HOME: moveCaret(0, shift); break;
        case VKEY_END: moveCaret(editText.size(), shift); break;
        default:
            // Control with a letter is a command, never text: Ctrl+A selects
            // everything, as text fields on Linux desktops do.
            if (key.modifier & MODIFIER_CONTROL) {
                // Any Control combination other than A is passed on.
                if (key.virt != 0 || (key.character != 'a' && key.character != 'A')) return -1;
                anchor = 0;
                caret = editText.size();
                break;
            }
            // Space arrives as a virtual key, so it is inserted here.
            if (key.virt == VKEY_SPACE)
                insert(" ");
            else if (key.virt != 0 || key.character < 0x20 || key.character == 0x7f)
                return -1;
            else
                insert(utf8(uint32_t(key.character)));
    }
    // Every handled key marks the field dirty, even one that changed nothing.
    setDirty(true);
    return 1;
}

void CTextEdit::draw(CDrawContext* context)
{
    // The working copy is shown while editing.
    drawText(context, editing ? editText : text);
    setDirty(false);
}
