#pragma once
// The macro views' editor tags as code names (the settings the macro model
// names already are MacroParamId in master/model/Macro.h).

#include "master/engine/RareriEditorTags.h"

namespace rareri {

#define RARERI_MACRO_TAG_ENUM(name, number) name = number,
#define RARERI_MACRO_TAG_SKIP(name, number)
enum MacroEditorTag { RARERI_MACRO_TAGS(RARERI_MACRO_TAG_ENUM, RARERI_MACRO_TAG_SKIP) };
#undef RARERI_MACRO_TAG_SKIP
#undef RARERI_MACRO_TAG_ENUM

}  // namespace rareri
