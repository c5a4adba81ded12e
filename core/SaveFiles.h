#pragma once

#include <QString>
#include <QStringList>

class QImage;

// Files the game writes again and again (lists, pictures it exports) are
// replaced as a whole: the new contents go to a temporary file beside the
// old one, which is renamed over it only when everything was written. A
// failed write leaves the old file as it was.

// Writes the lines, each ended by a line feed, as UTF-8.
bool WriteTextLines(const QString& path, const QStringList& lines);
// Writes the picture in the format ("PNG", "JPEG", ...).
bool SaveImageFile(const QImage& image, const QString& path, const char* format);
