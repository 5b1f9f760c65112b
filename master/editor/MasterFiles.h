#pragma once
// Process-wide file facts of the master's editor: the file types its dialogs
// offer, the folders its import and export dialogs remember, and whether the
// presets and resources are being brought up to date.
//
// Threads: UI thread only.

#include <array>
#include <string>

namespace rareri {

// A file type as the host's file dialogs take it: the extension stands for
// the Mac type, the DOS type and both MIME types; the Unix type is empty.
struct MasterFileType {
    std::string name;
    std::string macType;
    std::string dosType;
    std::string unixType;
    std::string mimeType1;
    std::string mimeType2;
};

// Scale, TUN, Scala scale and keyboard map, MIDI, MIDI SysEx.
inline constexpr size_t kMasterFileTypeCount = 6;
using MasterFileTypes = std::array<MasterFileType, kMasterFileTypeCount>;
const MasterFileTypes& masterFileTypes();
// Every editor construction writes them anew.
void fillMasterFileTypes();

// Raised by every editor construction, lowered when an editor has opened.
bool resourcesUpdating();
void setResourcesUpdating(bool updating);

// The folders the dialogs start in, kept for the process: each reads the
// user's Documents folder (with a trailing "/") while empty, so storing an
// empty path restores that. The dialogs' programs are started without a
// shell, so the path is spelled out in full.
enum class RememberedFolder { midiImport, midiExport, tunExport, scalaExport, exportLocation, count };
const std::string& rememberedFolder(RememberedFolder which);
void rememberFolder(RememberedFolder which, std::string folder);

}  // namespace rareri
