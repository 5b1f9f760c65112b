/*
 * Turns pasteboard items into the byte payloads sent for each XDND type and parses payloads from
 * other programs back into items. The writers (file URI list, joined text, private records) need
 * no checks, while each reader rejects input over its cap or, for private records, any malformed
 * record. File URIs use percent-escaping, and only URIs whose host is this machine become paths.
 */
#include "Platform/x11/XdndPayload.h"

#include <unistd.h>

namespace XdndPayload {

namespace {

// '/' is kept literal so path separators survive escaping unchanged.
bool unreserved(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~' || c == '/';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Whether a URI's host names this machine: empty, "localhost" or our name.
bool localHost(const std::string& host)
{
    if (host.empty() || host == "localhost") return true;
    char name[256] = {};
    // Passing one byte less than the buffer keeps a terminating zero even when gethostname
    // truncates the name.
    return gethostname(name, sizeof name - 1) == 0 && host == name;
}

}  // namespace

std::string fileUri(const std::string& path)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (unsigned char c : path) {
        if (unreserved(c)) {
            uri += char(c);
        } else {
            uri += '%';
            // Each byte becomes two uppercase hex digits: a space (0x20) gives "%20" and the byte
            // 0xC3 gives "%C3".
            uri += digits[c >> 4];
            uri += digits[c & 15];
        }
    }
    return uri;
}

std::string pathOfFileUri(const std::string& uri)
{
    const std::string scheme = "file://";
    if (uri.compare(0, scheme.size(), scheme) != 0) return {};
    size_t slash = uri.find('/', scheme.size());
    if (slash == std::string::npos || !localHost(uri.substr(scheme.size(), slash - scheme.size()))) return {};
    std::string path;
    for (size_t i = slash; i < uri.size(); ++i) {
        if (uri[i] == 0) return {};
        if (uri[i] != '%') {
            path += uri[i];
            continue;
        }
        // Both digits must lie inside the string, so a trailing "%4" or "%" fails.
        int high = i + 2 < uri.size() ? hexValue(uri[i + 1]) : -1;
        int low = i + 2 < uri.size() ? hexValue(uri[i + 2]) : -1;
        // "%00" is refused, so the decoded path never holds a zero byte.
        if (high < 0 || low < 0 || (high == 0 && low == 0)) return {};
        path += char(high * 16 + low);
        i += 2;
    }
    return path;
}

std::string uriList(const Pasteboard& pasteboard)
{
    std::string list;
    for (const PasteboardItem& item : pasteboard.items)
        if (item.filePath) list += fileUri(*item.filePath) + "\r\n";
    return list;
}

std::string text(const Pasteboard& pasteboard)
{
    std::string all;
    for (const PasteboardItem& item : pasteboard.items) {
        if (!item.text) continue;
        if (!all.empty()) all += '\n';
        all += *item.text;
    }
    return all;
}

std::vector<uint8_t> privateRecords(const Pasteboard& pasteboard)
{
    std::vector<uint8_t> records;
    for (const PasteboardItem& item : pasteboard.items) {
        if (!item.privateData) continue;
        auto length = uint32_t(item.privateData->size());
        // The length is written little-endian: 5 gives the bytes 05 00 00 00.
        for (int shift = 0; shift < 32; shift += 8) records.push_back(uint8_t(length >> shift));
        records.insert(records.end(), item.privateData->begin(), item.privateData->end());
    }
    return records;
}

std::vector<PasteboardItem> readUriList(const std::string& list)
{
    std::vector<PasteboardItem> items;
    if (list.size() > kMaxTextBytes) return items;
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find('\n', start);
        if (end == std::string::npos) end = list.size();
        std::string line = list.substr(start, end - start);
        start = end + 1;
        // Dropping a trailing CR means lists ending lines in CR LF and in bare LF both parse.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::string path = pathOfFileUri(line);
        if (path.empty()) continue;
        PasteboardItem item;
        item.filePath = path;
        items.push_back(std::move(item));
    }
    return items;
}

std::vector<PasteboardItem> readPrivateRecords(const std::vector<uint8_t>& bytes)
{
    std::vector<PasteboardItem> items;
    if (bytes.size() > kMaxPrivateBytes) return {};
    size_t at = 0;
    while (at < bytes.size()) {
        // Fewer than four bytes left for a length header rejects the whole input, not just the
        // tail.
        if (bytes.size() - at < 4) return {};
        size_t length = 0;
        for (int i = 0; i < 4; ++i) length |= size_t(bytes[at + size_t(i)]) << (8 * i);
        at += 4;
        // Checking against the remaining count cannot overflow, and a zero length is refused as an
        // empty record.
        if (length == 0 || length > bytes.size() - at) return {};
        PasteboardItem item;
        item.privateData =
            std::vector<uint8_t>(bytes.begin() + std::ptrdiff_t(at), bytes.begin() + std::ptrdiff_t(at + length));
        items.push_back(std::move(item));
        at += length;
    }
    return items;
}

}  // namespace XdndPayload
