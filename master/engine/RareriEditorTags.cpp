/*
 * Turns both tag lists, M entries included, into one ", name=number" text, editor tags first, then
 * macro tags.
 */
#include "master/engine/RareriEditorTags.h"

namespace rareri {

std::string rareriEditorTagNames()
{
    std::string text;
#define RARERI_EDITOR_TAG_TEXT(name, number) text += ", " #name "=" + std::to_string(number);
    RARERI_EDITOR_TAGS(RARERI_EDITOR_TAG_TEXT)
    RARERI_MACRO_TAGS(RARERI_EDITOR_TAG_TEXT, RARERI_EDITOR_TAG_TEXT)
#undef RARERI_EDITOR_TAG_TEXT
    return text;
}

}  // namespace rareri
