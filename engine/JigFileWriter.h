#pragma once

// Writers of the records and sections of jigsaw and saved-game files. Each
// writes at the device's position and reports whether the device took every
// byte, so that a save can be abandoned before the file replaces an older one.

#include "engine/JigHeader.h"

#include <QByteArray>
#include <QIODevice>
#include <QImage>
#include <QString>

#include <cstdint>
#include <span>
#include <type_traits>
#include <vector>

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

// Everything one jigsaw or saved-game file holds, copied from the game when
// the save starts: writing reads only this, so nothing in play changes while
// a file is written, and a failed write leaves the game as it was.
struct TJigFileSnapshot {
    // The header as it is written, Created without the file's date offset;
    // the section positions are filled in by the writer.
    TJigHeader Header;
    TJigPlayRecord Play;
    std::vector<TPieceShapeRec> Shapes;
    // The play sections, written when PlaySections is set (a saved game).
    bool PlaySections = false;
    std::vector<TPiecePosRec> Positions;
    std::vector<uint16_t> Boxes;
    QByteArray Trays; // the tray records as they stand
    std::vector<uint8_t> Mask;
    // The picture: the JPEG file image it was read from, written again as it
    // stands, else the image.
    QImage PictureImage;
    QByteArray PictureJpeg;
    // The library thumbnail (files with a JPEG picture).
    QImage Thumbnail;
};

// Whether files of the version store a thumbnail and a JPEG picture (else a BMP picture).
bool JigVersionStoresJpeg(int16_t version);
// About how many bytes the file of the snapshot takes (exact when its
// picture is a JPEG file image), for sizing the buffer it is made in.
size_t JigSnapshotSizeHint(const TJigFileSnapshot& snapshot);
// The picture's size in pixels, from the image or the JPEG's own header; empty when unknown.
QSize JigSnapshotPictureSize(const TJigFileSnapshot& snapshot);
// What in the snapshot lies beyond what the reader opens, or an empty text
// when the file it gives will open again.
QString JigWriteDamage(const TJigFileSnapshot& snapshot);
// Writes the sections in file order, then the header and play record again
// with their positions, which header and play receive.
bool WriteJigFileSections(QIODevice& device, const TJigFileSnapshot& snapshot, TJigHeader& header,
                          TJigPlayRecord& play);
