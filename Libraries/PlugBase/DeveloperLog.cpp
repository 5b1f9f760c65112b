/*
 * Appends one printf-formatted line, ended by CR LF, to the file the developer-log variable names,
 * opening and closing it per call.
 */
#include "Libraries/PlugBase/DeveloperLog.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

void writeDebugLog(const char* format, ...)
{
    const char* path = std::getenv(kDeveloperLogVariable);
    // An unset or empty variable, or a null format, writes nothing.
    if (!path || !*path || !format) return;
    FILE* log = std::fopen(path, "ab");
    if (!log) return;
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(log, format, arguments);
    va_end(arguments);
    std::fputs("\r\n", log);
    std::fclose(log);
}
