#pragma once
// "Export SysEx...": the proposed file name and the writing of the tuning
// dump's bytes to a ".syx" file.

#include <string>
#include <vector>

namespace midiclient {

// The file name proposed for a scale: the master's scale name (outside
// input) without path separators and leading dots, so that the proposal
// names a visible file in the chosen folder, plus ".syx". An empty result
// proposes "Untitled.syx".
std::string exportFileName(const char* scaleName);

// Writes the bytes to the file as they are. Failures post an alert titled
// "Orvix MIDI Client": "Couldn't open output file" or "Error writing file";
// a file that could not be written whole is closed and removed, so no
// truncated dump is left behind. Nothing happens without bytes. True when
// the file was written.
bool writeSysexFile(const std::string& path, const std::vector<unsigned char>& bytes);

}  // namespace midiclient
