#pragma once
// The special folders of the current user and of the machine, from the
// environment (XDG base directories), as plain paths without a trailing "/".
// Each answers an empty text when it cannot be determined.

#include <string>
#include <sys/types.h>

// $HOME, else the home folder of the real user id's database entry.
std::string homeFolder();
// $XDG_CONFIG_HOME, else ~/.config: where the preference files live.
std::string userConfigFolder();
// $XDG_DATA_HOME, else ~/.local/share: the user's support folder.
std::string userSupportFolder();
// The first entry of $XDG_DATA_DIRS, else /usr/local/share: the machine's
// support folder.
std::string localSupportFolder();
// <user support>/Orvix/Presets.
std::string userPresetsFolder();
// The machine's presets folder of a product, ending with '/'.
std::string machineProductPresetsFolder(const std::string& product);
// The user's presets folder of a product, ending with '/'; empty when the
// user's data folder is unknown.
std::string userProductPresetsFolder(const std::string& product);
// ~/Documents when it exists, else the home folder.
std::string documentsFolder();

// The path without its trailing '/'s ("/" stays), so that two spellings of
// a folder compare equal.
std::string withoutTrailingSlash(std::string path);

// Creates the folder and its missing parents (with the mode, less the
// process's umask); true when it exists afterwards.
bool makeFolders(const std::string& path, mode_t mode = 0755);
