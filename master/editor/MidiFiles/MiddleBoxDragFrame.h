#pragma once
// A rounded panel onto which the user drags Standard MIDI Files: it accepts a
// drag that carries a ".mid" file from outside the editor's own export
// folder, tells its listener when the highlight goes on (1) and off (0),
// and on the drop sends the value 797 while the listener may collect the
// dropped paths.

#include "Libraries/UI/Widgets/Labels/RoundEdgedFrame.h"

#include <functional>
#include <string>
#include <vector>

class CControlListener;

namespace rareri {

class MiddleBoxDragFrame : public roundEdgedFrame {
public:
    // What the frame asks its editor: whether the scale list is full, and
    // the export folder's path (empty when there is none).
    struct Questions {
        std::function<bool()> scaleListFull;
        std::function<std::string()> exportFolder;
    };

    MiddleBoxDragFrame(const CRect& rect, CFrame* frame, long tag, uint32_t strokeColour, uint32_t fillColour,
                       int flags, int radius, CControlListener* listener, Questions questions);

    std::vector<int32_t> getAcceptedDragTypes() override { return {kDragFile}; }
    int32_t onDragEnter(CDragContainer* drag, const CPoint& where) override;
    int32_t onDragMove(CDragContainer* drag, const CPoint& where) override;
    void onDragLeave(CDragContainer* drag, const CPoint& where) override;
    bool onDrop(CDragContainer* drag, const CPoint& where) override;

    // The ".mid" paths of the drop being signalled, in drag order; empty
    // outside a drop.
    void collectMidiFiles(std::vector<std::string>& paths) const;
    // The frame whose drop is being signalled now, if any (UI thread).
    static MiddleBoxDragFrame* dropping();

private:
    // Whether the drag carries a ".mid" file that this editor did not export.
    bool carriesOutsideMidiFile(CDragContainer* drag) const;
    void tellListener(float value);

    CControlListener* listener;
    Questions questions;
    int dragState = -1;  // 0: an acceptable drag is over the frame
    CDragContainer* heldDrop = nullptr;
};

// Whether the path names a ".mid" file (the extension in any letter case).
bool isMidiFilePath(const std::string& path);

}  // namespace rareri
