/*
 * Helpers that turn the gift dialog's values into the trailer's fixed-width fields, and that read
 * the sound and skin files a player names. Colours become names or "$" hex text, fonts become
 * packed records, texts are cut to UTF-8 byte limits on character boundaries, and the current time
 * becomes a day count with the time of day as a fraction. ReadGiftSound and ReadGiftSkin return
 * false with a message in reason and leave their output untouched. On success they fill the output
 * and leave reason as it was.
 */
#include "engine/Gift.h"

#include "core/PictureDecoder.h"

#include <QBuffer>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <utility>

namespace {

struct TNamedColour {
    uint32_t Value;
    const char* Name;
};

// The basic colours the viewer knows by name, $BBGGRR.
constexpr std::array<TNamedColour, 16> namedColours{{
    {0x000000, "clBlack"},
    {0x000080, "clMaroon"},
    {0x008000, "clGreen"},
    {0x008080, "clOlive"},
    {0x800000, "clNavy"},
    {0x800080, "clPurple"},
    {0x808000, "clTeal"},
    {0x808080, "clGray"},
    {0xC0C0C0, "clSilver"},
    {0x0000FF, "clRed"},
    {0x00FF00, "clLime"},
    {0x00FFFF, "clYellow"},
    {0xFF0000, "clBlue"},
    {0xFF00FF, "clFuchsia"},
    {0xFFFF00, "clAqua"},
    {0xFFFFFF, "clWhite"},
}};

// Turns the milliseconds since midnight into a fraction of a day in GiftWrittenNow.
constexpr double millisecondsPerDay = 86400000.0;
constexpr int32_t skinJpegQuality = 90;

// Fonts given in points are stored as the pixel height on a 96-dpi screen.
constexpr double pixelsPerPoint = 96.0 / 72.0;

// The error_code overload does not throw, so a path that cannot be examined counts as not a
// regular file and is refused.
bool isRegularFile(const QString& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(std::filesystem::path(path.toStdString()), error);
}

// Checks the leading bytes against the suffix, which must already be lower case, as ReadGiftSound
// makes it. The at helper yields 0 past the end, so a one-byte file fails the MP3 frame test
// instead of reading beyond the array.
bool soundKindMatches(const QString& suffix, const QByteArray& bytes)
{
    const auto at = [&](qsizetype i) { return i < bytes.size() ? static_cast<uint8_t>(bytes[i]) : 0; };
    if (suffix == QLatin1String("mid"))
        return bytes.startsWith("MThd");
    if (suffix == QLatin1String("wav"))
        return bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WAVE";
    if (suffix == QLatin1String("mp3"))
        return bytes.startsWith("ID3") || (at(0) == 0xFF && (at(1) & 0xE0) == 0xE0);
    return false;
}

QString notFoundText(const QString& path)
{
    return QStringLiteral("File %1 could not be found.").arg(path);
}

} // namespace

// Searches the sixteen names in order; any other value is padded to eight hex digits, e.g.
// 0xABCDEF gives "$00ABCDEF".
QString GiftColourText(uint32_t colour)
{
    for (const TNamedColour& named : namedColours)
        if (named.Value == colour)
            return QString::fromLatin1(named.Name);
    return QStringLiteral("$%1").arg(colour, 8, 16, QLatin1Char('0')).toUpper();
}

// Uses the pixel size when the font has one; otherwise it converts points, e.g. 12 pt × 96/72 = 16
// px.
TGiftFont GiftFontRecord(const QFont& font, uint32_t colour)
{
    TGiftFont record;
    record.Colour = colour;
    const int32_t pixels = font.pixelSize() > 0
                               ? font.pixelSize()
                               : static_cast<int32_t>(std::lround(font.pointSizeF() * pixelsPerPoint));
    // Negated to mark a pixel height; passing through int16 keeps the two's-complement pattern, so
    // 16 px is stored as 0xFFF0.
    record.Height = static_cast<uint16_t>(static_cast<int16_t>(-pixels));
    record.Pitch = font.fixedPitch() ? 2 : 0;
    record.Style = (font.bold() ? 1u : 0u) | (font.italic() ? 2u : 0u) | (font.underline() ? 4u : 0u) |
                   (font.strikeOut() ? 8u : 0u);
    record.Name.assign(font.family());
    return record;
}

// When the text is cut, bytes[n] is the first byte left out; while it is a continuation byte
// (10xxxxxx), n steps back to that character's start. For example, "é" is C3 A9, so with maxBytes
// 1, n falls from 1 to 0 and nothing is copied.
void SetGiftText(char* field, std::size_t fieldSize, const QString& text, std::size_t maxBytes)
{
    const QByteArray bytes = text.toUtf8();
    auto n = std::min(static_cast<std::size_t>(bytes.size()), maxBytes);
    if (n < static_cast<std::size_t>(bytes.size()))
        while (n > 0 && (static_cast<uint8_t>(bytes[static_cast<qsizetype>(n)]) & 0xC0) == 0x80)
            --n;
    std::memset(field, 0, fieldSize);
    std::memcpy(field, bytes.constData(), n);
}

// The suffix is what follows the last dot and keeps its case; ".mpeg" would be cut to ".mpe". A
// name without a suffix gives an empty text.
QString GiftSoundExtText(const QString& fileName)
{
    const QString suffix = QFileInfo(fileName).suffix();
    return suffix.isEmpty() ? QString() : (QLatin1Char('.') + suffix).left(4);
}

// Uses local time: noon three days after day zero gives 3.5.
double GiftWrittenNow()
{
    const QDateTime now = QDateTime::currentDateTime();
    static const QDate dayZero(1899, 12, 30);
    return double(dayZero.daysTo(now.date())) + now.time().msecsSinceStartOfDay() / millisecondsPerDay;
}

// Checks run in order: existence, then regular file and suffix, then opening, then the size the
// file system reports, then the bytes actually read.
bool ReadGiftSound(const QString& path, QByteArray& bytes, QString& reason)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        reason = notFoundText(path);
        return false;
    }
    const QString suffix = info.suffix().toLower();
    const QString refused =
        QStringLiteral("The sound file %1 is not a Midi, MP3 or Wave file of at most 16 MB.").arg(path);
    if (!isRegularFile(path) || (suffix != QLatin1String("mid") && suffix != QLatin1String("mp3") &&
                                 suffix != QLatin1String("wav"))) {
        reason = refused;
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        reason = QStringLiteral("File %1 could not be read.").arg(path);
        return false;
    }
    if (file.size() <= 0 || file.size() > giftSoundMaxBytes) {
        reason = refused;
        return false;
    }
    // Read one byte past the cap: a file that grew meanwhile is still refused.
    QByteArray read = file.read(giftSoundMaxBytes + 1);
    // An empty read covers a file that shrank to nothing after its size was taken.
    if (read.isEmpty() || read.size() > giftSoundMaxBytes || !soundKindMatches(suffix, read)) {
        reason = refused;
        return false;
    }
    bytes = std::move(read);
    return true;
}

// Any picture DecodePictureFile accepts is re-encoded; a decoder reason, when there is one, is
// appended to the refusal text.
bool ReadGiftSkin(const QString& path, QByteArray& jpeg, QString& reason)
{
    if (!QFileInfo::exists(path)) {
        reason = notFoundText(path);
        return false;
    }
    const QString refused = QStringLiteral("The skin file %1 is not a picture the game can read.").arg(path);
    if (!isRegularFile(path)) {
        reason = refused;
        return false;
    }
    const TDecodedPicture decoded = DecodePictureFile(path);
    if (!decoded.ok()) {
        reason = decoded.Reason.isEmpty() ? refused : refused + QLatin1Char(' ') + decoded.Reason;
        return false;
    }
    // Compressed afresh, so nothing of the file but its pixels goes into the gift.
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(skinJpegQuality);
    // RGB32 carries no alpha channel, which JPEG cannot store anyway.
    if (!writer.write(decoded.Picture.convertToFormat(QImage::Format_RGB32))) {
        reason = refused;
        return false;
    }
    jpeg = std::move(out);
    return true;
}
