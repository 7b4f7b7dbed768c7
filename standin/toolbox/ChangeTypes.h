#pragma once
// The ChangeType values of the stand-in watcher's OnFileChanged: the system's FILE_ACTION_*
// codes for the watched file.
namespace standin {

enum ChangeType : long {
    kChangesLost = 0,  // too many changes at once; the file may have changed
    kFileCreated = 1,
    kFileDeleted = 2,
    kFileWritten = 3,
    kFileRenamedAway = 4,
    kFileRenamedOnto = 5,
};

}  // namespace standin
