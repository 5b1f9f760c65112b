#pragma once
// The master as the grid controller's host: the edit queue, the active scale,
// the held keys, the note rings and the editor's port menus.

#include "master/engine/grid/GridHost.h"

namespace rareri {

class Plug;

class PlugGridHost : public GridHost {
public:
    explicit PlugGridHost(Plug& plug) : plug(plug) {}

    void postGridEntry(EDLEntryPtr entry) override;
    ScaleHandle& gridScale() override;
    bool isKeyHeld(int key) override;
    void outputGridNote(const GridMessage& message) override;
    void queueGridNote(const GridMessage& message) override;
    void sendGridNote(const GridMessage& message) override;
    void drainGridNotes() override;
    bool hasGridEditor() override;
    std::string gridPortName(int role) override;
    bool selectGridPortInEditor(int role, const char* name) override;

private:
    Plug& plug;
};

}  // namespace rareri
