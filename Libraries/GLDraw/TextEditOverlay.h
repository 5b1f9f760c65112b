#pragma once
// The text field being typed into, drawn over the OpenGL frame: a black box
// framed white, the text centred in white at 15 pixels, the selection on a
// grey ground, and with no selection a caret that shows in odd seconds (it
// blinks once a second). A press in the box places the caret by the same
// layout.

#include <cstddef>
#include <cstdint>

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
