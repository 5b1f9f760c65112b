/*
 * Checks the text utilities beneath the tuning reader: the error holder CErr, escaping and
 * unescaping of quoted strings, trimming, splitting and number formatting, MIDI channel ranges and
 * channel lists, and the CStringParser line reader with its line numbering.
 */
#include "TunTestSupport.h"

#include "libTun/TUN_MIDIChannelRange.h"
#include "libTun/TUN_StringTools.h"

#include <gtest/gtest.h>

using namespace TUN;

// SetError without text returns true. With text it returns false, appending when the line is
// negative and otherwise replacing the whole message with a 'Line n: ' prefix.
TEST(TunError, LinePrefixReplacesNegativeLineAppends)
{
    CErr err;
    EXPECT_TRUE(err.SetError());
    EXPECT_FALSE(err.SetError("first", -1));
    EXPECT_FALSE(err.SetError(" second", -1));
    EXPECT_EQ(err.GetError(), "first second");
    EXPECT_FALSE(err.SetError("Syntax error", 3));
    EXPECT_EQ(err.GetError(), "Line 3: Syntax error");
}

TEST(TunText, EscapeThenUnescapeIsIdentityForAllBytes)
{
    std::string all;
    // Every byte value must round-trip, both alone and within one string, including NUL and bytes
    // above 127.
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(Unescape(Escape(all)), all);
    for (int b = 0; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        EXPECT_EQ(Unescape(Escape(one)), one) << b;
    }
}

TEST(TunText, EscapeForms)
{
    const struct {
        // Bytes without a short escape become \x followed by three uppercase hex digits. NUL, tab,
        // '?', quotes and backslash get one-letter escapes.
        std::string in, out;
    } cases[] = {{std::string(1, '\x05'), "\\x005"},
                 {"\x1b", "\\x01B"},
                 {"\xff", "\\x0FF"},
                 {std::string(1, '\0'), "\\0"},
                 {"\t", "\\t"},
                 {"?", "\\?"},
                 {"a\"b", "a\\\"b"},
                 {"'\\", "\\'\\\\"},
                 {"plain", "plain"}};
    for (const auto& c : cases) EXPECT_EQ(Escape(c.in), c.out);
}

TEST(TunText, UnescapeEdges)
{
    // A trailing lone backslash is kept, and an unknown escape gives its letter. \x reads at most
    // three hex digits, so \x041B gives 'A' followed by 'B'.
    EXPECT_EQ(Unescape("a\\"), "a\\");
    EXPECT_EQ(Unescape("\\q"), "q");
    EXPECT_EQ(Unescape("\\x41"), "A");
    EXPECT_EQ(Unescape("\\x4G1"), std::string(1, '\x04'));
    EXPECT_EQ(Unescape("\\x041B"), "AB");
}

TEST(TunText, TrimSplitAndNumbers)
{
    EXPECT_EQ(Trim(" \t\r\n x y \v\f"), "x y");
    EXPECT_EQ(Trim(" \t "), "");
    EXPECT_EQ(StripWhitespace(" 3 - 7 "), "3-7");
    // With both flags on, each piece is trimmed and empty pieces are dropped. With both off, the
    // empty middle piece is kept.
    EXPECT_EQ(Split(" a , ,b ", ',', true, true), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Split("a,,b", ',', false, false), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(LongToText(0), "0");
    EXPECT_EQ(LongToText(-42), "-42");
    EXPECT_EQ(LongToText(255, 16), "FF");
    EXPECT_EQ(LongToText(35, 36), "Z");
    // A base that LongToText does not handle falls back to decimal.
    EXPECT_EQ(LongToText(12, 99), "12");
    EXPECT_EQ(DoubleToText(1.5), "1.5");
    EXPECT_EQ(DoubleToText(2.0), "2");
    const double cents = 386.31371386483482;
    // DoubleToText must print enough digits for strtod to return exactly the same double.
    EXPECT_EQ(std::strtod(DoubleToText(cents).c_str(), nullptr), cents);
}

// A range is either one channel or first-last within 1..65535, with first not above last. A failed
// Parse leaves first and last at 0.
TEST(TunChannels, RangesParseOrFail)
{
    const struct {
        const char* text;
        bool ok;
        long first, last;
    } cases[] = {{"1-16", true, 1, 16},
                 {"5", true, 5, 5},
                 {"3 - 7", true, 3, 7},
                 {"65535", true, 65535, 65535},
                 {"0", false, 0, 0},
                 {"7-3", false, 0, 0},
                 {"1-70000", false, 0, 0},
                 {"a", false, 0, 0},
                 {"5-", false, 0, 0},
                 {"", false, 0, 0},
                 {"99999999999999999999", false, 0, 0}};
    for (const auto& c : cases) {
        CMIDIChannelRange range;
        EXPECT_EQ(range.Parse(c.text), c.ok) << c.text;
        EXPECT_EQ(range.first, c.first) << c.text;
        EXPECT_EQ(range.last, c.last) << c.text;
    }
    CMIDIChannelRange range;
    ASSERT_TRUE(range.Parse("1-16"));
    EXPECT_EQ(range.ToText(), "1-16");
    ASSERT_TRUE(range.Parse("3"));
    EXPECT_EQ(range.ToText(), "3");
}

TEST(TunChannels, ListKeepsRangesBeforeAFailure)
{
    CSingleScale scale;
    EXPECT_TRUE(scale.ReadChannelList(""));
    // Empty pieces between commas are skipped.
    EXPECT_TRUE(scale.ReadChannelList(" 1-4 , 9,,12-16"));
    EXPECT_EQ(scale.ChannelListText(), "1-4,9,12-16");
    scale.lineNumber = 7;
    // Each call replaces the list. On a bad range, ReadChannelList stops, reports the error at
    // lineNumber and keeps only the ranges read before it in this call.
    EXPECT_FALSE(scale.ReadChannelList("2,0,3"));
    EXPECT_EQ(scale.err.GetError(),
              "Line 7: Error in MIDI channel range: syntax error or values exceed the range 1-65535!");
    EXPECT_EQ(scale.ChannelListText(), "2");
}

// Lines and their reported numbers, for one text.
static std::vector<std::pair<std::string, long>> readAllLines(const std::string& text)
{
    CStringParser parser(CStringParser::FromText{}, text);
    std::vector<std::pair<std::string, long>> lines;
    // Starting at -5 shows that ReadLine sets the number rather than adding to it.
    long number = -5;
    while (parser.ReadLine(number)) lines.emplace_back(parser.Line(), number);
    return lines;
}

TEST(TunLineReader, CrLfCountsLikeLf)
{
    const auto lf = readAllLines("a\n b \nc\n");
    const auto crlf = readAllLines("a\r\n b \r\nc\r\n");
    using L = std::vector<std::pair<std::string, long>>;
    // Lines are numbered from 1, as an editor shows them.
    EXPECT_EQ(lf, (L{{"a", 1}, {"b", 2}, {"c", 3}, {"", 3}}));
    // With CR LF the LF yields an empty line that keeps the CR's number.
    EXPECT_EQ(crlf, (L{{"a", 1}, {"", 1}, {"b", 2}, {"", 2}, {"c", 3}, {"", 3}, {"", 3}}));
    // A NUL byte ends a line just as LF does.
    EXPECT_EQ(readAllLines(std::string("x\0y\0", 4)), (L{{"x", 1}, {"y", 2}, {"", 2}}));
    // A last line without a line end is numbered too.
    EXPECT_EQ(readAllLines("a\nb"), (L{{"a", 1}, {"b", 2}}));
}

TEST(TunLineReader, MissingFileIsNotOpen)
{
    // Without FromText the argument is opened as a file path, and when that file is missing,
    // ReadLine returns false straight away.
    CStringParser parser("/nonexistent/orvix/file.tun");
    EXPECT_FALSE(parser.IsOpen());
    long line = 3;
    EXPECT_FALSE(parser.ReadLine(line));
}
