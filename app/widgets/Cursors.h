#pragma once

#include <QByteArray>
#include <QCursor>
#include <optional>

// The screen's custom cursors, by number, as the board and its windows use them.
inline constexpr int crHandGrab = 1; // the grab cursor, shown while pieces or the desk are grabbed

void SetScreenCursor(int index, const QCursor& cursor);
// The custom cursor of that number; the arrow when none was loaded.
QCursor ScreenCursor(int index);

// Reads a Windows cursor file holding one 32-bit image (with its 1-bit mask)
// and its hot spot; nothing for data that is not such a file.
std::optional<QCursor> CursorFromCurData(const QByteArray& data);
// The cursor resource of that name (":/cursors/<name>.cur").
std::optional<QCursor> LoadCursorResource(const QString& name);
