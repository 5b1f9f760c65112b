#pragma once
// The editor's connection status line: a status text line whose text and
// colour the editor sets together.

#include "Libraries/UI/Widgets/Tooltips/Tooltips.h"

#include <cstdint>

namespace midiclient {

class ConnectionLine : public nToolTips {
public:
    ConnectionLine(const CRect& rect, int32_t tag, const stbtt_fontinfo* font);
    // rgb: 0xRRGGBB.
    void setStatus(const char* text, uint32_t rgb);
    bool isTypeOf(std::string_view name) const override
    {
        return name == "ConnectionLine" || nToolTips::isTypeOf(name);
    }
};

}  // namespace midiclient
