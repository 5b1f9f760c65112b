/*
 * Trims a decimal text in place by writing terminators over its trailing zeros and a bare point.
 */
#include "master/model/NumberText.h"

#include <cstring>

namespace rareri {

void trimTrailingZeros(char* text)
{
    if (!text) return;
    char* point = std::strchr(text, '.');
    if (!point) return;
    char* end = text + std::strlen(text);
    while (end > point + 1 && end[-1] == '0') *--end = '\0';
    if (end == point + 1) *point = '\0';
}

}  // namespace rareri
