#pragma once
// Writing a whole file so that readers, and the file itself after a crash or
// a full disk, see either the old contents or the new ones, never a part:
// the bytes go to a hidden temporary file beside the target, are flushed to
// disk and checked, and only then does the temporary file replace the target
// by rename. On any failure the temporary file is removed and the target is
// left as it was.

#include <cstddef>
#include <string>

// False when the bytes could not all be written (the target is unchanged).
bool writeWholeFileAtomically(const std::string& path, const void* data, size_t size);
