#include "TUN_StringParser.h"

#include "TUN_StringTools.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace TUN {

CStringParser::CStringParser(const std::string& path) : descriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}

CStringParser::CStringParser(FromText, std::string_view source) : inMemory(true), text(source) {}

CStringParser::~CStringParser()
{
    if (descriptor >= 0) ::close(descriptor);
}

int CStringParser::nextByte()
{
    if (position >= text.size() && descriptor >= 0) {
        // Next block of the file; a read error ends the text like its end.
        buffer.resize(16384);
        ssize_t count;
        do count = ::read(descriptor, buffer.data(), buffer.size());
        while (count < 0 && errno == EINTR);
        text = std::string_view(buffer.data(), count > 0 ? static_cast<size_t>(count) : 0);
        position = 0;
    }
    if (position >= text.size()) {
        atEnd = true;
        return EOF;
    }
    return static_cast<unsigned char>(text[position++]);
}

bool CStringParser::ReadLine(long& lineNumber)
{
    line.clear();
    line.reserve(1000);
    // Like feof(): the end is known only after a read has hit it.
    if (!IsOpen() || atEnd) {
        lineNumber = lastLine;
        return false;
    }
    bool numbered = false;
    while (true) {
        const int c = nextByte();
        if (c == EOF) break;
        const bool endByte = c == '\n' || c == '\r' || c == '\0';
        // A line is numbered by its first byte, so that a last line without
        // a line end counts, and neither the empty rest after the final line
        // end nor the LF of a CR LF pair makes a line of its own.
        if (!numbered && !(endByte && lineEnd != '@' && c != lineEnd)) {
            numbered = true;
            lineNumber = lastLine = endsRead + 1;
        }
        if (endByte) {
            if (lineEnd == '@') lineEnd = static_cast<char>(c);
            if (c == lineEnd) ++endsRead;
            break;
        }
        line += static_cast<char>(c);
    }
    line = Trim(line);
    return true;
}

}  // namespace TUN
