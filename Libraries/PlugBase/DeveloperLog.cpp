#include "Libraries/PlugBase/DeveloperLog.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "Platform/os/Folders.h"

void writeDebugLog(const char* format, ...)
{
    std::string home = homeFolder();
    if (home.empty() || !format) return;
    FILE* log = std::fopen((home + "/Desktop/kyrr_log.txt").c_str(), "ab");
    if (!log) return;
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(log, format, arguments);
    va_end(arguments);
    std::fputs("\r\n", log);
    std::fclose(log);
}
