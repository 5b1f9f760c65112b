#pragma once
// The folder of retuned MIDI files that the user drags out of the editor or
// copies elsewhere: one folder at a time, made fresh in the temporary folder
// for each conversion. When the next export replaces it and when it goes,
// the folder is removed only if it is empty: the files written stay, since
// a program they were dragged into may keep their paths.

#include "Platform/midifile/MidiFile.h"

#include <string>
#include <vector>

namespace rareri {

class MidiExportFolder {
public:
    // The system's temporary folder ("TMPDIR", else "/tmp/"), with a trailing '/'.
    static std::string systemTemporaryFolder();

    explicit MidiExportFolder(std::string temporaryFolder = systemTemporaryFolder());
    ~MidiExportFolder();
    MidiExportFolder(const MidiExportFolder&) = delete;
    MidiExportFolder& operator=(const MidiExportFolder&) = delete;

    // Replaces the export by a new, empty folder, into which add() writes
    // the files one by one; finish() ends it. False, with an alert, when no
    // folder could be made (the export is then empty).
    bool start();
    // Writes a file into the folder named by the base name of the path it
    // was read from (a repeated name gets " 2", " 3", ... before its
    // extension). A file that cannot be written leaves no partial file and
    // posts an alert.
    bool add(const std::string& sourcePath, const MidiFile& contents);
    // Ends the export: a folder into which no file was written is removed.
    // False when no file was written.
    bool finish();
    // Forgets the export and removes its folder when that is empty (a
    // folder still holding files stays, with them).
    void remove();

    // The folder's path with a trailing '/'; empty when there is none.
    const std::string& path() const { return folder; }
    // Every file below the folder (names starting with '.' and links left
    // out), for dragging out and copying.
    std::vector<std::string> listFiles() const;
    // Copies every file into the destination folder under its own name,
    // written whole: a file of that name there before is replaced only by a
    // complete copy. A file that cannot be read or written is skipped with an
    // alert (and leaves nothing behind). True when every file was copied.
    bool copyTo(std::string destination) const;

    // Whether the newest export has been dragged out or copied.
    bool taken = false;

private:
    std::string temporaryFolder;
    std::string folder;
    std::vector<std::string> written;  // names inside folder
};

// Appends the files below folder (ending in '/') to list: entries whose name
// starts with '.' are left out, folders are walked (not through links).
void listFilesRecursively(std::vector<std::string>& list, const std::string& folder);

}  // namespace rareri
