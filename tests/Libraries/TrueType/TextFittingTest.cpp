/*
 * Exercises the UTF-8 text fitting helpers: byte-bounded copies with and without an ellipsis, plus
 * width-bounded shortening and word wrapping that take a measuring function. tenPerCharacter
 * counts characters with countUtf8Characters and gives 10 pixels each, so every width in the cases
 * is a character count times ten. wholeSequences checks that no output splits a multi-byte
 * sequence.
 */
#include "Libraries/TrueType/TextFitting.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {
// Every character, the ellipsis too, is 10 pixels wide.
float tenPerCharacter(const std::string& text) { return 10.0f * static_cast<float>(countUtf8Characters(text)); }

// True when text holds only whole UTF-8 sequences.
bool wholeSequences(const std::string& text)
{
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte sets the length: from 0xC0 two bytes, from 0xE0 three, from 0xF0 four, so
        // the euro sign's 0xE2 spans three.
        const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        // A continuation byte where a lead should be, or a sequence running past the end, means
        // the text was cut inside a character.
        if ((lead & 0xC0) == 0x80 || i + length > text.size()) return false;
        for (size_t k = 1; k < length; k++)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
}
}  // namespace

TEST(TruncateWithEllipsis, KeepsWholeCharactersAndRoomForTheEllipsis)
{
    // Sizes count the terminator, and the data leave three bytes for the ellipsis. Size 4 holds
    // only the ellipsis and size 5 adds "a", while maxChars 3 counts the ellipsis too and keeps
    // "ab". A two-byte é needs size 6 to stay, a three-byte euro 7, and a four-byte emoji 8.
    struct Case {
        const char* source;
        size_t size;
        int maxChars;
        std::string expected;
    } cases[] = {
        {"abcdef", 4, 10, kEllipsis},
        {"abcdef", 5, 10, std::string("a") + kEllipsis},
        {"abcdef", 6, 10, std::string("ab") + kEllipsis},
        {"abcdef", 64, 3, std::string("ab") + kEllipsis},
        {"abcdef", 64, 1, kEllipsis},
        {"\xC3\xA9"
         "abc",
         5, 10, kEllipsis},
        {"\xC3\xA9"
         "abc",
         6, 10, std::string("\xC3\xA9") + kEllipsis},
        {"a\xC3\xA9", 6, 10, std::string("a") + kEllipsis},
        {"\xE2\x82\xAC"
         "abc",
         6, 10, kEllipsis},
        {"\xE2\x82\xAC"
         "abc",
         7, 10, std::string("\xE2\x82\xAC") + kEllipsis},
        {"\xF0\x9F\x98\x80"
         "abc",
         7, 10, kEllipsis},
        {"\xF0\x9F\x98\x80"
         "abc",
         8, 10, std::string("\xF0\x9F\x98\x80") + kEllipsis},
    };
    for (const Case& c : cases) {
        // Prefilled with 'X' so that a missing terminator is caught by the memchr check.
        std::vector<char> dest(c.size, 'X');
        truncateWithEllipsis(dest.data(), c.source, dest.size(), c.maxChars);
        ASSERT_NE(std::memchr(dest.data(), 0, dest.size()), nullptr) << c.source << " size " << c.size;
        EXPECT_EQ(std::string(dest.data()), c.expected) << c.source << " size " << c.size;
    }
}

TEST(TruncateWithEllipsis, StopsAtTheTerminatorInsideACutSequence)
{
    // Exactly sized on the heap so that a read past the zero is caught.
    const std::vector<char> source{'a', '\xE2', 0};
    char dest[64];
    truncateWithEllipsis(dest, source.data(), sizeof dest, 10);
    EXPECT_EQ(std::string(dest), std::string("a") + kEllipsis);
}

TEST(TruncateWithEllipsis, TooSmallADestinationIsEmpty)
{
    char dest[3] = {'X', 'X', 'X'};
    // Three bytes cannot hold the three-byte ellipsis and a terminator, so the result must be
    // empty.
    truncateWithEllipsis(dest, "abc", sizeof dest, 10);
    EXPECT_EQ(dest[0], 0);
}

TEST(CopyUtf8Bounded, CutsAtACharacterBoundaryAndTerminates)
{
    struct Case {
        const char* source;
        size_t size;
        std::string expected;
    } cases[] = {
        {"abc", 8, "abc"}, {"abc\xC3\xA9", 5, "abc"}, {"abc\xC3\xA9", 6, "abc\xC3\xA9"}, {"ab\xE2\x82\xAC", 5, "ab"},
        {"abc", 1, ""},
    };
    // "abc" plus é in 5 bytes leaves room for four, so é would be split and is dropped whole; size
    // 1 holds only the terminator.
    for (const Case& c : cases) {
        std::vector<char> dest(c.size, 'X');
        copyUtf8Bounded(dest.data(), dest.size(), c.source);
        EXPECT_EQ(std::string(dest.data()), c.expected) << c.source << " size " << c.size;
    }
}

TEST(CopyUtf8Bounded, ALongTooltipTextFillsTheBufferWithWholeCharacters)
{
    std::string euros;
    for (int i = 0; i < 200; i++) euros += "\xE2\x82\xAC";
    char buffer[516];
    copyUtf8Bounded(buffer, sizeof buffer, euros.c_str());
    // 515 usable bytes hold 171 whole three-byte euro signs, which is 513 bytes; the last two
    // bytes are not used for part of a sign.
    EXPECT_EQ(std::strlen(buffer), 513u);
    EXPECT_TRUE(wholeSequences(buffer));
}

TEST(ShortenToFit, EndsInTheEllipsisOnlyWhenTooWide)
{
    // Starts true, so the false for a fitting text proves the flag is written.
    bool truncated = true;
    EXPECT_EQ(shortenToFit("name", 40, tenPerCharacter, &truncated), "name");
    EXPECT_FALSE(truncated);
    // "long name" is 90 px in a 50 px field; "long" plus the ellipsis is five characters, exactly
    // 50. At width 5 only the ellipsis remains, although it is 10 wide. Three é take 30 px in 25,
    // so one é and the ellipsis are kept.
    EXPECT_EQ(shortenToFit("long name", 50, tenPerCharacter, &truncated), std::string("long") + kEllipsis);
    EXPECT_TRUE(truncated);
    EXPECT_EQ(shortenToFit("long name", 5, tenPerCharacter, &truncated), kEllipsis);
    EXPECT_TRUE(truncated);
    EXPECT_EQ(shortenToFit("\xC3\xA9\xC3\xA9\xC3\xA9", 25, tenPerCharacter, &truncated),
              std::string("\xC3\xA9") + kEllipsis);
}

TEST(WrapLines, BreaksBetweenWordsAndKeepsTheTrailingBlank)
{
    const WrappedText wrapped = wrapLines("alpha beta gamma", 100, 2, tenPerCharacter);
    // "alpha beta" measures exactly 100 px, so it fills the first line.
    EXPECT_EQ(wrapped.lines, (std::vector<std::string>{"alpha beta", "gamma "}));
    EXPECT_FALSE(wrapped.truncated);
}

TEST(WrapLines, ATextThatFitsIsOneLine)
{
    const WrappedText wrapped = wrapLines("alpha", 100, 2, tenPerCharacter);
    EXPECT_EQ(wrapped.lines, (std::vector<std::string>{"alpha"}));
    EXPECT_FALSE(wrapped.truncated);
}

TEST(WrapLines, AnOverLongWordIsHyphenatedAndTheLastLineEndsInTheEllipsis)
{
    const WrappedText wrapped = wrapLines("abcdefghijkl", 50, 2, tenPerCharacter);
    // No blank allows a break, so the word is split with a hyphen that counts toward the width:
    // four letters plus "-" is 50. With two lines allowed, the rest is cut and the last line ends
    // in the ellipsis.
    EXPECT_EQ(wrapped.lines, (std::vector<std::string>{"abcd-", std::string("efgh") + kEllipsis}));
    EXPECT_TRUE(wrapped.truncated);
}

TEST(WrapLines, TooManyWordsEndInTheEllipsis)
{
    const WrappedText wrapped = wrapLines("aa bb cc dd ee ff", 50, 2, tenPerCharacter);
    ASSERT_EQ(wrapped.lines.size(), 2u);
    EXPECT_EQ(wrapped.lines[0], "aa bb");
    // "cc dd" alone would fit, but more words follow, so the last line gives up a character for
    // the ellipsis.
    EXPECT_EQ(wrapped.lines[1], std::string("cc d") + kEllipsis);
    EXPECT_TRUE(wrapped.truncated);
}

TEST(WrapLines, HyphenationMovesWholeCharacters)
{
    const std::string word = "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    // Two-, three- and four-byte characters alternate. 30 px holds three characters, so the first
    // line takes two plus the hyphen, and no line may split a sequence or exceed the width.
    const WrappedText wrapped = wrapLines(word, 30, 3, tenPerCharacter);
    ASSERT_EQ(wrapped.lines.size(), 3u);
    EXPECT_EQ(wrapped.lines[0], "\xC3\xA9\xE2\x82\xAC-");
    for (const std::string& line : wrapped.lines) {
        EXPECT_TRUE(wholeSequences(line)) << line;
        EXPECT_LE(tenPerCharacter(line), 30.0f) << line;
    }
}

TEST(WrapLines, AFieldNarrowerThanOneCharacterTerminatesWithTheEllipsis)
{
    const WrappedText wrapped = wrapLines("ab cd", 5, 3, tenPerCharacter);
    // One character is 10 px against a width of 5, so no line can take any text; the result is the
    // lone ellipsis.
    EXPECT_EQ(wrapped.lines, (std::vector<std::string>{kEllipsis}));
    EXPECT_TRUE(wrapped.truncated);
}
