#include "client/editor/SysexExport.h"

#include "Platform/os/Alerts.h"

#include <cstdio>
#include <memory>

namespace midiclient {

namespace {

constexpr const char* kAlertTitle = "Orvix MIDI Client";

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

}  // namespace

std::string exportFileName(const char* scaleName)
{
    std::string name;
    for (const char* c = scaleName ? scaleName : ""; *c; ++c)
        if (*c != '/' && *c != '\\') name += *c;
    name.erase(0, name.find_first_not_of('.'));
    if (name.empty()) name = "Untitled";
    return name + ".syx";
}

bool writeSysexFile(const std::string& path, const std::vector<unsigned char>& bytes)
{
    if (bytes.empty()) return false;
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        Alerts::post(kAlertTitle, "Couldn't open output file");
        return false;
    }
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
    written = std::fflush(file.get()) == 0 && written;
    // Closing may still fail to write what the system buffered.
    written = std::fclose(file.release()) == 0 && written;
    if (written) return true;
    std::remove(path.c_str());
    Alerts::post(kAlertTitle, "Error writing file");
    return false;
}

}  // namespace midiclient
