#pragma once
// The help text the editor's tooltip line shows for each control.

namespace midiclient {

// The text for a tag; some depend on the Retuning Method and Voice Mode.
// Tags without help give an empty text.
const char* tooltipText(int tag, int method, int voiceMode);

}  // namespace midiclient
