// Gift files: the viewer program with the jigsaw in play appended.
#include "core/BusyCursor.h"
#include "core/Config.h"
#include "core/SaveFiles.h"
#include "core/UtilFiles.h"
#include "engine/CustPiece.h"
#include "engine/Gift.h"
#include "engine/JigFileReader.h"
#include "engine/JigHeader.h"
#include "engine/Jigsaw.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// The trailer stores every position and size as 32-bit values, so a gift whose total passes the
// largest uint32_t could not be described by them.
constexpr qint64 largestGiftBytes = std::numeric_limits<uint32_t>::max();
constexpr int32_t pictureJpegQuality = 90;

QString notCreatedText(const QString& giftPath)
{
    return QStringLiteral("Jigsaw Gift file %1 could not be created.").arg(giftPath);
}

// The reason follows the plain message after one space.
QString notCreatedText(const QString& giftPath, const QString& reason)
{
    return notCreatedText(giftPath) + QLatin1Char(' ') + reason;
}

// The text as stored, its unused bytes zero (a file read in may hold anything there).
template <std::size_t N> void copyShortString(TShortString<N>& to, const TShortString<N>& from)
{
    // Resetting first leaves every byte past Length zero; a Length above N is cut to N, so memcpy
    // never reads past Text.
    to = TShortString<N>();
    to.Length = static_cast<uint8_t>(std::min<std::size_t>(from.Length, N));
    std::memcpy(to.Text, from.Text, to.Length);
}

// The description up to its zero; only a description filling all 1024
// bytes carries on into the byte after it in the header.
void copyDescription(TGiftTrailer& trailer, const TJigHeader& header)
{
    // When a zero is found, only the bytes before it are copied, and the rest of
    // trailer.Description keeps the zeros the caller's memset put there; for example, "Sunset"
    // followed by zeros copies six bytes.
    constexpr std::size_t stored = sizeof header.Description;
    const auto* end = static_cast<const char*>(std::memchr(header.Description, 0, stored));
    if (end) {
        std::memcpy(trailer.Description, header.Description, std::size_t(end - header.Description));
        return;
    }
    // No zero in all the stored bytes: the field is copied whole and the next header byte lands in
    // trailer.Description[stored], so the trailer's field must hold at least one byte more.
    std::memcpy(trailer.Description, header.Description, stored);
    trailer.Description[stored] = static_cast<char>(header.Reserved1200[0]);
}

bool encodeJpeg(const QImage& image, QByteArray& jpeg)
{
    // The buffer writes straight into jpeg; the image goes to RGB32 first, as JPEG holds no alpha
    // channel.
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(pictureJpegQuality);
    return writer.write(image.convertToFormat(QImage::Format_RGB32));
}

// The jigsaw file's picture as JPEG: a stored JPEG as it stands, an older
// file's bitmap compressed.
bool readGiftPicture(const QString& jigsawPath, QByteArray& jpeg)
{
    const std::unique_ptr<QFile> file = OpenRegularFile(jigsawPath);
    if (!file)
        return false;
    TJigFileReader reader(*file);
    TJigHeader header;
    // The header is used as read, without FixHeader, since only its picture fields are needed
    // here.
    if (!reader.readHeader(header))
        return false;
    if (header.PictureFormat == pictureFormatJpeg)
        return reader.readPictureSection(header, false, jpeg);
    QImage picture;
    // Older formats open the file a second time through ReadPictureFromFile, then compress the
    // decoded image at pictureJpegQuality.
    return TJigsaw::ReadPictureFromFile(jigsawPath, header, picture, false) && encodeJpeg(picture, jpeg);
}

void fillMessages(TGiftTrailer& trailer, const TGiftValues& values)
{
    constexpr std::size_t textField = sizeof trailer.IntroText;
    // Each message is cut to giftMessageMaxBytes within a field the size of IntroText, which both
    // texts use.
    SetGiftText(trailer.IntroText, textField, values.Intro.Text, giftMessageMaxBytes);
    SetGiftText(trailer.EndText, textField, values.Ending.Text, giftMessageMaxBytes);
    trailer.IntroFont = GiftFontRecord(values.Intro.Font, values.Intro.FontColour);
    trailer.EndFont = GiftFontRecord(values.Ending.Font, values.Ending.FontColour);
    trailer.IntroColour.assign(GiftColourText(values.Intro.BackColour));
    trailer.EndColour.assign(GiftColourText(values.Ending.BackColour));
    trailer.IntroAlign = values.Intro.Align;
    trailer.EndAlign = values.Ending.Align;
}

} // namespace

QString TJigsaw::GiftSavedText(const QString& giftPath)
{
    return QStringLiteral("Jigsaw Gift file successfully saved as %1").arg(giftPath);
}

TJigResult TJigsaw::SaveScreenSaver(const QString& jigsawPath)
{
    return WriteGift(jigsawPath, ProgramFolder() + QLatin1String(screenSaverViewerName),
                     UserDataFolder() + QLatin1String(screenSaverGiftName));
}

TJigResult TJigsaw::WriteGift(const QString& jigsawPath, const QString& viewerPath, const QString& giftPath)
{
    QFile viewer(viewerPath);
    // An existing path that is not a regular file is refused before open is tried.
    if (!QFileInfo(viewerPath).isFile())
        return TJigResult::failure(QStringLiteral("File %1 could not be found.").arg(viewerPath));
    if (!viewer.open(QIODevice::ReadOnly))
        return TJigResult::failure(
            QStringLiteral("File %1 could not be opened. %2").arg(viewerPath, viewer.errorString()));
    const TBusyCursor busy(true);
    const TGiftValues& values = GiftValues;

    // Everything is gathered and checked before a byte of the gift is written.
    QByteArray sound;
    QByteArray skin;
    QString reason;
    // Sound and skin are read only when a file is named; otherwise they stay empty and their
    // sections get size zero.
    if (!values.MusicFile.isEmpty() && !ReadGiftSound(values.MusicFile, sound, reason))
        return TJigResult::failure(notCreatedText(giftPath, reason));
    if (!values.SkinFile.isEmpty() && !ReadGiftSkin(values.SkinFile, skin, reason))
        return TJigResult::failure(notCreatedText(giftPath, reason));
    QByteArray picture;
    if (!readGiftPicture(jigsawPath, picture))
        return TJigResult::failure(notCreatedText(giftPath));
    QByteArray templates;
    {
        QBuffer buffer(&templates);
        if (!buffer.open(QIODevice::WriteOnly) || !Templates.SaveToStream(buffer))
            return TJigResult::failure(notCreatedText(giftPath));
    }
    const qint64 viewerSize = viewer.size();
    // The total includes the viewer and the trailer, because every stored position counts from the
    // first byte of the viewer.
    const qint64 total =
        viewerSize + picture.size() + sound.size() + skin.size() + templates.size() + giftTrailerSizeBytes;
    if (total > largestGiftBytes)
        return TJigResult::failure(
            notCreatedText(giftPath, QStringLiteral("A gift file holds at most 4 GB.")));

    QByteArray contents;
    // Reserving the total lets every later append fit without reallocating; the resize makes room
    // only for the viewer, which is read straight into it.
    contents.reserve(static_cast<qsizetype>(total));
    contents.resize(static_cast<qsizetype>(viewerSize));
    if (viewer.read(contents.data(), viewerSize) != viewerSize)
        return TJigResult::failure(notCreatedText(giftPath));
    viewer.close();

    // Zero-filled first: no stray memory goes into a file meant for someone else.
    TGiftTrailer trailer;
    std::memset(static_cast<void*>(&trailer), 0, sizeof trailer);
    // Title, creator, description and cut come from the game in play, not from the header read out
    // of jigsawPath.
    const TJigHeader& header = JigHeader;
    trailer.Magic.assign(QString::fromLatin1(giftMagicText));
    trailer.TrailerSize = giftTrailerSizeBytes;
    trailer.Written = GiftWrittenNow();
    trailer.BoardColour = viewerPath.contains(QLatin1String(screenSaverViewerName)) ? 0 : JigConfig.BackColor;
    trailer.VersionText.assign(QString::fromLatin1(currentVersionText));
    copyShortString(trailer.Title, header.Title);
    copyShortString(trailer.Creator, header.Creator);
    copyDescription(trailer, header);
    trailer.PieceCount = header.PieceCount;
    trailer.Irregularity = header.Irregularity;
    trailer.Seed = header.Seed;
    trailer.Style = header.Style;
    trailer.OutlineMode = static_cast<uint32_t>(JigConfig.OutlineMode);
    // True is stored as -1 and false as 0.
    trailer.Rotation = JigConfig.Rotation ? -1 : 0;
    trailer.FunAmount = header.FunAmount;
    trailer.Mystery = values.Mystery ? -1 : 0;

    // Each position is the current length of contents. Example: with a 1000-byte viewer, a
    // 500-byte picture and no sound, PicturePos is 1000, PictureSize 500, SoundPos 1500, SoundSize
    // 0 and SkinPos 1500.
    const auto position = [&contents] { return static_cast<uint32_t>(contents.size()); };
    trailer.PicturePos = position();
    contents += picture;
    trailer.PictureSize = position() - trailer.PicturePos;
    trailer.SoundPos = position();
    contents += sound;
    trailer.SoundSize = position() - trailer.SoundPos;
    trailer.SoundExt.assign(GiftSoundExtText(values.MusicFile));
    trailer.SkinPos = position();
    contents += skin;
    trailer.SkinSize = position() - trailer.SkinPos;
    trailer.TemplatesPos = position();
    // Only the start and count of the templates are stored; no size.
    trailer.TemplateCount = static_cast<uint32_t>(Templates.Count());
    contents += templates;
    fillMessages(trailer, values);
    // The trailer goes last, as its raw bytes, after the templates.
    contents.append(reinterpret_cast<const char*>(&trailer), sizeof trailer);

    // A temporary file renamed into place: a failure never leaves half a gift.
    if (QString reason; !WriteWholeFile(giftPath, contents, TFileAccess::Default, &reason))
        return TJigResult::failure(FileNotWrittenText(giftPath, reason));
    return TJigResult::success();
}
