#pragma once
// Opens a document with the desktop's opener (xdg-open) beside the caller,
// which never waits for it: where xdg-open recognises no desktop it runs the
// viewer in the foreground until the viewer closes. The opener is started
// in the background by a shell that ends at once, so the viewer belongs to
// no plug-in process and outlives an unloaded plug-in; that shell is reaped
// beside the calling thread. The path reaches the opener as one argument:
// the shell never reads it as a command.
//
// Threads: any; usually the UI thread. failed runs on another thread.

#include <functional>
#include <string>

// How the opener ended when it did not open the document.
enum class OpenerFailure {
    kMissing,  // no xdg-open on the PATH
    kFailed,   // xdg-open said it could not open it
};

// False when the opener could not be started. failed, when given, is told
// later if the opener is missing or ends with an error; an opener that runs
// the viewer in the foreground tells nothing while the viewer is open, and
// nothing is told once the process (or the plug-in) goes.
bool openDocumentBeside(const std::string& path, std::function<void(OpenerFailure)> failed = {});
