#pragma once
// The text field being typed into, drawn over the OpenGL frame: a black box
// framed white, the text centred in white at 15 pixels, the selection on a
// grey ground, and with no selection a caret that shows in odd seconds (it
// blinks once a second).

#include <cstdint>

#include "Libraries/TrueType/StbTrueType.h"

class CGLContext;
class CTextEdit;

void drawTextEditOverlay(CGLContext* context, const CTextEdit& field, const stbtt_fontinfo* font, int64_t seconds);
