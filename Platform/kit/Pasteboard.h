#pragma once
// The data of a drag as the window system carries it: a list of items, each
// offering any of text (UTF-8), a file (its path) and our private data
// (bytes only our own views understand, under kPrivatePasteboardType). The
// window back end (XDND) and the tests fill one.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

constexpr const char* kPrivatePasteboardType = "com.kyrraudio.KyrrPrivatePasteboardType";

struct PasteboardItem {
    std::optional<std::string> text;
    std::optional<std::string> filePath;
    std::optional<std::vector<uint8_t>> privateData;
};

struct Pasteboard {
    std::vector<PasteboardItem> items;
    void clear() { items.clear(); }
};
