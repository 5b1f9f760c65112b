#pragma once
// The data of a drag that starts in the editor: any number of entries, each
// a private copy of its bytes with a kind (0 file path, 1 text, 2 raw data
// that becomes a file named fileName outside the editor, 3 private data that
// only our own views understand).

#include "Platform/kit/CReferenceCounter.h"

#include <cstdint>
#include <string>
#include <vector>

struct CDropEntry {
    std::vector<uint8_t> data;
    int32_t length = 0;
    uint32_t kind = 0;
    std::string fileName;  // kept for raw data only
};

class CDropSource : public CReferenceCounter {
public:
    enum Kind : uint32_t { kFilePath = 0, kText = 1, kRawData = 2, kPrivate = 3 };

    // Copies the bytes; an entry of length <= 0 (or without bytes) is not
    // added. Answers whether it was.
    bool add(const void* bytes, int32_t length, uint32_t kind, const char* fileName = nullptr);

    const std::vector<CDropEntry>& getEntries() const { return entries; }
    int32_t getCount() const { return int32_t(entries.size()); }
    bool hasPrivateEntry = false;
    bool hasOtherEntry = false;

private:
    std::vector<CDropEntry> entries;
};
