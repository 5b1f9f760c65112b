#pragma once
// The developer log: appends one formatted line (ending "\r\n") to
// ~/Desktop/kyrr_log.txt when that file can be opened; otherwise nothing.
// Every call opens and closes the file.

void writeDebugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
