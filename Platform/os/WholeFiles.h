#pragma once
// Files written whole: the bytes go to a temporary file in the target's
// folder, which then takes the target's name in one step, so a reader (or a
// crash halfway) finds the old file or the new one, never a part of either.
// No bytes, or a write that fails, leave the old file as it was. And files
// read whole, up to a size the reader can hold.

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// Puts bytes in place of the file at path (or creates it); false, and the
// old file kept, when bytes is empty or any step fails.
bool replaceFileWhole(const std::string& path, std::string_view bytes);
// Creates the file at path with bytes unless a file of that name exists,
// also one made meanwhile by another process; false then, and as above.
bool createFileWhole(const std::string& path, std::string_view bytes);

enum class WholeFileRead { read, unreadable, tooLarge };
// The whole of an open file into bytes. Only a regular file is read (a
// folder, a device or a pipe is unreadable), and one larger than maxBytes is
// refused before any memory is asked for it.
WholeFileRead readFileWhole(FILE* file, size_t maxBytes, std::vector<char>& bytes);
// The whole of the file at path into bytes, as readFileWhole. Only a regular
// file is opened at all: opening a pipe of that name would wait for a writer
// that may never come.
WholeFileRead readRegularFileWhole(const std::string& path, size_t maxBytes, std::vector<char>& bytes);
