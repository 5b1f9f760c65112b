/*
 * Stores copied drag entries and notes whether private or other kinds are present.
 */
#include "Platform/kit/CDropSource.h"

bool CDropSource::add(const void* bytes, int32_t length, uint32_t kind, const char* fileName)
{
    if (!bytes || length <= 0) return false;
    CDropEntry entry;
    auto* begin = static_cast<const uint8_t*>(bytes);
    entry.data.assign(begin, begin + length);
    entry.length = length;
    entry.kind = kind;
    // A file name given with any other kind is dropped.
    if (kind == kRawData && fileName) entry.fileName = fileName;
    entries.push_back(std::move(entry));
    // Every kind other than private, unknown ones included, sets hasOtherEntry.
    if (kind == kPrivate)
        hasPrivateEntry = true;
    else
        hasOtherEntry = true;
    return true;
}
