#pragma once

// A gift file is a copy of the separate viewer program with a jigsaw appended:
// the picture, an optional sound and skin picture, the fun-piece templates and
// a fixed trailer, the file's last bytes, that says where each part lies. The
// game only writes it; it never runs the viewer or the gift.

#include "engine/JigHeader.h"

#include <QByteArray>
#include <QFont>
#include <QString>

#include <cstddef>
#include <cstdint>

inline constexpr int32_t giftTrailerSizeBytes = 3475;
inline constexpr int32_t giftFontSizeBytes = 44;
inline constexpr const char* giftMagicText = "$#GiftHdrStart#$";
// The messages hold at most this many bytes before their terminating zero.
inline constexpr int32_t giftMessageMaxBytes = 1023;
// The largest sound a gift carries.
inline constexpr qint64 giftSoundMaxBytes = 16 * 1024 * 1024;
// The viewer that "Save As Screensaver" copies, below the resources folder,
// and the gift it writes into the data folder.
inline constexpr const char* screenSaverViewerName = "Savers/JigSaver.scr";
inline constexpr const char* screenSaverGiftName = "JigSaver.scr";

// How a message is aligned, as the trailer stores it.
enum TGiftAlign : uint32_t { gaLeft = 0, gaRight = 1, gaCentre = 2 };

#pragma pack(push, 1)

struct TGiftFont {
    uint32_t Colour = 0;
    uint16_t Height = 0; // the toolkit's height as its 16-bit pattern; negative for a pixel height
    uint16_t Pitch = 0;  // 0 default, 1 variable, 2 fixed
    uint32_t Style = 0;  // 1 bold, 2 italic, 4 underline, 8 strike-out
    TShortString<31> Name;
};

struct TGiftTrailer {
    TShortString<16> Magic;
    uint16_t TrailerSize = 0;
    uint32_t PicturePos = 0;
    uint32_t PictureSize = 0;
    uint32_t SoundPos = 0;
    uint32_t SoundSize = 0;
    TShortString<15> VersionText;
    double Written = 0; // days since 30 December 1899, the time as fraction
    TShortString<64> Title;
    TShortString<64> Creator;
    char Description[1025] = {};
    uint32_t BoardColour = 0;
    uint16_t PieceCount = 0;
    uint16_t Irregularity = 0;
    uint32_t Seed = 0;
    char IntroText[1025] = {};
    char EndText[1025] = {};
    TGiftFont IntroFont;
    TGiftFont EndFont;
    TShortString<32> IntroColour;
    TShortString<32> EndColour;
    uint32_t IntroAlign = 0;
    uint32_t EndAlign = 0;
    uint32_t Style = 0;
    uint32_t OutlineMode = 0;
    int32_t Rotation = 0;
    TShortString<4> SoundExt;
    uint32_t SkinPos = 0;
    uint32_t SkinSize = 0;
    uint32_t TemplatesPos = 0;
    uint32_t TemplateCount = 0;
    uint16_t FunAmount = 0;
    int16_t Mystery = 0;
};

#pragma pack(pop)

static_assert(sizeof(TGiftFont) == giftFontSizeBytes);
static_assert(offsetof(TGiftFont, Name) == 12);
static_assert(sizeof(TGiftTrailer) == giftTrailerSizeBytes);
static_assert(offsetof(TGiftTrailer, TrailerSize) == 17);
static_assert(offsetof(TGiftTrailer, PicturePos) == 19);
static_assert(offsetof(TGiftTrailer, PictureSize) == 23);
static_assert(offsetof(TGiftTrailer, SoundPos) == 27);
static_assert(offsetof(TGiftTrailer, SoundSize) == 31);
static_assert(offsetof(TGiftTrailer, VersionText) == 35);
static_assert(offsetof(TGiftTrailer, Written) == 51);
static_assert(offsetof(TGiftTrailer, Title) == 59);
static_assert(offsetof(TGiftTrailer, Creator) == 124);
static_assert(offsetof(TGiftTrailer, Description) == 189);
static_assert(offsetof(TGiftTrailer, BoardColour) == 1214);
static_assert(offsetof(TGiftTrailer, PieceCount) == 1218);
static_assert(offsetof(TGiftTrailer, Irregularity) == 1220);
static_assert(offsetof(TGiftTrailer, Seed) == 1222);
static_assert(offsetof(TGiftTrailer, IntroText) == 1226);
static_assert(offsetof(TGiftTrailer, EndText) == 2251);
static_assert(offsetof(TGiftTrailer, IntroFont) == 3276);
static_assert(offsetof(TGiftTrailer, EndFont) == 3320);
static_assert(offsetof(TGiftTrailer, IntroColour) == 3364);
static_assert(offsetof(TGiftTrailer, EndColour) == 3397);
static_assert(offsetof(TGiftTrailer, IntroAlign) == 3430);
static_assert(offsetof(TGiftTrailer, EndAlign) == 3434);
static_assert(offsetof(TGiftTrailer, Style) == 3438);
static_assert(offsetof(TGiftTrailer, OutlineMode) == 3442);
static_assert(offsetof(TGiftTrailer, Rotation) == 3446);
static_assert(offsetof(TGiftTrailer, SoundExt) == 3450);
static_assert(offsetof(TGiftTrailer, SkinPos) == 3455);
static_assert(offsetof(TGiftTrailer, SkinSize) == 3459);
static_assert(offsetof(TGiftTrailer, TemplatesPos) == 3463);
static_assert(offsetof(TGiftTrailer, TemplateCount) == 3467);
static_assert(offsetof(TGiftTrailer, FunAmount) == 3471);
static_assert(offsetof(TGiftTrailer, Mystery) == 3473);

// One message of the gift dialog: its text, font (with the font's colour),
// background colour ($BBGGRR) and alignment.
struct TGiftMessage {
    QString Text;
    QFont Font;
    uint32_t FontColour = 0;          // black
    uint32_t BackColour = 0x00FFFFFF; // white, as a fresh memo
    TGiftAlign Align = gaCentre;
};

// The gift dialog's values as the writer takes them; the defaults are the
// dialog's starting values.
struct TGiftValues {
    TGiftMessage Intro;
    TGiftMessage Ending;
    QString MusicFile;
    QString SkinFile;
    bool Mystery = false;
};

// "clBlack" and the other fifteen basic colours by name, every other colour
// as "$" and eight hexadecimal digits.
QString GiftColourText(uint32_t colour);
// The font record of a message's font and font colour.
TGiftFont GiftFontRecord(const QFont& font, uint32_t colour);
// Copies at most maxBytes of the text's UTF-8 into field, cut on a character
// boundary, and zero-fills the rest of the field (fieldSize > maxBytes).
void SetGiftText(char* field, std::size_t fieldSize, const QString& text, std::size_t maxBytes);
// The sound file name's extension with its dot, cut to four characters.
QString GiftSoundExtText(const QString& fileName);
// Now as the trailer stores it.
double GiftWrittenNow();

// The bytes of a sound the player named, or an empty text in reason with
// the bytes: only a regular file ".mid", ".mp3" or ".wav" (any letter case)
// whose first bytes are of that kind, 1 byte to 16 MB.
bool ReadGiftSound(const QString& path, QByteArray& bytes, QString& reason);
// The skin picture the player named, decoded within the picture limits and
// compressed as JPEG.
bool ReadGiftSkin(const QString& path, QByteArray& jpeg, QString& reason);
