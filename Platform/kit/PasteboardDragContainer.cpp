/*
 * Works out, once per drag, which pasteboard items a drop may take, then hands them out one at a
 * time through first and next. The constructor turns the accepted kinds into a list of wanted
 * types and marks each item valid. next walks the valid items and copies the first wanted type
 * each one offers into a buffer, which it returns. getType describes the item that next last stood
 * on.
 */
#include "Platform/kit/PasteboardDragContainer.h"

#include <algorithm>

PasteboardDragContainer::PasteboardDragContainer(const Pasteboard& pasteboard,
                                                 const std::vector<int32_t>& acceptedKinds,
                                                 const std::vector<std::string>& extensionFilters)
    : pasteboard(pasteboard), valid(pasteboard.items.size(), false)
{
    // Kinds 0 and 2 both add kLookFile, so it may be listed twice. The order of acceptedKinds
    // decides which wanted type of an item is handed out.
    for (int32_t kind : acceptedKinds) {
        if (kind == 1)
            lookFor.push_back(kLookText);
        else if (kind == 3)
            lookFor.push_back(kLookPrivate);
        else if (kind == 0 || kind == 2)
            lookFor.push_back(kLookFile);
    }
    // An item is valid if any wanted type it offers passes; a file passes only through
    // extensionAccepted.
    for (LookFor type : lookFor) {
        for (size_t i = 0; i < pasteboard.items.size(); ++i) {
            const PasteboardItem& item = pasteboard.items[i];
            if (!offers(item, type)) continue;
            if (type == kLookFile)
                valid[i] = valid[i] || extensionAccepted(*item.filePath, extensionFilters);
            else
                valid[i] = true;
        }
    }
    validCount = int32_t(std::count(valid.begin(), valid.end(), true));
    // Every item's private data is gathered, whether or not the item is valid. next takes them
    // with its own counter, not by the item it stands on.
    for (const PasteboardItem& item : pasteboard.items)
        if (item.privateData) privateObjects.push_back(&*item.privateData);
}

bool PasteboardDragContainer::offers(const PasteboardItem& item, LookFor type) const
{
    switch (type) {
        case kLookText: return item.text.has_value();
        case kLookFile: return item.filePath.has_value();
        case kLookPrivate: return item.privateData.has_value();
    }
    return false;
}

bool PasteboardDragContainer::extensionAccepted(const std::string& path, const std::vector<std::string>& filters)
{
    // "/a.b/song" has no extension and is refused; "/a/song.mid" gives "mid"; "song." gives an
    // empty extension.
    std::string name = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
    size_t dot = name.find_last_of('.');
    if (dot == std::string::npos) return false;
    std::string extension = name.substr(dot + 1);
    for (const std::string& filter : filters)
        if (filter == extension || (!filter.empty() && filter[0] == '*')) return true;
    return false;
}

void* PasteboardDragContainer::first(int32_t& size, int32_t& kind)
{
    // Restarting both counters lets a second pass hand out the same items again.
    iteration = 0;
    privateIndex = 0;
    return next(size, kind);
}

void* PasteboardDragContainer::next(int32_t& size, int32_t& kind)
{
    // The returned pointer lies in buffer, so it stays good only until the next call of first or
    // next.
    buffer.clear();
    while (iteration < pasteboard.items.size()) {
        current = iteration++;
        if (!valid[current]) continue;
        const PasteboardItem& item = pasteboard.items[current];
        for (LookFor type : lookFor) {
            if (!offers(item, type)) continue;
            if (type == kLookText) {
                buffer.assign(item.text->begin(), item.text->end());
                kind = kText;
            } else if (type == kLookFile) {
                // An empty path falls through to the item's next wanted type, or to the next item.
                if (item.filePath->empty()) continue;
                buffer.assign(item.filePath->begin(), item.filePath->end());
                kind = kFile;
            } else {
                // Private objects are taken in pasteboard order.
                if (privateIndex >= privateObjects.size()) continue;
                buffer = *privateObjects[privateIndex++];
                kind = kPrivate;
            }
            size = int32_t(buffer.size());
            buffer.push_back(0);  // texts and paths end with a zero byte
            return buffer.data();
        }
    }
    // Past the last item, every call gives kError and a null pointer.
    size = 0;
    kind = kError;
    return nullptr;
}

int32_t PasteboardDragContainer::getType(int32_t index) const
{
    // index is only range-checked. The answer describes the item at current, which is the first
    // item before any iteration.
    if (index < 0 || index >= validCount) return kError;
    if (current >= pasteboard.items.size()) return kUnknown;
    const PasteboardItem& item = pasteboard.items[current];
    for (LookFor type : lookFor) {
        if (!offers(item, type)) continue;
        return type == kLookText ? kText : type == kLookFile ? kFile : kPrivate;
    }
    return kUnknown;
}
