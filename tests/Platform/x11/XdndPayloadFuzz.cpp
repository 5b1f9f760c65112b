#include <cstddef>
#include <cstdint>

#include "Platform/x11/XdndPayload.h"

// What another program may put on a drag, read as each of our types; what
// reads back whole must write back to the same bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    Pasteboard records{XdndPayload::readPrivateRecords(bytes)};
    if (!records.items.empty() && XdndPayload::privateRecords(records) != bytes) __builtin_trap();
    Pasteboard files{XdndPayload::readUriList(std::string(bytes.begin(), bytes.end()))};
    for (const PasteboardItem& item : files.items)
        if (XdndPayload::pathOfFileUri(XdndPayload::fileUri(*item.filePath)) != *item.filePath) __builtin_trap();
    return 0;
}
