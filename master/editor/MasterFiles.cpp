/*
 * Holds process-wide editor state in function-local statics, each made on first use: the dialog
 * file types, a flag for resources being updated, and one remembered folder per RememberedFolder
 * value. The callers read and write them through the functions below.
 */
#include "master/editor/MasterFiles.h"

#include "Platform/os/Folders.h"

#include <utility>

namespace rareri {

namespace {

MasterFileTypes& fileTypes()
{
    static MasterFileTypes types;
    return types;
}

bool& updatingFlag()
{
    static bool updating = false;
    return updating;
}

std::array<std::string, size_t(RememberedFolder::count)>& folders()
{
    static std::array<std::string, size_t(RememberedFolder::count)> remembered;
    return remembered;
}

}  // namespace

const MasterFileTypes& masterFileTypes() { return fileTypes(); }

void fillMasterFileTypes()
{
    static constexpr std::pair<const char*, const char*> kTypes[kMasterFileTypeCount] = {
        {"Orvix Rareri scale", "VaveviDudir"}, {"TUN tuning", "tun"}, {"Scala scale", "scl"},
        {"Scala keyboard map", "kbm"},         {"MIDI", "mid"},       {"MIDI SysEx", "syx"}};
    // The table's order sets each type's index in masterFileTypes.
    for (size_t i = 0; i < kMasterFileTypeCount; ++i) {
        const auto [name, extension] = kTypes[i];
        fileTypes()[i] = {name, extension, extension, "", extension, extension};
    }
}

bool resourcesUpdating() { return updatingFlag(); }

void setResourcesUpdating(bool updating) { updatingFlag() = updating; }

const std::string& rememberedFolder(RememberedFolder which)
{
    // at() throws std::out_of_range for count or any value outside the enum.
    std::string& folder = folders().at(size_t(which));
    if (folder.empty()) folder = documentsFolder() + "/";
    // The reference stays tied to the slot, so a later rememberFolder changes what a held
    // reference reads.
    return folder;
}

void rememberFolder(RememberedFolder which, std::string folder) { folders().at(size_t(which)) = std::move(folder); }

}  // namespace rareri
