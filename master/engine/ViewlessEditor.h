#pragma once
// The editor the effect installs when the bundle gives it no maker (tests and
// tools that load the engine alone): no views, only the engine's side of an
// editor, so records still drain and retired scales are still freed.

#include "Platform/vst2/AEffEditor.h"
#include "master/engine/EditorLink.h"

namespace rareri {

class ViewlessEditor : public AEffEditor, public EditorLink {
public:
    explicit ViewlessEditor(Plug* effect);

    void idle() override { takeEngineRecords(); }
    bool viewsOpen() override { return isOpen(); }
    void showTagValue(int tag, float value) override { setParameter(tag, value); }
};

}  // namespace rareri
