#pragma once
// The master's editor on a clock the test moves: each step is a new editor
// tick, whatever the wall clock does.

#include "master/editor/PlugEd.h"
#include "master/engine/Plug.h"
#include "master/engine/RareriPreferences.h"

namespace rareri {

class SteppedEd : public PlugEd {
public:
    using PlugEd::PlugEd;
    int64_t now = 0;

protected:
    int64_t milliseconds() override { return now; }
};

// The editor maker a Plug takes.
inline EditorLink* makeSteppedEditor(Plug& plug)
{
    auto* editor = new SteppedEd(&plug, &rareriPreferences());
    plug.setEditor(editor);
    return editor;
}

}  // namespace rareri
