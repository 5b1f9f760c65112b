#pragma once
// Line reader of the tuning-file library. Lines end at LF, CR or NUL; the
// first of them met in the text is the line end that counts, so a CR LF
// text reports the same line numbers as an LF one. Lines are numbered as an
// editor shows them, from 1, so that an error names the line a user finds.
#include <string>
#include <string_view>

namespace TUN {

class CStringParser {
public:
    // Opens the file in binary mode; IsOpen() tells whether that worked.
    explicit CStringParser(const std::string& path);
    // Reads from text in memory (tests, fuzzing, in-memory imports).
    struct FromText {};
    CStringParser(FromText, std::string_view text);
    virtual ~CStringParser();
    CStringParser(const CStringParser&) = delete;
    CStringParser& operator=(const CStringParser&) = delete;

    bool IsOpen() const { return descriptor >= 0 || inMemory; }

    // Reads the next line, trimmed, into Line(), and writes its number to
    // lineNumber. At the end of the text writes the last line's number (-1
    // for a text without lines) and returns false.
    bool ReadLine(long& lineNumber);

    const std::string& Line() const { return line; }

private:
    int nextByte();

    char lineEnd = '@';
    // Counting line ends read so far, and the number of the last line read.
    long endsRead = 0;
    long lastLine = -1;
    std::string line;
    // A file is read in blocks into `buffer`; `text` is the unread part of the
    // current block, or the whole text for an in-memory source.
    int descriptor = -1;
    bool inMemory = false;
    std::string_view text;
    size_t position = 0;
    bool atEnd = false;
    std::string buffer;
};

}  // namespace TUN
