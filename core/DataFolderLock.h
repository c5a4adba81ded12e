#pragma once

#include <QLockFile>
#include <QString>

// One copy of the game per data folder: two copies on one library would
// overwrite each other's saves. The lock is a file in the folder, held for
// the whole run; a lock left by a copy that ended without releasing it (a
// crash, a kill) is taken over.
class TDataFolderLock {
public:
    // folder: the data folder, with a trailing "/".
    explicit TDataFolderLock(const QString& folder);

    // True when this copy now holds the folder; false when another copy that
    // is still running holds it.
    bool Take();

    static constexpr const char* LockFileName = "Running.lock";

private:
    QLockFile Lock;
};

// Removes the temporary copies the game's atomic writes leave when the game
// is ended between writing one and renaming it over the old file, in the
// folder and every folder below it: only files whose names carry the game's
// own temporary mark (core/SaveFiles.h), never a file the player named.
// Run while the folder is locked, so no write of another copy is in
// progress. Links are not followed. The number of files removed.
int RemoveStaleTemporaryFiles(const QString& folder);
