/*
 * Keeps one error text: a message with a line number replaces it, one without is appended; the
 * result tells whether the text is still empty.
 */
#include "TUN_Error.h"

#include <cstdio>

namespace TUN {

bool CErr::SetError(const std::string& message, long line)
{
    if (!message.empty()) {
        if (line >= 0) {
            char prefix[40];
            std::snprintf(prefix, sizeof prefix, "Line %ld: ", line);
            text = prefix;
        }
        text += message;
    }
    return text.empty();
}

}  // namespace TUN
