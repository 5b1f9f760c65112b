#pragma once
// Filling menus from texts whose lines are separated by the two characters
// backslash and 'n' (as layouts and schemas write them).

#include <cstddef>
#include <functional>

// Calls addLine for each line, the last one too even when empty; a line
// longer than kMenuLineBytes - 1 bytes is cut to that length. A backslash not
// followed by 'n' is kept.
void forEachEscapedLine(const char* text, const std::function<void(const char* line)>& addLine);

constexpr size_t kMenuLineBytes = 1024;

// Adds one entry per line to an option menu (at the end, without flags).
template <class Menu>
void setTextWithLineBreaks(Menu* menu, const char* text)
{
    forEachEscapedLine(text, [menu](const char* line) { menu->addEntry(line, -1, 0); });
}
