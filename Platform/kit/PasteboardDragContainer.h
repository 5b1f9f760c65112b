#pragma once
// The items of a drop as the views see them: built over the pasteboard of a
// drag that entered the editor, with the kinds the frame accepts (1 text,
// 3 private, 0 and 2 files; looked for in that order) and the file-name
// extensions it takes. A file item is valid when its name has an extension
// that a filter equals exactly (case-sensitive) or a filter beginning with
// '*' allows; a name without an extension, or no filters, is never valid.
// Text and private items are always valid. Iteration hands out the valid
// items: text (kind 2), then file (kind 0), then private data (kind 3, the
// private objects taken in pasteboard order).

#include "Platform/kit/CDragContainer.h"
#include "Platform/kit/Pasteboard.h"

#include <string>
#include <vector>

class PasteboardDragContainer : public CDragContainer {
public:
    PasteboardDragContainer(const Pasteboard& pasteboard, const std::vector<int32_t>& acceptedKinds,
                            const std::vector<std::string>& extensionFilters);

    void* first(int32_t& size, int32_t& kind) override;
    void* next(int32_t& size, int32_t& kind) override;
    int32_t getType(int32_t index) const override;
    int32_t getCount() const override { return validCount; }

private:
    enum LookFor { kLookText, kLookFile, kLookPrivate };
    bool offers(const PasteboardItem& item, LookFor type) const;
    static bool extensionAccepted(const std::string& path, const std::vector<std::string>& filters);

    const Pasteboard& pasteboard;
    std::vector<LookFor> lookFor;
    std::vector<bool> valid;
    int32_t validCount = 0;
    // The items' private objects in pasteboard order, gathered once: the
    // iteration hands them out one by one.
    std::vector<const std::vector<uint8_t>*> privateObjects;
    size_t iteration = 0;
    size_t privateIndex = 0;
    // The item the iteration stands on.
    size_t current = 0;
    std::vector<uint8_t> buffer;
};
