#pragma once
// The effect's support files: <support folder>/<vendor>/<product>/<name>,
// where the support folder is the user's (XDG data home) or the machine's
// (first XDG data dir). The start-up state files are "Default" (the user's
// own, written from the editor's settings page) and "Factory" (shipped);
// their content is a state chunk.

#include <string>
#include <vector>

class AudioEffectX;

// Path of a support file of the effect in the user's or the machine's
// support folder; empty when the folder is unknown.
std::string supportFilePath(AudioEffectX* effect, const char* name, bool userDomain);

// Reads the first support file that exists (a regular file), in this order:
// name in the user's folder, name in the machine's, fallback in the user's,
// fallback in the machine's. pathOut (when given) receives the user-folder
// path of name (when a name is given), whichever file is read. Answers the
// size read into bufferOut (when given): 0 when no file opened, it could not
// be read or it is larger than a state can be.
long readSupportFile(const char* name, const char* fallback, AudioEffectX* effect, std::string* pathOut,
                     std::vector<char>* bufferOut);

// readSupportFile, then hands what it read to the effect's setChunk (as a
// bank, not a preset). True when a state was read and the effect took it.
bool loadStartupPreset(const char* name, const char* fallback, AudioEffectX* effect, std::string* pathOut);

// Creates the folder of the default-state file (with its parents); answers
// true when it is still missing (or the path names no folder).
bool createDefaultStateFolder(const char* defaultStatePath);

// Writes the effect's whole state (its bank chunk) to the default-state
// file, unless that file already exists: an existing file is never
// overwritten. True when the file was written.
bool writeDefaultStateFile(AudioEffectX* effect, const char* defaultStatePath);

// Puts the effect's whole state in place of the default-state file (making
// its folder): written whole and then renamed, so an empty state or a failed
// write keeps the file there was. True when the file now holds the state.
bool saveDefaultStateFile(AudioEffectX* effect, const char* defaultStatePath);
