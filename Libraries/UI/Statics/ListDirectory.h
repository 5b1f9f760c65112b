#pragma once
// Listing a folder tree for the editors' file menus.

#include <string>
#include <vector>

// Appends the full path of every entry of the folder (a path ending with '/')
// whose name does not begin with '.', in the order the system gives them:
// files always, folders only with includeFolders; sub-folders are listed too,
// and there folders are always included. Symbolic links to folders are not
// followed (a link loop would never end) and at most kListDirectoryDepth
// levels are entered.
void listDirectory(const char* folder, std::vector<std::string>& paths, bool includeFolders);

constexpr int kListDirectoryDepth = 16;
