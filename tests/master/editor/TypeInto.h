#pragma once
// Text typed into a field of the editor as a person types it.

#include "Libraries/UI/Widgets/Text/CTTText.h"

#include <gtest/gtest.h>

// Text typed into a field's entry, key by key, and confirmed with Return.
inline void typeInto(CTTText& field, const char* text)
{
    ASSERT_TRUE(field.openTextEntry());
    for (const char* c = text; *c; ++c) {
        VstKeyCode key{*c, 0, 0};
        field.onKeyDown(key);
    }
    VstKeyCode enter{0, VKEY_RETURN, 0};
    field.onKeyDown(enter);
}
