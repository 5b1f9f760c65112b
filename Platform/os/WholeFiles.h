#pragma once
// Files written whole: the bytes go to a temporary file in the target's
// folder, which then takes the target's name in one step, so a reader (or a
// crash halfway) finds the old file or the new one, never a part of either.
// No bytes, or a write that fails, leave the old file as it was.

#include <string>
#include <string_view>

// Puts bytes in place of the file at path (or creates it); false, and the
// old file kept, when bytes is empty or any step fails.
bool replaceFileWhole(const std::string& path, std::string_view bytes);
// Creates the file at path with bytes unless a file of that name exists,
// also one made meanwhile by another process; false then, and as above.
bool createFileWhole(const std::string& path, std::string_view bytes);
