#pragma once
// Finds and opens the shared tuning library for a plug-in: the path in
// $ORVIX_LIBRARY when that is set (and nothing else then, so tests can ask
// for a missing library), else ~/.local/lib/libOrvix.so, else
// /usr/local/lib/libOrvix.so. Answers the dlopen handle, or null.

void* openOrvixLibrary();
