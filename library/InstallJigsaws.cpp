/*
 * Installs jigsaws from a text list whose entries each name a JPEG picture file beside the list
 * (with a ".jsm" ending), then give four numbers, a title line and a description ending in "#".
 * TInstaller reads the list whole and walks it twice with TJigListReader: the first pass counts
 * the entries and checks that each picture file exists. The second pass parses each entry, decodes
 * its picture, builds its records with SuppliedJigsawRecords and writes them below the library
 * root with WriteJigsawFile. Lines holding "=" are settings, and a SubFolder line among them sets
 * the target folder. Errors, progress, pauses and cancellation all go through the caller's hooks.
 */
#include "library/InstallJigsaws.h"

#include "core/PictureDecoder.h"
#include "core/SaveFiles.h"
#include "core/Util.h"
#include "core/UtilFiles.h"
#include "engine/JigFileWriter.h"
#include "engine/JigLimits.h"
#include "engine/Jigsaw.h"
#include "library/ImportJigsaws.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <cstring>

namespace {

// A list beyond this is not a list of ours: it is refused before it is read.
constexpr qint64 maxListBytes = 16 * 1024 * 1024;
// A supplied picture beyond this is refused before it is read.
constexpr qint64 maxPictureBytes = 256 * 1024 * 1024;
constexpr int32_t boardColourSampleRows = 0; // every row
// These are the play values every installed jigsaw starts with, and the fun amount its header is
// made with.
constexpr uint16_t firstTrayButtonOfNew = 1;
constexpr uint32_t alarmSecondsOfNew = 600;
constexpr int32_t funAmountOfSupplied = 1;

bool isLineEnd(char c)
{
    return c == '\n' || c == '\r';
}
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || isLineEnd(c);
}

// The clock is steady, so clock changes do not affect it; the value goes to the Pause hook as the
// moment an entry began.
int64_t nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The bytes cut back so that no UTF-8 sequence is split at the end.
QByteArray cutOnCharBoundary(QByteArray bytes, qsizetype limit)
{
    if (bytes.size() <= limit)
        return bytes;
    qsizetype n = limit;
    while (n > 0 && (static_cast<uint8_t>(bytes[n]) & 0xC0) == 0x80)
        --n;
    bytes.truncate(n);
    return bytes;
}

// The sub-folder a setting line names, with its "/"; empty (the library
// root) when it names none.
QString subFolderOf(const QString& line)
{
    // The folder is everything after the first "=", or the whole line when there is none;
    // "SubFolder=Birds//" gives "Birds/".
    QString folder = line.mid(line.indexOf(u'=') + 1);
    while (folder.endsWith(u'/'))
        folder.chop(1);
    return folder.isEmpty() ? QString() : folder + u'/';
}

// Length of the segment whose length field starts at pos; 0 when it runs
// past the end.
qsizetype jpegSegmentBytes(const QByteArray& jpeg, qsizetype pos)
{
    // The field is big-endian and counts its own two bytes, so a value below 2 is malformed; the
    // bytes 00 10 give 16.
    if (pos + 2 > jpeg.size())
        return 0;
    const qsizetype length = (qsizetype(uint8_t(jpeg[pos])) << 8) | uint8_t(jpeg[pos + 1]);
    return length >= 2 && pos + length <= jpeg.size() ? length : 0;
}

constexpr uint8_t jpegMarkerByte = 0xFF;
constexpr uint8_t jpegFirstRestart = 0xD0;
constexpr uint8_t jpegLastRestart = 0xD7;

// The position of the marker that ends the coded data of a scan begun at
// pos (0xFF 0x00 is a data byte, restarts belong to the scan); -1 when the
// data run to the end.
qsizetype jpegScanEnd(const QByteArray& jpeg, qsizetype pos)
{
    // FF 00 and FF D0-D7 are each stepped over as a pair. At FF FF the first FF is passed over and
    // the second is tried as the start of a marker.
    for (; pos + 1 < jpeg.size(); ++pos) {
        if (uint8_t(jpeg[pos]) != jpegMarkerByte)
            continue;
        const uint8_t next = uint8_t(jpeg[pos + 1]);
        if (next == 0 || (next >= jpegFirstRestart && next <= jpegLastRestart))
            ++pos;
        else if (next != jpegMarkerByte)
            return pos;
    }
    return -1;
}

// Whether the bytes begin with a JPEG's start-of-image marker.
bool jpegStarts(const QByteArray& jpeg)
{
    constexpr uint8_t startOfImage = 0xD8;
    return jpeg.size() >= 2 && uint8_t(jpeg[0]) == jpegMarkerByte && uint8_t(jpeg[1]) == startOfImage;
}

// Whether the JPEG data run on to their end-of-image marker. A file cut
// short still decodes, its missing rows filled grey, so the markers are
// walked: segments by their lengths, the coded data of each scan to its end.
bool jpegEndsWhole(const QByteArray& jpeg)
{
    constexpr uint8_t endOfImage = 0xD9;
    constexpr uint8_t startOfScan = 0xDA;
    if (jpeg.size() < 4 || !jpegStarts(jpeg))
        return false;
    // Position 2 is just after the start-of-image marker.
    qsizetype pos = 2;
    while (pos >= 0 && pos + 1 < jpeg.size()) {
        if (uint8_t(jpeg[pos]) != jpegMarkerByte)
            return false;
        const uint8_t marker = uint8_t(jpeg[pos + 1]);
        if (marker == jpegMarkerByte) { // a fill byte before the marker
            ++pos;
            continue;
        }
        pos += 2;
        if (marker == endOfImage)
            return true;
        if (marker >= jpegFirstRestart && marker <= jpegLastRestart)
            continue;
        // Every other marker carries a length field, and that length moves pos past its segment.
        const qsizetype length = jpegSegmentBytes(jpeg, pos);
        if (length == 0)
            return false;
        pos += length;
        // A scan's coded data follow its header segment; a scan end of -1 ends the loop, and the
        // result is then false.
        if (marker == startOfScan)
            pos = jpegScanEnd(jpeg, pos);
    }
    return false;
}

// The picture's size as the jigsaw will open it, or an error text.
QImage decodeSupplied(const QByteArray& jpeg, QString& reason)
{
    // The walk of the markers costs little, so a cut file is refused before
    // it is decoded; bytes that are no JPEG at all get the decoder's reason.
    if (jpegStarts(jpeg) && !jpegEndsWhole(jpeg)) {
        reason = QStringLiteral("The picture is cut short");
        return {};
    }
    // The format is forced to JPEG and the picture is kept as stored, not turned upright.
    TDecodedPicture decoded =
        DecodePictureBytes(jpeg, QByteArrayLiteral("jpeg"), DefaultPictureLimits, TOrientation::AsStored);
    if (!decoded.ok()) {
        reason = decoded.Reason.isEmpty() ? QStringLiteral("Not a JPEG picture") : decoded.Reason;
        return {};
    }
    // A picture the jigsaw would have to scale is refused rather than shrunk.
    if (JigFitPictureSize(decoded.Picture.size()) != decoded.Picture.size()) {
        reason = QStringLiteral("The picture is too large for a jigsaw");
        return {};
    }
    return decoded.Picture;
}

} // namespace

QString SlashPath(const QString& s)
{
    QString result = s;
    result.replace(u'\\', u'/');
    return result;
}

// Success means an empty reason, not non-empty bytes, since an empty file gives no bytes and no
// reason. Only regular files are opened, and the size limit is tested before anything is read.
QByteArray ReadWholeFile(const QString& path, qint64 limit, QString& reason)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        reason = file.errorString();
        return {};
    }
    if (file.size() > limit) {
        reason = QStringLiteral("The file is too large");
        return {};
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        reason = file.errorString();
    return bytes;
}

// ---------------------------------------------------------------------------
// The list reader

void TJigListReader::skipLineEnd()
{
    // A CR, an LF or a CRLF pair is each taken as a single line end.
    if (Pos < Text.size() && Text[Pos] == '\r')
        ++Pos;
    if (Pos < Text.size() && Text[Pos] == '\n')
        ++Pos;
}

// At the end of the text this gives an empty line and leaves Pos where it is.
QByteArray TJigListReader::ReadLine()
{
    const qsizetype start = Pos;
    while (Pos < Text.size() && !isLineEnd(Text[Pos]))
        ++Pos;
    QByteArray line = Text.mid(start, Pos - start);
    skipLineEnd();
    return line;
}

// Blanks, line ends included, are skipped first, so an entry's numbers may share a line or not.
// "$1F" gives 31 and "-12" gives -12, while "12x", a lone sign and any value above UINT32_MAX give
// nothing.
std::optional<int64_t> TJigListReader::ReadNumber()
{
    while (Pos < Text.size() && isBlank(Text[Pos]))
        ++Pos;
    bool negative = false;
    if (Pos < Text.size() && (Text[Pos] == '-' || Text[Pos] == '+'))
        negative = Text[Pos++] == '-';
    const bool hex = Pos < Text.size() && Text[Pos] == '$';
    if (hex)
        ++Pos;
    const int base = hex ? 16 : 10;
    int64_t value = 0;
    int digits = 0;
    while (Pos < Text.size()) {
        const char c = Text[Pos];
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            break;
        value = value * base + digit;
        if (value > int64_t{UINT32_MAX})
            return std::nullopt;
        ++digits;
        ++Pos;
    }
    if (digits == 0 || (Pos < Text.size() && !isBlank(Text[Pos])))
        return std::nullopt;
    return negative ? -value : value;
}

void TJigListReader::SkipChar()
{
    if (Pos < Text.size())
        ++Pos;
}

void TJigListReader::SkipEntryEnd()
{
    // Without a "#", the rest of the text is skipped.
    const qsizetype hash = Text.indexOf('#', Pos);
    Pos = hash < 0 ? Text.size() : hash + 1;
    ReadLine();
}

QByteArray TJigListReader::ReadDescription(int32_t limit, bool& truncated)
{
    const qsizetype start = Pos;
    // With a limit of 10, "Nice view#" gives "Nice view". "A very long text#" takes "A very lon"
    // and gives "A very lo", flagged as truncated.
    const qsizetype hash = Text.indexOf('#', Pos);
    const qsizetype end = hash < 0 ? Text.size() : hash + 1;
    truncated = end - start > limit;
    const qsizetype taken = truncated ? limit : end - start;
    QByteArray description = Text.mid(start, taken);
    Pos = end; // a cut description's rest is skipped up to its "#"
    ReadLine();
    description.chop(1); // its last character becomes the terminator
    return description;
}

// ---------------------------------------------------------------------------
// One jigsaw file

void SuppliedJigsawRecords(const TJigListEntry& entry, QSize pictureSize, uint32_t invertedAverage,
                           TJigHeader& header, TJigPlayRecord& play)
{
    // A clean header: nothing of the jigsaw last in hand (its mystery mark,
    // its counters) may reach a supplied jigsaw.
    const TJigHeader inHand = JigHeader;
    // NewHeader builds into the global JigHeader, so the header in hand is swapped out around it
    // and restored afterwards. The building is done by the jigsaw object in use, or by a spare one
    // when there is none.
    JigHeader = TJigHeader{};
    RandSeed = entry.Seed;
    std::unique_ptr<TJigsaw> spare;
    TJigsaw* jigsaw = JigsawObj.get();
    if (!jigsaw) {
        spare = std::make_unique<TJigsaw>();
        jigsaw = spare.get();
    }
    const bool recut = jigsaw->Recut;
    jigsaw->NewHeader(entry.Pieces, entry.Oddness, funAmountOfSupplied, entry.Style);
    jigsaw->Recut = recut;
    header = JigHeader;
    JigHeader = inHand;

    header.Title.assign(entry.Title.left(jigListTitleChars));
    header.Creator.assign(suppliedCreator);
    // One byte is kept for the terminator, which the zero fill supplies; the cut keeps a UTF-8
    // character from being split.
    const QByteArray description = cutOnCharBoundary(entry.Description, sizeof header.Description - 1);
    std::memset(header.Description, 0, sizeof header.Description);
    std::memcpy(header.Description, description.constData(), static_cast<size_t>(description.size()));
    header.FormatMark = formatMarkValue;
    header.MarkRevision = markRevisionWritten;
    // The piece count is whatever GridForCount settles on for the picture's size, not the list's
    // number as given.
    header.PieceCount =
        TJigsaw::GridForCount(header, entry.Pieces, pictureSize.width(), pictureSize.height());

    play = TJigPlayRecord{};
    play.FirstTrayButton = firstTrayButtonOfNew;
    play.AlarmTime = alarmSecondsOfNew;
    play.BoardColour = invertedAverage;
}

void WriteJigsawFile(const QString& path, TJigHeader header, TJigPlayRecord play, const QImage& picture,
                     const QByteArray& jpeg)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadWrite);
    header.PiecesPos = uint32_t(piecesPosAsWrittenBytes);
    header.MaskPos = uint32_t(piecesPosAsWrittenBytes);
    header.ThumbPos = uint32_t(piecesPosAsWrittenBytes);
    header.PlayPos = 0;
    header.PictureFormat = pictureFormatJpeg;
    header.Created += fileDateOffsetDays;
    // The header and play record go first, then the thumbnail, then the JPEG as read; the header
    // is written a second time once the JPEG's offset is known.
    bool ok = WriteJigRecord(buffer, header) && WriteJigRecord(buffer, play) &&
              TJigsaw::WriteThumbnail(picture, buffer, false);
    // The picture starts right after the thumbnail, at the buffer's position.
    header.PicturePos = uint32_t(buffer.pos());
    ok = ok && WriteJigBytes(buffer, jpeg.constData(), jpeg.size()) && buffer.seek(0) &&
         WriteJigRecord(buffer, header) && WriteJigRecord(buffer, play);
    if (!ok)
        throw EFileError(QStringLiteral("The thumbnail could not be made"));
    // Written whole beside the target and renamed into place: a full disk
    // never leaves half a jigsaw, nor damages the one it replaces.
    QString reason;
    if (!WriteWholeFile(path, bytes, TFileAccess::Default, &reason))
        throw EFileError(reason);
}

// ---------------------------------------------------------------------------
// The installation

namespace {

// Each call makes and uses its own TInstaller. Hooks is held by reference, so the hooks must
// outlive it.
class TInstaller {
public:
    TInstaller(const QString& listPath, const QString& libraryRoot, const TInstallHooks& hooks)
        : ListPath(listPath), ListFolder(QFileInfo(listPath).absolutePath() + u'/'), Root(libraryRoot),
          Hooks(hooks)
    {
    }

    TInstallResult Run()
    {
        if (!QDir(Root).exists() && !QDir().mkpath(Root))
            error(QString::fromLatin1(folderNotCreatedText).arg(Root));
        // A missing list ends the run with Failed set.
        if (!QFileInfo::exists(ListPath)) {
            error(QString::fromLatin1(fileNotFoundText).arg(ListPath));
            Result.Failed = true;
            return Result;
        }
        QString reason;
        List = ReadWholeFile(ListPath, maxListBytes, reason);
        if (!reason.isEmpty()) {
            installError(ListPath, reason);
            return Result;
        }
        // The second pass runs only when every named picture file was found.
        if (countEntries())
            installEntries();
        return Result;
    }

private:
    void error(const QString& text) const
    {
        if (Hooks.Error)
            Hooks.Error(text);
    }
    void installError(const QString& path, const QString& reason)
    {
        error(QString::fromLatin1(fileNotInstalledText).arg(path, reason));
        Result.Failed = true;
    }
    void processMessages() const
    {
        if (Hooks.ProcessMessages)
            Hooks.ProcessMessages();
    }
    // Without a Cancelled hook, the run is never cancelled.
    bool cancelled() const { return Hooks.Cancelled && Hooks.Cancelled(); }

    // The picture file of a name line; empty when the name would leave the list's folder.
    QString sourceOf(const QString& name) const
    {
        // The name is relative to the list's folder, so "birds/owl" names "birds/owl.jsm" beside
        // the list.
        return ImportTargetPath(ListFolder, name + QStringLiteral(".jsm"));
    }

    // Pass 1: every picture is checked before anything is written.
    bool countEntries()
    {
        TJigListReader reader(List);
        while (!reader.AtEnd()) {
            const QString line = QString::fromUtf8(reader.ReadLine());
            // SubFolder is read in this pass only, so the last SubFolder line anywhere in the list
            // holds for every entry.
            if (line.contains(u"SubFolder"))
                Result.SubFolder = subFolderOf(line);
            if (line.contains(u'='))
                continue;
            const QString name = SlashPath(line);
            const QString source = sourceOf(name);
            if (source.isEmpty() || !QFileInfo(source).isFile()) {
                error(QString::fromLatin1(fileNotFoundText).arg(ListFolder + name + QStringLiteral(".jsm")));
                Result.Failed = true;
                return false;
            }
            // The entry body is skipped up to its "#" without being read. Its numbers and picture
            // are checked only in pass 2, after earlier entries have been written.
            reader.SkipEntryEnd();
            ++Result.Count;
        }
        return true;
    }

    std::optional<TJigListEntry> readEntry(TJigListReader& reader, const QString& name, const QString& source)
    {
        TJigListEntry entry;
        entry.Name = name;
        std::optional<int64_t> numbers[4];
        // All four numbers are read before any is tested; they are the pieces, oddness, seed and
        // style, in that order.
        for (auto& number : numbers)
            number = reader.ReadNumber();
        for (const auto& number : numbers)
            if (!number) {
                installError(source, QStringLiteral("Invalid numeric format"));
                return std::nullopt;
            }
        entry.Pieces = int32_t(*numbers[0]);
        entry.Oddness = int32_t(*numbers[1]);
        entry.Seed = uint32_t(*numbers[2]);
        entry.Style = int32_t(*numbers[3]);
        // One character after the style is skipped before the title, which takes the rest of that
        // line.
        reader.SkipChar();
        entry.Title = QString::fromUtf8(reader.ReadLine()).left(jigListTitleChars);
        entry.Description = reader.ReadDescription(jigListDescriptionChars, entry.DescriptionTruncated);
        // A cut description is reported, but the entry is still installed.
        if (entry.DescriptionTruncated)
            error(QString::fromLatin1(descriptionTooLongText).arg(source).arg(jigListDescriptionChars));
        return entry;
    }

    // Pass 2; false ends it.
    bool installEntry(const TJigListEntry& entry, const QString& source, int32_t& n)
    {
        QString name = entry.Name;
        // Inside a sub-folder, slashes become underscores, so "owls/barn" is written as
        // "Birds/owls_barn.jsm".
        if (!Result.SubFolder.isEmpty())
            name.replace(u'/', u'_');
        const QString target = ImportTargetPath(Root, Result.SubFolder + name + QStringLiteral(".jsm"));
        if (target.isEmpty()) {
            installError(Root + Result.SubFolder + name + QStringLiteral(".jsm"),
                         QStringLiteral("Not inside the library"));
            return false;
        }
        const QString folder = QFileInfo(target).absolutePath();
        if (!QDir(folder).exists()) {
            if (!QDir().mkpath(folder)) {
                error(QString::fromLatin1(folderNotCreatedText).arg(folder));
                Result.Failed = true;
                return false;
            }
            // FolderMade is called only when a folder is actually created.
            if (Hooks.FolderMade)
                Hooks.FolderMade();
        }
        QString reason;
        const QByteArray jpeg = ReadWholeFile(source, maxPictureBytes, reason);
        const QImage picture = reason.isEmpty() ? decodeSupplied(jpeg, reason) : QImage();
        if (!reason.isEmpty()) {
            installError(source, reason);
            return false;
        }
        // n counts the pictures that decoded, and the Showing hook gets it out of Result.Count.
        ++n;
        if (Hooks.Showing)
            Hooks.Showing(picture, entry.Title, n, Result.Count);
        processMessages();
        TJigHeader header;
        TJigPlayRecord play;
        // The board colour is the picture's average as AverageColor gives it with its second
        // argument true, sampled over every row.
        SuppliedJigsawRecords(entry, picture.size(), AverageColor(picture, true, boardColourSampleRows),
                              header, play);
        try {
            WriteJigsawFile(target, header, play, picture, jpeg);
        } catch (const EFileError& e) {
            installError(target, QString::fromStdString(e.what()));
            return false;
        }
        ++Result.Installed;
        Result.LastTarget = target;
        processMessages();
        return true;
    }

    void installEntries()
    {
        TJigListReader reader(List);
        int32_t n = 0;
        while (!reader.AtEnd()) {
            // The time is taken before the entry is read, so Pause knows how long the entry took.
            const int64_t started = nowMs();
            const QString line = QString::fromUtf8(reader.ReadLine());
            if (line.contains(u'='))
                continue;
            const QString name = SlashPath(line);
            const QString source = sourceOf(name);
            const std::optional<TJigListEntry> entry = readEntry(reader, name, source);
            if (!entry)
                return;
            // Cancellation is checked only after an entry is parsed, so a malformed entry still
            // ends the run.
            if (cancelled()) {
                Result.Cancelled = true;
                continue; // the rest is read but not installed
            }
            if (!installEntry(*entry, source, n))
                return;
            if (Hooks.Pause)
                Hooks.Pause(started);
        }
        // A cancel made during the last entry is still recorded.
        Result.Cancelled = Result.Cancelled || cancelled();
    }

    QString ListPath;
    QString ListFolder;
    QString Root;
    const TInstallHooks& Hooks;
    QByteArray List;
    TInstallResult Result;
};

} // namespace

TInstallResult InstallJigsaws(const QString& listPath, const QString& libraryRoot, const TInstallHooks& hooks)
{
    return TInstaller(listPath, libraryRoot, hooks).Run();
}

// Cancellation wins over failure. A failed run gets no closing text, because its errors have
// already gone to the Error hook.
QString InstallClosingMessage(const TInstallResult& result)
{
    if (result.Cancelled)
        return QString::fromLatin1(someNotInstalledText);
    if (!result.Failed)
        return QString::fromLatin1(installCompleteText);
    return {};
}
