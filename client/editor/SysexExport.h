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

// Writes the bytes to the file as they are, whole or not at all. Failures
// post an alert titled "Orvix MIDI Client": "Couldn't open output file" (no
// file can be made in the folder) or "Error writing file"; they leave no
// truncated dump behind and a file of that name as it was. Nothing happens
// without bytes. True when the file was written.
bool writeSysexFile(const std::string& path, const std::vector<unsigned char>& bytes);

}  // namespace midiclient
