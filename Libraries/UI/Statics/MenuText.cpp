/*
 * Copies the text byte by byte into a fixed buffer, ending a line at each backslash-n pair or at
 * the terminating zero and passing that line to addLine.
 */
#include "Libraries/UI/Statics/MenuText.h"

void forEachEscapedLine(const char* text, const std::function<void(const char* line)>& addLine)
{
    if (!text) return;
    char line[kMenuLineBytes];
    size_t length = 0;
    for (const char* p = text;; p++) {
        const bool lineBreak = p[0] == '\\' && p[1] == 'n';
        if (*p == '\0' || lineBreak) {
            line[length] = '\0';
            addLine(line);
            length = 0;
            if (*p == '\0') return;
            p++;  // past the 'n'
            continue;
        }
        if (length < kMenuLineBytes - 1) line[length++] = *p;
    }
}
