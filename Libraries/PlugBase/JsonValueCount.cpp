/*
 * Counts a text's JSON values in a single scan, tracking only whether it is inside a string.
 */
#include "Libraries/PlugBase/JsonValueCount.h"

size_t countJSONValues(const char* text, size_t length)
{
    // Example: "[1,2]" counts 1, plus one for '[' and one for ',', giving 3.
    size_t count = 1;
    bool inString = false;
    for (size_t i = 0; i < length; ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;  // the escaped character cannot end the string
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == ',' || c == '[' || c == '{') {
            ++count;
        }
    }
    return count;
}
