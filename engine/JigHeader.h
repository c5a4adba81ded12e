#pragma once

// The byte records of jigsaw (.jsm) and saved-game (.jss) files. Every record
// is packed without alignment and little-endian, so that it can be copied to
// and from the file as it stands. Packed fields cannot be bound to references:
// copy a field into a local before passing it to std::min and the like.

#include "core/Util.h"

#include <QString>

#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "the file records are copied as they stand");

// Fixed facts of the file layout.
inline constexpr int32_t jigHeaderSizeBytes = 4457;
inline constexpr int32_t playRecordPosBytes = jigHeaderSizeBytes;
inline constexpr int32_t playRecordSizeBytes = 27;
inline constexpr int32_t piecesPosAsWrittenBytes = playRecordPosBytes + playRecordSizeBytes; // 4484
inline constexpr int32_t pieceShapeRecSizeBytes = 12;
inline constexpr int32_t piecePosRecSizeBytes = 22;
inline constexpr int32_t boxNumberSizeBytes = 2;
inline constexpr int32_t trayRecordSizeBytes = 148;

inline constexpr uint32_t formatMarkValue = 0xC0D1F1ED;   // FormatMark when Version >= 5
inline constexpr uint32_t mysteryMarkValue = 0x0BAFF1ED;  // MysteryMark of a hidden picture
inline constexpr uint32_t pictureFormatJpeg = 0x12340001; // BMP thumbnail + JPEG picture
inline constexpr uint32_t pictureFormatBmp = 0;           // BMP picture at ThumbPos, no thumbnail
inline constexpr uint16_t markRevisionWritten = 2;
// Days from 1 January of year 1 to 30 December 1899: the file's dates carry it.
inline constexpr double fileDateOffsetDays = 693594.0;
// The version every jigsaw in hand has once loaded, and the newest versions read.
inline constexpr int16_t currentJigVersion = 5;
inline constexpr uint16_t newestReadVersion = 6;
inline constexpr uint16_t newestDeveloperVersion = 20;
inline constexpr const char* currentVersionText = "v7.41";
// GhostX and GhostY are shares of the board: the middle for a new jigsaw and
// for a header whose ghost centre is not trusted.
inline constexpr float ghostCentreFraction = 0.5f;

#pragma pack(push, 1)

// A length byte followed by Capacity bytes of UTF-8 text; bytes beyond the
// length are undefined.
template <std::size_t Capacity> struct TShortString {
    static_assert(Capacity <= 255);
    uint8_t Length = 0;
    char Text[Capacity] = {};

    static constexpr std::size_t capacity() { return Capacity; }
    bool isValid() const { return Length <= Capacity; }
    // The text; a length beyond the capacity is cut to it.
    QString toQString() const
    {
        const auto n = Length <= Capacity ? Length : Capacity;
        return QString::fromUtf8(Text, static_cast<qsizetype>(n));
    }
    // Stores the text, cut to the capacity without splitting a UTF-8 sequence.
    void assign(const QString& s)
    {
        const QByteArray bytes = s.toUtf8();
        auto n = static_cast<std::size_t>(bytes.size());
        if (n > Capacity) {
            n = Capacity;
            while (n > 0 && (static_cast<uint8_t>(bytes[static_cast<qsizetype>(n)]) & 0xC0) == 0x80)
                --n;
        }
        for (std::size_t i = 0; i < Capacity; ++i)
            Text[i] = i < n ? bytes[static_cast<qsizetype>(i)] : '\0';
        Length = static_cast<uint8_t>(n);
    }
};

// Header of a jigsaw or saved-game file, 4457 bytes at offset 0. A fresh
// header is all zeros, as the global starts.
struct TJigHeader {
    int16_t Version = 0;
    uint32_t ThumbPos = 0;
    uint32_t PiecesPos = 0;
    uint32_t PlayPos = 0;
    uint32_t MaskPos = 0;
    uint32_t MaskSize = 0;
    TShortString<15> VersionText;
    double Created = 0; // in memory without fileDateOffsetDays
    TShortString<64> Title;
    TShortString<64> Creator;
    char Description[1024] = {}; // zero-terminated
    uint8_t Reserved1200[3040] = {};
    uint32_t MysteryMark = 0;
    uint16_t FunAmount = 0;
    uint32_t FormatMark = 0;
    uint16_t MarkRevision = 0;
    uint16_t DeskWidth = 0;
    uint16_t DeskHeight = 0;
    float GhostX = 0;
    float GhostY = 0;
    uint32_t Style = 0;
    uint32_t PictureFormat = 0;
    uint32_t PicturePos = 0;
    uint16_t RequestedPieces = 0;
    uint16_t PieceCount = 0;
    uint16_t Cols = 0;
    uint16_t Rows = 0;
    uint16_t ScreenBits = 0;
    uint16_t Irregularity = 0;
    uint32_t Seed = 0;
    uint32_t NextChunkId = 0;
    uint16_t PicWidth = 0;
    uint16_t PicHeight = 0;
    uint16_t BoardWidth = 0;
    uint16_t BoardHeight = 0;
    uint16_t CellWidth = 0;
    uint16_t CellHeight = 0;
    uint16_t SheetWidth = 0;
    uint16_t SheetHeight = 0;
    uint8_t Completed = 0;
    uint16_t SolvedCount = 0;
    uint32_t SecondsPlayed = 0;
    uint16_t CheatCount = 0;
    uint8_t AutoSolved = 0;
    uint8_t Reserved4322 = 0;
    TShortString<64> Reserved4323;
    TShortString<64> Reserved4388;
    uint16_t Scale = 0;
    uint16_t Difficulty = 0;
};

// The play record, 27 bytes right after the header (Version >= 3).
struct TJigPlayRecord {
    uint32_t TraysPos = 0;      // 0 = none
    uint32_t BoxNumbersPos = 0; // 0 = none
    uint16_t TrayCount = 0;     // boxes including the board (box 0)
    uint16_t FirstTrayButton = 0;
    uint8_t AlarmOn = 0;
    uint8_t CountDown = 0;
    uint8_t AlarmRung = 0;
    uint32_t AlarmTime = 0; // seconds
    uint32_t BoardColour = 0;
    uint32_t BoxZCounter = 0;
};

// One per piece in grid-index order at PiecesPos.
struct TPieceShapeRec {
    uint16_t SourceX = 0;
    uint16_t SourceY = 0;
    uint16_t Width = 0; // exchanged with Height for a piece turned East or West
    uint16_t Height = 0;
    uint32_t ColourOrder = 0;
};

// One per piece in grid-index order at PlayPos (saved games).
struct TPiecePosRec {
    TReal48 StoredX{};
    TReal48 StoredY{};
    int32_t ChunkId = 0;
    uint16_t RandomKey = 0;
    uint8_t Angle = 0; // a TAngle: 0 North, 1 East, 2 South, 3 West
    uint8_t Joined = 0;
    uint8_t Enclosed = 0;
    uint8_t Dropped = 0;
};

// One per tray 1 .. TrayCount - 1 at TraysPos (saved games).
struct TTrayRecord {
    uint16_t TrayNo = 0;
    int16_t Left = 0; // a tray may lie partly left of the desk
    int16_t Top = 0;
    uint16_t Width = 0;
    uint16_t Height = 0;
    int32_t ZOrder = 0;
    int32_t Colour = 0;
    uint8_t Open = 0;
    TShortString<128> Name;
};

#pragma pack(pop)

static_assert(sizeof(TShortString<15>) == 16);
static_assert(sizeof(TShortString<64>) == 65);
static_assert(sizeof(TReal48) == 6);
static_assert(sizeof(TJigHeader) == jigHeaderSizeBytes);
static_assert(sizeof(TJigPlayRecord) == playRecordSizeBytes);
static_assert(sizeof(TPieceShapeRec) == pieceShapeRecSizeBytes);
static_assert(sizeof(TPiecePosRec) == piecePosRecSizeBytes);
static_assert(sizeof(TTrayRecord) == trayRecordSizeBytes);

static_assert(offsetof(TJigHeader, ThumbPos) == 2);
static_assert(offsetof(TJigHeader, MaskSize) == 18);
static_assert(offsetof(TJigHeader, VersionText) == 22);
static_assert(offsetof(TJigHeader, Created) == 38);
static_assert(offsetof(TJigHeader, Title) == 46);
static_assert(offsetof(TJigHeader, Creator) == 111);
static_assert(offsetof(TJigHeader, Description) == 176);
static_assert(offsetof(TJigHeader, Reserved1200) == 1200);
static_assert(offsetof(TJigHeader, MysteryMark) == 4240);
static_assert(offsetof(TJigHeader, FormatMark) == 4246);
static_assert(offsetof(TJigHeader, GhostX) == 4256);
static_assert(offsetof(TJigHeader, Style) == 4264);
static_assert(offsetof(TJigHeader, PicturePos) == 4272);
static_assert(offsetof(TJigHeader, PieceCount) == 4278);
static_assert(offsetof(TJigHeader, Cols) == 4280);
static_assert(offsetof(TJigHeader, Irregularity) == 4286);
static_assert(offsetof(TJigHeader, Seed) == 4288);
static_assert(offsetof(TJigHeader, PicWidth) == 4296);
static_assert(offsetof(TJigHeader, CellWidth) == 4304);
static_assert(offsetof(TJigHeader, SheetHeight) == 4310);
static_assert(offsetof(TJigHeader, Completed) == 4312);
static_assert(offsetof(TJigHeader, SolvedCount) == 4313);
static_assert(offsetof(TJigHeader, SecondsPlayed) == 4315);
static_assert(offsetof(TJigHeader, AutoSolved) == 4321);
static_assert(offsetof(TJigHeader, Reserved4323) == 4323);
static_assert(offsetof(TJigHeader, Reserved4388) == 4388);
static_assert(offsetof(TJigHeader, Scale) == 4453);
static_assert(offsetof(TJigHeader, Difficulty) == 4455);
static_assert(offsetof(TJigPlayRecord, TrayCount) == 8);
static_assert(offsetof(TJigPlayRecord, AlarmTime) == 15);
static_assert(offsetof(TJigPlayRecord, BoxZCounter) == 23);
static_assert(offsetof(TPiecePosRec, ChunkId) == 12);
static_assert(offsetof(TPiecePosRec, Angle) == 18);
static_assert(offsetof(TTrayRecord, ZOrder) == 10);
static_assert(offsetof(TTrayRecord, Open) == 18);
static_assert(offsetof(TTrayRecord, Name) == 19);

// The 6-byte real (core/Util.h) as a double; every such value is finite.
double Real48ToDouble(const TReal48& r);

// The header and play record of the jigsaw in hand.
extern TJigHeader JigHeader;
extern TJigPlayRecord JigPlayRecord;
