#pragma once
// The text field being typed into, drawn over the OpenGL frame: a black box
// framed white, the text centred in white at 15 pixels, the selection on a
// grey ground, and with no selection a caret that shows in odd seconds (it
// blinks once a second). A press in the box places the caret by the same
// layout.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Libraries/TrueType/StbTrueType.h"
#include "Platform/kit/KitTypes.h"

class CGLContext;
class CTextEdit;

// Where the overlay puts a field, in frame coordinates.
struct TextEditLayout {
    CRect box;       // the field, grown to the right to hold its text
    CRect shown;     // the part of the box its containers show
    float left = 0;  // where the text starts
    float top = 0;
    float textWidth = 0;
    int textHeight = 0;
};
TextEditLayout layOutTextEdit(const CTextEdit& field, const stbtt_fontinfo* font);

// The character boundary of the typed text nearest to x (frame coordinates).
size_t textEditOffsetAt(const CTextEdit& field, const stbtt_fontinfo* font, CCoord x);

void drawTextEditOverlay(CGLContext* context, const CTextEdit& field, const stbtt_fontinfo* font, int64_t seconds);

// The wall clock in whole seconds (the caret's blink).
int64_t wallClockSeconds();

// What the overlay of the open field shows, followed from step to step: the
// entry opening and closing, its text, its selection and the caret's second.
class TextEntryWatch {
public:
    // field: the field being typed into, or null; second: the caret's
    // second while there is one. True when the overlay shows something else
    // now and must be drawn again.
    bool changed(const CTextEdit* field, int64_t second);
    bool editing() const { return caretSecond >= 0; }

private:
    int64_t caretSecond = -1;
    std::string text;
    size_t selectionStart = 0, selectionEnd = 0;
};
