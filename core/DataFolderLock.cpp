#include "core/DataFolderLock.h"

#include "core/SaveFiles.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

TDataFolderLock::TDataFolderLock(const QString& folder) : Lock(folder + QString::fromLatin1(LockFileName))
{
    // Held for the whole run: never stale by age, only when its copy has gone.
    Lock.setStaleLockTime(0);
}

bool TDataFolderLock::Take()
{
    return Lock.isLocked() || Lock.tryLock(0);
}

int RemoveStaleTemporaryFiles(const QString& folder)
{
    int removed = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        if (!info.isSymLink() && IsTemporaryFileName(info.fileName()) && QFile::remove(info.filePath()))
            ++removed;
    }
    return removed;
}
