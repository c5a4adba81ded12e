#include "core/SaveFiles.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>

#include <sys/stat.h>

#include <csignal>

namespace {

bool fail(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

} // namespace

void IgnoreFileSizeSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

bool WriteWholeFile(const QString& path, const QByteArray& contents, TFileAccess access, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(error, file.errorString());
    if (access == TFileAccess::OwnerOnly && ::fchmod(file.handle(), S_IRUSR | S_IWUSR) != 0) {
        file.cancelWriting();
        return fail(error, QStringLiteral("The file's permissions could not be set."));
    }
    if (file.write(contents) != contents.size()) {
        file.cancelWriting();
        return fail(error, QStringLiteral("The disk may be full."));
    }
    if (!file.commit())
        return fail(error, file.errorString());
    return true;
}

bool WriteWholeFile(const QString& path, const std::function<bool(QIODevice&)>& write, TFileAccess access,
                    QString* error)
{
    QByteArray contents;
    QBuffer buffer(&contents);
    buffer.open(QIODevice::WriteOnly);
    if (!write(buffer))
        return fail(error, QStringLiteral("The contents could not be made."));
    buffer.close();
    return WriteWholeFile(path, contents, access, error);
}

bool WriteTextLines(const QString& path, const QStringList& lines)
{
    QByteArray contents;
    for (const QString& line : lines) {
        contents += line.toUtf8();
        contents += '\n';
    }
    return WriteWholeFile(path, contents);
}

bool SaveImageFile(const QImage& image, const QString& path, const char* format)
{
    if (image.isNull())
        return false;
    return WriteWholeFile(path,
                          [&](QIODevice& device) { return QImageWriter(&device, format).write(image); });
}
