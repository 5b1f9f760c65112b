/*
 * Checks XdndPayload's two encodings of a drag's items, each read back to the same items. File
 * paths travel as a text/uri-list of percent-escaped file URIs, and private data as
 * length-prefixed byte records. Input that is malformed in either form yields no items. The
 * helpers build items that carry just a path or just private bytes.
 */
#include "Platform/x11/XdndPayload.h"

#include <gtest/gtest.h>

namespace {

Pasteboard items(std::vector<PasteboardItem> list) { return Pasteboard{std::move(list)}; }

PasteboardItem fileItem(const std::string& path)
{
    PasteboardItem item;
    item.filePath = path;
    return item;
}

PasteboardItem privateItem(std::vector<uint8_t> bytes)
{
    PasteboardItem item;
    item.privateData = std::move(bytes);
    return item;
}

TEST(XdndPayload, FilePathsTravelAsEscapedFileUris)
{
    const std::string odd = "/tmp/a b%c/\xc3\xa9t\xc3\xa9 #1.tun";
    std::string list = XdndPayload::uriList(items({fileItem("/x/scale.tun"), fileItem(odd)}));
    // A space becomes %20, % becomes %25 and # becomes %23. The UTF-8 bytes are escaped as
    // uppercase hex, and each URI ends with CRLF.
    EXPECT_EQ(list, "file:///x/scale.tun\r\nfile:///tmp/a%20b%25c/%C3%A9t%C3%A9%20%231.tun\r\n");
    std::vector<PasteboardItem> back = XdndPayload::readUriList(list);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(*back[0].filePath, "/x/scale.tun");
    EXPECT_EQ(*back[1].filePath, odd);
}

TEST(XdndPayload, OnlyWellFormedLocalFileUrisBecomeFiles)
{
    struct Case {
        const char* uri;
        const char* path;
    };
    // Only an empty or localhost host is taken, and %2F decodes to a slash. Another host, another
    // scheme, an escaped NUL, a short or non-hex escape, or no path all give an empty path.
    for (const Case& c :
         {Case{"file:///a/b.tun", "/a/b.tun"}, Case{"file://localhost/a%2Fb", "/a/b"},
          Case{"file://elsewhere.example/a.tun", ""}, Case{"http://example/a.tun", ""}, Case{"file:///a%00b", ""},
          Case{"file:///a%2", ""}, Case{"file:///a%zz", ""}, Case{"file:", ""}, Case{"file://", ""}})
        EXPECT_EQ(XdndPayload::pathOfFileUri(c.uri), c.path) << c.uri;
    // The explicit length keeps the raw NUL inside the string.
    EXPECT_EQ(XdndPayload::pathOfFileUri(std::string("file:///a\0b", 11)), "");
    std::vector<PasteboardItem> read =
        XdndPayload::readUriList("# a comment\nfile:///one.tun\n\nhttp://x/two.tun\r\nfile:///three.scl");
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(*read[0].filePath, "/one.tun");
    EXPECT_EQ(*read[1].filePath, "/three.scl");
}

TEST(XdndPayload, PrivateRecordsKeepTheirBytesAndAnythingMalformedGivesNothing)
{
    std::vector<uint8_t> records =
        XdndPayload::privateRecords(items({privateItem({1, 0, 2}), fileItem("/x"), privateItem({9})}));
    // Each record is a 4-byte little-endian length followed by its bytes; the file item adds
    // nothing.
    EXPECT_EQ(records, (std::vector<uint8_t>{3, 0, 0, 0, 1, 0, 2, 1, 0, 0, 0, 9}));
    std::vector<PasteboardItem> back = XdndPayload::readPrivateRecords(records);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(*back[0].privateData, (std::vector<uint8_t>{1, 0, 2}));
    EXPECT_EQ(*back[1].privateData, (std::vector<uint8_t>{9}));

    // A single record whose little-endian length field matches its data exactly, so the buffer
    // holds kMaxPrivateBytes + 4 bytes.
    std::vector<uint8_t> overCap(XdndPayload::kMaxPrivateBytes + 4);
    uint32_t length = uint32_t(overCap.size() - 4);
    for (int i = 0; i < 4; ++i) overCap[size_t(i)] = uint8_t(length >> (8 * i));
    // The bad inputs are: a length larger than the bytes left, a zero-length record, two stray
    // bytes after a whole record, a length of 0xffffffff, and the record at the cap.
    for (const std::vector<uint8_t>& bad :
         {std::vector<uint8_t>{4, 0, 0, 0, 1, 2, 3}, std::vector<uint8_t>{0, 0, 0, 0},
          std::vector<uint8_t>{1, 0, 0, 0, 7, 2, 0}, std::vector<uint8_t>{0xff, 0xff, 0xff, 0xff, 1}, overCap})
        EXPECT_TRUE(XdndPayload::readPrivateRecords(bad).empty()) << bad.size();
}

}  // namespace
