#pragma once
// The bytes a drag carries between programs, per XDND data type, and back:
// file paths as a text/uri-list, texts as UTF-8, and our private data as a
// sequence of records (a 32-bit little-endian length, then that many bytes).
// What arrives from another program is untrusted: each reader checks every
// length against the bytes it was given and the size caps below, and answers
// nothing for input it cannot take whole. Private data stays raw bytes.

#include "Platform/kit/Pasteboard.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace XdndPayload {

// The most bytes read from another program for one type.
constexpr size_t kMaxPrivateBytes = size_t(1) << 20;
constexpr size_t kMaxTextBytes = size_t(4) << 20;

// The file items' paths as file URIs, one a line (CR LF ends each).
std::string uriList(const Pasteboard& pasteboard);
// The text items, one a line.
std::string text(const Pasteboard& pasteboard);
// The private items as records.
std::vector<uint8_t> privateRecords(const Pasteboard& pasteboard);

// One file item per local file URI of the list (comments, other schemes and
// other hosts are left out); nothing for a list over the cap.
std::vector<PasteboardItem> readUriList(const std::string& list);
// One private item per record; nothing at all when a record is empty, runs
// past the end, or the whole exceeds kMaxPrivateBytes.
std::vector<PasteboardItem> readPrivateRecords(const std::vector<uint8_t>& bytes);

// "file://" and the path with every byte outside the unreserved set and '/'
// written as %XX.
std::string fileUri(const std::string& path);
// The path of a local file URI; empty when the URI is not one, its escapes
// are broken, or it holds a zero byte (raw or escaped).
std::string pathOfFileUri(const std::string& uri);

}  // namespace XdndPayload
