#pragma once
// Opens a document with the desktop's opener (xdg-open) beside the caller,
// which never waits for it: where xdg-open recognises no desktop it runs the
// viewer in the foreground until the viewer closes. The opener is started
// in the background by a shell that ends at once, so the viewer belongs to
// no plug-in process and outlives an unloaded plug-in; that shell is reaped
// beside the calling thread. The path reaches the opener as one argument:
// the shell never reads it as a command.
//
// Threads: any; usually the UI thread.

#include <string>

// False when the opener could not be started.
bool openDocumentBeside(const std::string& path);
