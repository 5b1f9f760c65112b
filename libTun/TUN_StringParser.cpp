#include "TUN_StringParser.h"

#include "TUN_StringTools.h"

namespace TUN {

CStringParser::CStringParser(const std::string& path) : file(std::fopen(path.c_str(), "rb")) {}

CStringParser::CStringParser(FromText, std::string_view source) : inMemory(true), text(source) {}

CStringParser::~CStringParser() {
  if (file)
    std::fclose(file);
}

int CStringParser::nextByte() {
  if (file) {
    const int c = getc_unlocked(file);
    if (c == EOF)
      atEnd = true;
    return c;
  }
  if (position >= text.size()) {
    atEnd = true;
    return EOF;
  }
  return static_cast<unsigned char>(text[position++]);
}

bool CStringParser::ReadLine(long& lineNumber) {
  line.clear();
  line.reserve(1000);
  // Like feof(): the end is known only after a read has hit it.
  if (!IsOpen() || atEnd) {
    lineNumber = counter;
    return false;
  }
  while (true) {
    const int c = nextByte();
    if (c == EOF)
      break;
    if (c == '\n' || c == '\r' || c == '\0') {
      if (lineEnd == '@')
        lineEnd = static_cast<char>(c);
      if (c == lineEnd) {
        ++counter;
        lineNumber = counter;
      }
      break;
    }
    line += static_cast<char>(c);
  }
  line = Trim(line);
  return true;
}

} // namespace TUN
