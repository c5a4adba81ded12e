#include "core/DataFolderLock.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

TDataFolderLock::TDataFolderLock(const QString& folder) : Lock(folder + QString::fromLatin1(LockFileName))
{
    // Held for the whole run: never stale by age, only when its copy has gone.
    Lock.setStaleLockTime(0);
}

bool TDataFolderLock::Take()
{
    return Lock.isLocked() || Lock.tryLock(0);
}

bool IsStaleTemporaryName(const QString& fileName)
{
    // The six characters the atomic writer appends to the real file's name.
    static const QRegularExpression temporaryName(QStringLiteral("^.+\\.(jsm|jss|ini|txt)\\.[A-Za-z0-9]{6}$"),
                                                  QRegularExpression::CaseInsensitiveOption);
    return temporaryName.match(fileName).hasMatch();
}

int RemoveStaleTemporaryFiles(const QString& folder)
{
    int removed = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        if (!info.isSymLink() && IsStaleTemporaryName(info.fileName()) && QFile::remove(info.filePath()))
            ++removed;
    }
    return removed;
}
