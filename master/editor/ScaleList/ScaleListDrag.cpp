// Drag and drop of the scale list: rows leave as exported scale files plus
// the list's own "scalelist" data; rows of this list move (or with Alt
// copy) within it, and scale files drop in as new scales.
#include "master/editor/ScaleList/ScaleList.h"

#include "Libraries/PlugBase/Utilities.h"
#include "Libraries/PlugBase/VaneGlobalPreferences.h"
#include "Libraries/UI/Bitmaps/CDIB.h"
#include "Libraries/UI/Bitmaps/TextBitmaps.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Platform/kit/CDragContainer.h"
#include "Platform/kit/CDropSource.h"
#include "Platform/kit/CFrame.h"
#include "master/editor/ScaleList/ScaleExport.h"
#include "master/editor/ScaleList/ScaleListRecords.h"
#include "master/engine/Plug.h"
#include "master/engine/RareriPreferences.h"
#include "master/engine/ScaleFileAlerts.h"

#include <mutex>
#include <sstream>
#include <cstring>
#include <strings.h>

namespace rareri {

namespace {

// The exported files of one scale by the "Default Export Format" preference.
void addExportItems(CDropSource& source, Scale& scale, const std::string& format)
{
    const std::string name = scaleFileName(scale);
    // The scale stays locked while every stream is written, so the files of one drag item all come
    // from the same state of its definition.
    std::lock_guard<Scale> lock(scale);
    std::ostringstream scl, kbm, tun;
    // Format names match case-insensitively. "Scl+Kbm" adds its two items only when both writes
    // succeed, so an .scl never leaves without its .kbm. Any other value, including the empty
    // string startDrag passes when the preference is missing, exports a .tun.
    if (strcasecmp(format.c_str(), "Scl+Kbm") == 0) {
        if (scale.definition.writeScl(scl, name + ".scl") && scale.definition.writeKbm(kbm, name + ".kbm")) {
            source.add(scl.str().data(), int32_t(scl.str().size()), CDropSource::kRawData, (name + ".scl").c_str());
            source.add(kbm.str().data(), int32_t(kbm.str().size()), CDropSource::kRawData, (name + ".kbm").c_str());
        }
    } else if (strcasecmp(format.c_str(), "Scl") == 0) {
        if (scale.definition.writeScl(scl, name + ".scl"))
            source.add(scl.str().data(), int32_t(scl.str().size()), CDropSource::kRawData, (name + ".scl").c_str());
    } else if (scale.definition.writeTun(tun)) {
        source.add(tun.str().data(), int32_t(tun.str().size()), CDropSource::kRawData, (name + ".tun").c_str());
    }
}

constexpr uint32_t kDragTextColour = 0x8bafc6;  // 0xRRGGBB: the list's light blue
// Dark grey in memory order blue, green, red, alpha: opaque, for the text
// blends over the background by its alpha.
constexpr unsigned char kDragBackground[4] = {0x20, 0x20, 0x20, 0xff};
// Added twice to the width and once to the height. With a 100 x 14 text bitmap the image is 108 x
// 18, and the text sits at (4, 2), leaving 4 pixels on each side and 2 above and below.
constexpr int64_t kDragPadding = 4;

}  // namespace

// For example, name "Just" with selected 3 gives "Just ... + 2 more". A selected count of 0 or 1
// gives the name alone.
std::string dragLabel(const std::string& name, int selected)
{
    return selected > 1 ? name + " ... + " + std::to_string(selected - 1) + " more" : name;
}

// Returns a new bitmap that the caller must release with forget, or nullptr when the text cannot
// be rendered. A row number at or past the scale count leaves the name empty, so the label then
// shows only the "+ n more" part, if any.
CDIB* ScaleListRow::dragBitmap(int selected) const
{
    std::string name;
    if (getRowNumber() < list->getPlug().scaleCount()) {
        ScaleHandle& scale = list->getPlug().scaleAt(getRowNumber());
        std::lock_guard<Scale> lock(*scale);
        name = scale->definition.name;
    }
    // The small font is multiplied by shownScale so that the drag label follows the list's current
    // display scale.
    const float size = float(smallFontSize) * shownScale;
    CDIB* text = renderTextToBitmap(font, dragLabel(name, selected).c_str(), kDragTextColour, 0, 0, size, 0, 0);
    if (!text) return nullptr;
    auto* image = new CDIB(text->width + 2 * kDragPadding, text->height + kDragPadding, false);
    // The background fill and the blend happen only when the image received pixel memory.
    if (image->pixels) {
        // Each pixel is 4 bytes, and each row starts rowBytes after the previous one, which may
        // exceed width * 4.
        for (int64_t y = 0; y < image->height; ++y)
            for (int64_t x = 0; x < image->width; ++x)
                std::memcpy(image->pixels + y * image->rowBytes + x * 4, kDragBackground, sizeof kDragBackground);
        blendBitmapTinted(text, image, kDragPadding, kDragPadding / 2, text->width, text->height, 0xffffff);
    }
    // Only the blended copy is returned, so the rendered text bitmap is released here.
    text->forget();
    return image;
}

// The drag carries all selected rows, not just the pressed one; the pressed row only supplies the
// image. The list lock is held while the export items and the private data are built, so the same
// scale count holds for both.
void ScaleList::startDrag(ScaleListRow* row)
{
    const std::vector<int32_t> rows = selectedRows();
    if (rows.empty() || !frame) return;
    // A missing preference becomes "", which addExportItems treats as the .tun format.
    const std::string format = rareriPreferences().getString("Default Export Format").value_or("");
    auto* source = new CDropSource;
    {
        std::lock_guard<PlugBaseMutex> guard(*this);
        for (int32_t r : rows)
            if (r < plug.scaleCount()) addExportItems(*source, *plug.scaleAt(r), format);
        const std::string data = dragData.write(rows);
        source->add(data.data(), int32_t(data.size()), CDropSource::kPrivate);
    }
    pressBecameDrag();
    CDIB* image = row->dragBitmap(int(rows.size()));
    row->doDrag(source, {}, image);
    if (image) image->forget();
    // This method's own references to the image and the source are released once doDrag returns.
    source->forget();
}

// Returns the rows of the first private item that reads as this list's own data. Items from other
// instances or with damaged text are skipped. The count is taken at drop time, so rows whose
// scales have since gone are discarded.
std::optional<std::vector<int32_t>> ScaleList::draggedRows(CDragContainer* drag)
{
    int32_t size = 0, kind = 0;
    for (void* item = drag->first(size, kind); item; item = drag->next(size, kind))
        if (kind == CDragContainer::kPrivate && size > 0)
            if (auto rows = dragData.read(item, size_t(size), plug.scaleCount())) return rows;
    return std::nullopt;
}

// Every item may change the verdict, so the last recognised item decides the kind. Own private
// data offers a move, or a copy when Alt is held. A scale file path offers a copy. Anything else
// is refused, and markDrop then clears every indicator.
int32_t ScaleList::onDragEnter(CDragContainer* drag, const CPoint& where)
{
    dragKind = -1;
    int32_t result = kDropRefused;
    int32_t size = 0, kind = 0;
    for (void* item = drag->first(size, kind); item; item = drag->next(size, kind)) {
        if (kind == CDragContainer::kPrivate && size > 0 &&
            dragData.read(item, size_t(size), plug.scaleCount())) {
            dragKind = kDragPrivate;
            result = (drag->getModifiers() & kAlt) ? kDropCopy : kDropMove;
        } else if (kind == CDragContainer::kFile && size > 0 &&
                   isScaleFilePath(std::string(static_cast<const char*>(item), strnlen(static_cast<const char*>(item), size_t(size))))) {
            dragKind = kDragFile;
            result = kDropCopy;
        }
    }
    markDrop(where, result);
    return result;
}

// The kind stays as onDragEnter decided it; only the Alt modifier is read again here. A refused
// drag neither scrolls nor re-marks, so the indicators keep their last state.
int32_t ScaleList::onDragMove(CDragContainer* drag, const CPoint& where)
{
    // Alt decides copy or move while the drag goes on.
    const bool copy = drag && (drag->getModifiers() & kAlt);
    const int32_t result = dragKind == kDragFile      ? kDropCopy
                           : dragKind == kDragPrivate ? (copy ? kDropCopy : kDropMove)
                                                      : kDropRefused;
    if (result == kDropRefused) return result;
    autoScrollNearEdge(where);
    markDrop(where, result);
    return result;
}

// Scrolls when the pointer is within half a row of the top or bottom edge, with the scroll
// position treated as a fraction from 0 to 1. For example, with rowHeight 20, h is 10. At fromTop
// 5 the step is max(row, 0.02). At fromTop 0.5, where fromTop is clamped to 1, the step is
// max(row, 0.1).
void ScaleList::autoScrollNearEdge(const CPoint& where)
{
    // The nearer the pointer comes to the edge, the larger the step, a row
    // at least (the list scrolls by rows); one step per drawing pass (the
    // scroll position changes only there).
    const float h = rowHeight / 2, s = getScrollY(), row = scrollStepFractionY();
    const float fromTop = float(where.y - size.top), fromBottom = float(size.bottom - where.y);
    if (fromTop >= 0 && fromTop < h && s > 0 && s != autoScrollMark) {
        autoScrollMark = s;
        setScrollY(std::max(0.0f, s - std::max(row, 0.01f * h / std::max(fromTop, 1.0f))));
        invalid();
    } else if (fromBottom >= 0 && fromBottom < h && s < 1 && s != autoScrollMark) {
        autoScrollMark = s;
        setScrollY(std::min(1.0f, s + std::max(row, 0.01f * h / std::max(fromBottom, 1.0f))));
        invalid();
    }
}

// Ends the drag state: the kind, the scroll mark, and every row's indicator, the last under the
// list lock.
void ScaleList::onDragLeave(CDragContainer*, const CPoint&)
{
    dragKind = -1;
    autoScrollMark = -1;
    std::lock_guard<PlugBaseMutex> guard(*this);
    for (nTableRow* row : rowViews) row->setDropIndicator(0);
    invalid();
}

// Marker 1 draws the drop line above a row and marker 2 below it. The pointer's row gets 1 in its
// upper half and 2 in its lower half. On a move over a selected row whose neighbour on that side
// is also selected, no marker is shown: with rows 2 and 3 selected, the lower half of row 2 shows
// nothing.
void ScaleList::markDrop(const CPoint& where, int result)
{
    std::lock_guard<PlugBaseMutex> guard(*this);
    const CPoint local = toChild(where);
    nTableRow* under = result == kDropRefused ? nullptr : rowAt(local);
    // Below the last row counts only inside the rows' area, not in the
    // margins or over the scroll bar.
    const bool inContent = where.x >= size.left + marginLeft &&
                           where.x <= size.right - marginRight - verticalBarWidth() && where.y <= size.bottom;
    for (nTableRow* row : rowViews) {
        int marker = 0;
        const int n = row->getRowNumber();
        if (row == under) {
            const CRect& r = row->getViewSize();
            const bool upper = local.y < (r.top + r.bottom) / 2;
            marker = upper ? 1 : 2;
            if (dragKind == kDragPrivate && result == kDropMove && isRowSelected(n)) {
                const int neighbour = upper ? n - 1 : n + 1;
                if (neighbour >= 0 && neighbour < rowCount && isRowSelected(neighbour)) marker = 0;
            }
        } else if (n == rowCount - 1 && result != kDropRefused && !under && inContent &&
                   local.y >= row->getViewSize().bottom) {
            marker = 2;
        }
        row->setDropIndicator(marker);
    }
    invalid();
}

// Marker 1 on row n gives destination n, and marker 2 gives n + 1. For example, marker 2 on last
// row 4 gives 5, the end of the list. Returns -1 when no row is marked, and if several rows are
// marked the last one in rowViews wins.
int ScaleList::dropDestination() const
{
    int destination = -1;
    for (nTableRow* row : rowViews) {
        const int marker = row->getDropIndicator();
        if (marker == 1) destination = row->getRowNumber();
        if (marker == 2) destination = row->getRowNumber() + 1;
    }
    return destination;
}

bool ScaleList::onDrop(CDragContainer* drag, const CPoint& where)
{
    int destination = -1;
    {
        std::lock_guard<PlugBaseMutex> guard(*this);
        // The destination is read and the indicators are cleared under the lock before any record
        // is sent.
        destination = dropDestination();
        for (nTableRow* row : rowViews) row->setDropIndicator(0);
    }
    const int kind = dragKind;
    dragKind = -1;
    autoScrollMark = -1;
    (void)where;
    // With no marker, the drop is refused, for example over a margin or the scroll bar past the
    // last row.
    if (destination < 0) return false;
    if (kind == kDragPrivate) {
        const auto rows = draggedRows(drag);
        // Rows are read again from the drop. When none remain valid, the drop is still reported as
        // taken.
        if (!rows) return true;
        // Alt is read at the moment of the drop, not from the last onDragMove.
        if (drag->getModifiers() & kAlt) {
            sendEntry(makeCopiesRecord(plug, *rows, destination));
        } else {
            auto move = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kMove);
            move->indices = movedOrder(plug.scaleCount(), *rows, destination);
            move->selection = *rows;  // the moved scales are selected where they land
            sendEntry(std::move(move));
        }
        return true;
    }
    if (kind == kDragFile) {
        std::vector<std::string> files;
        // Scale files whose path the system cannot open are named in one
        // alert, as the engine names the files it could not read.
        std::vector<ModelError> unopenable;
        int32_t size = 0, itemKind = 0;
        for (void* item = drag->first(size, itemKind); item; item = drag->next(size, itemKind)) {
            if (itemKind != CDragContainer::kFile || size <= 0) continue;
            const std::string path(static_cast<const char*>(item), strnlen(static_cast<const char*>(item), size_t(size)));
            if (!isScaleFilePath(path)) continue;
            // Paths that pass pathWithinLimits are inserted; the others are named in the alert.
            if (pathWithinLimits(path))
                files.push_back(path);
            else
                unopenable.push_back({kFileAccessErrorTitle, fileAccessErrorText(path.c_str(), false)});
        }
        postScaleFileErrors(unopenable);
        sendEntry(makeInsertFilesRecord(plug, files, destination));
    }
    return true;
}

}  // namespace rareri
