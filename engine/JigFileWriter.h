#pragma once

// Writers of the records and sections of jigsaw and saved-game files. Each
// writes at the device's position and reports whether the device took every
// byte, so that a save can be abandoned before the file replaces an older one.

#include "engine/JigHeader.h"

#include <QIODevice>

#include <cstdint>
#include <span>
#include <type_traits>

class QImage;

// Writes n bytes; false when the device refuses any of them.
bool WriteJigBytes(QIODevice& device, const void* data, qint64 n);

// Writes one packed record exactly as it stands in memory (the header's
// Created included: the caller adds the file's date offset).
template <class Record> bool WriteJigRecord(QIODevice& device, const Record& record)
{
    static_assert(std::is_trivially_copyable_v<Record>);
    return WriteJigBytes(device, &record, sizeof record);
}

template <class Record> bool WriteJigRecords(QIODevice& device, std::span<const Record> records)
{
    static_assert(std::is_trivially_copyable_v<Record>);
    return WriteJigBytes(device, records.data(), static_cast<qint64>(records.size_bytes()));
}

// A picture as a BMP or JPEG file image (the toolkit's default quality).
bool WriteJigBmp(QIODevice& device, const QImage& image);
bool WriteJigJpeg(QIODevice& device, const QImage& image);
