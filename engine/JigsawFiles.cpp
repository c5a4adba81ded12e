// TJigsaw: reading and rewriting the header of jigsaw files, the play record
// and the picture. Loading and saving whole jigsaws build on these.

#include "engine/Jigsaw.h"

#include "core/Config.h"
#include "core/MainWindowLink.h"
#include "engine/JigFileReader.h"
#include "engine/JigFileWriter.h"
#include "engine/JigHeader.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

constexpr int16_t firstVersionWithPlayRecord = 3;
constexpr int16_t creditVersion = 2;
constexpr uint16_t defaultFirstTrayButton = 1;
constexpr uint32_t defaultAlarmTimeSeconds = 600;
// Version-2 files carry a photo credit in place of their description.
const char* const creditPhotographer = "Jonah Wrenfield";

// The ghost centre near the board; one that is no number goes to the middle.
float clampGhostFraction(float fraction)
{
    if (!std::isfinite(fraction))
        return ghostCentreFraction;
    return std::clamp(fraction, minGhostFraction, maxGhostFraction);
}

} // namespace

bool TJigsaw::ReadHeader(const QString& path, TJigHeader& header, QString* errorText)
{
    if (!QFileInfo::exists(path))
        return false;
    QString reason;
    bool systemError = false;
    TJigHeader read;
    // Only a regular file is opened, never waited on.
    if (const std::unique_ptr<QFile> file = OpenRegularFile(path, &reason); !file) {
        systemError = true;
    } else {
        TJigFileReader reader(*file);
        if (reader.readHeader(read)) {
            // Only a whole, sound header replaces the caller's: never a mix of two files.
            FixHeader(read);
            header = read;
            return true;
        }
        reason = reader.errorText();
        systemError = JigSystemFault(reader.fault());
    }
    if (systemError)
        mainWindow().showMessage(JigReadErrorMessage(path, reason));
    if (errorText)
        *errorText = reason;
    return false;
}

bool TJigsaw::WriteHeader(const QString& path, const TJigHeader& header)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        return false;
    // A file shorter than a header is no jigsaw: leave it alone.
    if (file.size() < jigHeaderSizeBytes)
        return false;
    TJigHeader stored = header;
    stored.Created = header.Created + fileDateOffsetDays;
    // A header read with a photo credit keeps the description stored in the file.
    if (ShowsCreditText(header) &&
        !(file.seek(offsetof(TJigHeader, Description)) &&
          file.read(stored.Description, sizeof stored.Description) == qint64(sizeof stored.Description) &&
          file.seek(0)))
        return false;
    return WriteJigRecord(file, stored) && file.flush();
}

void TJigsaw::FixHeader(TJigHeader& header)
{
    SetCreditText(header);
    header.Created = header.Created - fileDateOffsetDays;
    header.Style = std::clamp<uint32_t>(header.Style, styleClassic, styleMixture);
    if (!HasGhostPosition(header)) {
        header.GhostX = ghostCentreFraction;
        header.GhostY = ghostCentreFraction;
    }
    header.GhostX = clampGhostFraction(header.GhostX);
    header.GhostY = clampGhostFraction(header.GhostY);
}

bool TJigsaw::ShowsCreditText(const TJigHeader& header)
{
    return header.Version == creditVersion && !mainWindow().developerMode();
}

void TJigsaw::SetCreditText(TJigHeader& header)
{
    if (!ShowsCreditText(header))
        return;
    SetJigDescriptionText(header, QStringLiteral("%1, photographed by %2")
                                      .arg(header.Title.toQString(), QString::fromUtf8(creditPhotographer)));
}

bool TJigsaw::IsKnownVersion(const TJigHeader& header)
{
    const auto version = static_cast<uint16_t>(header.Version);
    return version >= 1 && version <= newestDeveloperVersion;
}

bool TJigsaw::IsValidHeader(const TJigHeader& header)
{
    return IsKnownVersion(header) &&
           (static_cast<uint16_t>(header.Version) <= newestReadVersion || mainWindow().developerMode());
}

bool TJigsaw::IsValidJigsaw(const QString& path)
{
    TJigHeader header;
    return ReadHeader(path, header) && IsValidHeader(header);
}

bool TJigsaw::HasGhostPosition(const TJigHeader& header)
{
    return JigGhostPositionTrusted(header);
}

bool TJigsaw::ReadPlayRecord(TJigFileReader& reader, const TJigHeader& header, TJigPlayRecord& play)
{
    if (header.Version >= firstVersionWithPlayRecord)
        return reader.readPlayRecord(header, play);
    DefaultPlayRecord(play);
    return true;
}

void TJigsaw::DefaultPlayRecord(TJigPlayRecord& play)
{
    const uint8_t countDown = play.CountDown;
    play = TJigPlayRecord{};
    play.FirstTrayButton = defaultFirstTrayButton;
    play.CountDown = countDown;
    play.AlarmTime = defaultAlarmTimeSeconds;
    play.BoardColour = JigConfig.BackColor;
}

bool TJigsaw::ReadPicture(const TJigHeader& header, QIODevice& stream, QImage& graphic, bool thumbnailWanted)
{
    TJigFileReader reader(stream);
    return reader.readPicture(header, thumbnailWanted, graphic);
}

bool TJigsaw::ReadPictureFromFile(const QString& path, const TJigHeader& header, QImage& graphic,
                                  bool thumbnailWanted)
{
    const std::unique_ptr<QFile> file = OpenRegularFile(path);
    return file && ReadPicture(header, *file, graphic, thumbnailWanted);
}
