#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QIODevice;
class QImage;

// Files the game writes are replaced as a whole: the new contents go to a
// temporary file beside the old one, which is renamed over it only when
// every byte was written. The temporary file is written unbuffered with every
// write count checked, so a full disk is seen at the write and never lost in
// a final flush that would commit a cut file. A failed write leaves the old
// file as it was.

enum class TFileAccess {
    Default,
    // Readable and writable by the owner only, set before a byte is written.
    OwnerOnly
};

// Replaces the file with the bytes; on failure error (when given) says why.
bool WriteWholeFile(const QString& path, const QByteArray& contents,
                    TFileAccess access = TFileAccess::Default, QString* error = nullptr);
// The same with the contents that write puts into a memory device; false
// when write returns false.
bool WriteWholeFile(const QString& path, const std::function<bool(QIODevice&)>& write,
                    TFileAccess access = TFileAccess::Default, QString* error = nullptr);

// A write past the process's file-size limit then fails and is reported as
// any full disk is, instead of the signal ending the game. Once, at start.
void IgnoreFileSizeSignal();

// Writes the lines, each ended by a line feed, as UTF-8.
bool WriteTextLines(const QString& path, const QStringList& lines);
// Writes the picture in the format ("PNG", "JPEG", ...).
bool SaveImageFile(const QImage& image, const QString& path, const char* format);
