#pragma once
// The value texts of the master editor's own tags (those that are not host
// parameters or creator parameters): scale and step values, the macro
// settings of the selected macro and the rows of its lists, statistics,
// graph tooltips and the editor's menus. One object answers one request on
// the editor's thread; every scale is read under its mutex and every macro
// list under its own.

#include "master/engine/TagTextFormat.h"

#include <optional>
#include <string>

namespace rareri {

class Macro;
class Macros;
class Plug;
class EditorLink;
class Scale;

class PlugTagText {
public:
    // flag: the caller edits the value (a discrete value then reads bare);
    // precision: negative for each format's default.
    PlugTagText(Plug& plug, bool flag, int precision);

    // The text of tag; none when the tag has no text of its own (the caller
    // then keeps the text it gave).
    std::optional<std::string> text(int tag);

private:
    using Text = std::optional<std::string>;

    // PlugTagText.cpp: the active scale, the scale list and step ranges.
    Text scaleText(int tag);
    Text stepRangeText(int tag);
    Text frequencyText(int k);
    Text keysText(int k);
    Text stepIntervalText(Scale& scale, int k);
    Text autoMapText();
    // Tags 582 and 741: the macro adjustment of step k.
    Text adjustmentText(int k);
    // PlugTagTextMacros.cpp: the selected macro and the rows of its lists.
    Text macroText(int tag);
    Text macroListText(int tag);
    Text macroSettingText(int tag, Macro& macro, Macros& list, int m, Scale& active);
    Text stepListRowText(int tag, Macro& macro, Macros& list, int m, Scale& active);
    Text driftText();
    Text primeTableText(int tag);
    // PlugTagTextEditor.cpp: statistics, graph tooltips and editor menus.
    Text statsText(int tag);
    Text editorText(int tag);
    Text heldChordText();
    // Tags 80000 + i: the path of bulk-export location i.
    Text exportLocationText(int i);

    // The interval text of the editor's display mode.
    std::string intervalText(double num, double den);
    // "%d : %s" of list entry index (1-based number); none out of range.
    Text numberedScaleName(int index);
    // The selected macro and its list under their locks; false without one.
    template <typename Use>
    bool withSelectedMacro(Use use);

    Plug& plug;
    EditorLink* editor;
    bool flag;
    int precision;
};

}  // namespace rareri
