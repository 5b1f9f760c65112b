#pragma once
// The developer log: appends one formatted line (ending "\r\n") to the file
// that the environment variable ORVIX_DEVELOPER_LOG names, when it is set and
// the file can be opened; otherwise nothing, so a plug-in never writes into a
// user's folders unasked. Every call opens and closes the file.

// The environment variable that names the log file.
constexpr const char* kDeveloperLogVariable = "ORVIX_DEVELOPER_LOG";

void writeDebugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
