// The MIDI file drop frame.
#include "master/editor/MidiFiles/MiddleBoxDragFrame.h"

#include "Platform/os/FileNames.h"
#include "Libraries/UI/Widgets/Pages/LayoutControls.h"
#include "Platform/kit/CControl.h"
#include "Platform/kit/CControlListener.h"
#include "Platform/kit/CDragContainer.h"

namespace rareri {

namespace {

// The value the listener receives on a drop, kept apart from the highlight values 1 and 0.
constexpr float kDropValue = 797.0f;
// Set only while onDrop tells its listener, so dropping() answers null at any other time.
MiddleBoxDragFrame* signalling = nullptr;

// Every file path of the drag, in order.
std::vector<std::string> filePaths(CDragContainer* drag)
{
    std::vector<std::string> paths;
    int32_t size = 0, kind = 0;
    // Walks the container until it reports kError, keeping only file items with data and a
    // positive size, each copied by its byte count.
    for (void* item = drag->first(size, kind); kind != CDragContainer::kError; item = drag->next(size, kind))
        if (kind == CDragContainer::kFile && item && size > 0) paths.emplace_back(static_cast<const char*>(item), size_t(size));
    // Trailing '\0' bytes counted in the size are cut, so the extension and folder-prefix tests
    // see the path's real last characters.
    for (std::string& path : paths)
        while (!path.empty() && path.back() == '\0') path.pop_back();
    return paths;
}

}  // namespace

bool isMidiFilePath(const std::string& path) { return hasFileExtension(path.c_str(), "mid"); }

MiddleBoxDragFrame::MiddleBoxDragFrame(const CRect& rect, CFrame* frame, long tag, uint32_t strokeColour,
                                       uint32_t fillColour, int flags, int radius, CControlListener* listener,
                                       Questions questions)
    : roundEdgedFrame(rect, frame, tag, strokeColour, fillColour, flags, radius), listener(listener),
      questions(std::move(questions))
{}

MiddleBoxDragFrame* MiddleBoxDragFrame::dropping() { return signalling; }

bool MiddleBoxDragFrame::carriesOutsideMidiFile(CDragContainer* drag) const
{
    const std::string ownFolder = questions.exportFolder ? questions.exportFolder() : std::string();
    for (const std::string& path : filePaths(drag))
        if (isMidiFilePath(path) && (ownFolder.empty() || path.rfind(ownFolder, 0) != 0)) return true;
    return false;
}

void MiddleBoxDragFrame::tellListener(float value)
{
    if (!listener) return;
    CTagUpdate update(CRect(), nullptr, int32_t(getTag()));
    update.setValue(value);
    listener->valueChanged(&update);
}

int32_t MiddleBoxDragFrame::onDragEnter(CDragContainer* drag, const CPoint&)
{
    // A full scale list, or a drag of only non-MIDI or self-exported files, is refused with 0.
    // Otherwise dragState 0 marks the drag accepted.
    if ((questions.scaleListFull && questions.scaleListFull()) || !carriesOutsideMidiFile(drag)) return 0;
    dragState = 0;
    tellListener(1.0f);
    return 2;
}

int32_t MiddleBoxDragFrame::onDragMove(CDragContainer* drag, const CPoint&)
{
    if (!drag) return -1;
    return dragState == 0 ? 2 : 0;
}

void MiddleBoxDragFrame::onDragLeave(CDragContainer*, const CPoint&)
{
    dragState = -1;
    tellListener(0.0f);
}

bool MiddleBoxDragFrame::onDrop(CDragContainer* drag, const CPoint&)
{
    if (questions.scaleListFull && questions.scaleListFull()) return false;
    // A drop without an accepted enter is taken but not signalled.
    if (dragState != 0) return true;
    // heldDrop and signalling are set before the listener is told and cleared after. dragState is
    // reset only then, because collectMidiFiles also needs it at 0.
    heldDrop = drag;
    signalling = this;
    tellListener(kDropValue);
    signalling = nullptr;
    heldDrop = nullptr;
    dragState = -1;
    // No drag-leave follows a drop: the highlight goes out here.
    tellListener(0.0f);
    return true;
}

void MiddleBoxDragFrame::collectMidiFiles(std::vector<std::string>& paths) const
{
    paths.clear();
    if (!heldDrop || dragState != 0) return;
    for (const std::string& path : filePaths(heldDrop))
        if (isMidiFilePath(path)) paths.push_back(path);
}

}  // namespace rareri
