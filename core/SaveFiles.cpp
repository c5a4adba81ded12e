#include "core/SaveFiles.h"

#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>

bool WriteTextLines(const QString& path, const QStringList& lines)
{
    QByteArray contents;
    for (const QString& line : lines) {
        contents += line.toUtf8();
        contents += '\n';
    }
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size() && file.commit();
}

bool SaveImageFile(const QImage& image, const QString& path, const char* format)
{
    if (image.isNull())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&file, format);
    return writer.write(image) && file.commit();
}
