/*
 * Fetches every jigsaw the mailbox lists into the library's "In box" folder. FetchJigsaws creates
 * the folder when needed and sums the listed sizes for progress. It then posts one GetJigsaw
 * request per line through HttpClient and hands each reply to SaveJigsaw. SaveJigsaw checks the
 * header, writes the file under a unique inbox name and acknowledges it through ReplyClient. A
 * transport failure, an oversized or refused reply, or a stop ends the whole run, while a bad or
 * unwritable file only adds a message. Stop aborts both clients, and each run resets them after
 * listing.
 */
#include "online/JigsawFetch.h"

#include "core/SaveFiles.h"
#include "core/UtilFiles.h"
#include "engine/JigFileReader.h"
#include "engine/JigHeader.h"
#include "engine/Jigsaw.h"
#include "online/MailBox.h"
#include "online/MailBoxProtocol.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QtEndian>

#include <cstddef>

namespace {

const QString inboxName = QStringLiteral("In box");
const QString jigsawSuffix = QStringLiteral(".jsm");
const QString fallbackName = QStringLiteral("jigsaw.jsm");
// Bytes a name keeps before ".jsm": with a number added and the temporary
// mark of the atomic write it stays within the 255 bytes a file name may have.
constexpr qsizetype maxInboxStemBytes = 200;

int64_t numberOrZero(const QString& text)
{
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    // Text that is not a number, and zero or negative values, count as 0, so a line without a
    // usable size adds nothing to TotalBytes.
    return ok && value > 0 ? value : 0;
}

} // namespace

namespace FetchText {
QString FolderFailed(const QString& folder)
{
    return QStringLiteral("Folder %1 could not be created. The disk may be full, read-only or unmounted.")
        .arg(folder);
}
QString Refused(const QString& fileName, const QString& reason)
{
    return QStringLiteral("I'm sorry, unable to fetch jigsaw %1. Reason: %2").arg(fileName, reason);
}
QString BadFile(const QString& title)
{
    return QStringLiteral("Jigsaw %1 is not a format we support or may not have been received correctly. "
                          "Please try fetching it again.")
        .arg(title);
}
QString WriteFailed(const QString& path, const QString& reason)
{
    return FileNotWrittenText(path, reason);
}
QString NotInLibrary(const QString& path, const QString& root)
{
    return QStringLiteral(
               "Couldn't find folder %1. Folders need to be in the path %2 for the game to find them.")
        .arg(path, root);
}
} // namespace FetchText

QString InboxFolder()
{
    return JigsawsFolder() + inboxName + u'/';
}

QString SafeInboxFileName(const QString& serverName)
{
    QString name = serverName;
    name.replace(u'\\', u'/');
    // Only the text after the last slash or backslash is kept: "a\b/c.jsm" gives "c.jsm".
    name = name.section(u'/', -1);
    // Control characters, DEL and colons are dropped, then any leading dots, so a name made only
    // of dots falls back to fallbackName.
    name.removeIf([](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F || c == u':'; });
    while (name.startsWith(u'.'))
        name.remove(0, 1);
    if (name.isEmpty())
        return fallbackName;
    // The library shows only ".jsm" files: a name without it would be
    // acknowledged and then never seen again.
    if (name.endsWith(jigsawSuffix))
        name.chop(jigsawSuffix.size());
    // The suffix test above is case-sensitive, so "Sea.JSM" ends as "Sea.JSM.jsm". The stem is cut
    // to at most maxInboxStemBytes UTF-8 bytes, and an empty stem gives fallbackName.
    name = CutToUtf8Bytes(name, maxInboxStemBytes);
    return name.isEmpty() ? fallbackName : name + jigsawSuffix;
}

QString InboxTargetPath(const QString& inboxFolder, const QString& serverName)
{
    // An empty result means there is no usable path: UniqueFileName found none, or the file would
    // not lie directly in the inbox, has no name, or is a symbolic link.
    const QString path = UniqueFileName(inboxFolder + SafeInboxFileName(serverName));
    if (path.isEmpty())
        return {};
    const QFileInfo target(path);
    // Comparing canonical paths resolves symbolic links and "..", so only a file whose folder is
    // the inbox itself is accepted.
    if (QDir(target.absolutePath()).canonicalPath() != QDir(inboxFolder).canonicalPath() ||
        target.fileName().isEmpty() || target.isSymLink())
        return {};
    return path;
}

bool IsFetchedJigsawSound(const QByteArray& bytes, QString& title)
{
    // The reader works on a copy, so the caller's bytes are left unchanged.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    if (!buffer.open(QIODevice::ReadOnly))
        return false;
    TJigFileReader reader(buffer);
    TJigHeader header;
    if (!reader.readHeader(header))
        return false;
    // title is set as soon as the header reads, even when the later checks fail, so the error
    // message can name the header's title.
    title = header.Title.toQString();
    QSize pictureSize;
    // A reply is sound when TJigsaw accepts its header and its picture size can be read.
    return TJigsaw::IsValidHeader(header) && reader.readPictureSize(header, false, pictureSize);
}

void SetFetchedMysteryMark(QByteArray& bytes)
{
    // The field's offset in TJigHeader is used as its offset in the file bytes. Data too short to
    // hold all four bytes is left unchanged.
    constexpr auto offset = static_cast<qsizetype>(offsetof(TJigHeader, MysteryMark));
    if (bytes.size() < offset + 4)
        return;
    qToLittleEndian<uint32_t>(mysteryMarkValue, bytes.data() + offset);
}

// The download and the acknowledgement use separate clients, each with its own body cap.
TJigsawFetch::TJigsawFetch(TMailBox& mailBox, THooks hooks)
    : MailBox(mailBox), Hooks(std::move(hooks)), HttpClient(TMailBox::MaxJigsawBytes),
      ReplyClient(TMailBox::MaxReplyBytes)
{
}

void TJigsawFetch::Stop()
{
    // Both clients are aborted, so whichever request is running ends. The flag makes
    // ReportProgress refuse from then on.
    Stopped = true;
    HttpClient.abort();
    ReplyClient.abort();
}

TJigsawFetch::TOutcome TJigsawFetch::FetchJigsaws()
{
    TOutcome outcome;
    const QString inbox = InboxFolder();
    // If the folder cannot be created, the run ends before the mailbox is listed.
    if (!QFileInfo(inbox).isDir()) {
        if (!QDir().mkpath(inbox)) {
            outcome.Messages << FetchText::FolderFailed(inbox);
            return outcome;
        }
        if (Hooks.InboxCreated)
            Hooks.InboxCreated();
    }

    const QStringList list = MailBox.List();
    TotalBytes = 0;
    for (const QString& line : list)
        TotalBytes += numberOrZero(ListValue(line, QStringLiteral("filesize:")));
    DoneBytes = 0;
    // The stop state of an earlier run is cleared here, after the listing, so both clients start
    // unaborted.
    Stopped = false;
    HttpClient.reset();
    ReplyClient.reset();

    for (const QString& line : list) {
        const QString id = ListValue(line, QStringLiteral("emailid:"));
        const QString fileName = ListValue(line, QStringLiteral("filename:"));
        const int64_t before = DoneBytes;
        // The hook captures before and fileName by reference and is cleared before the loop moves
        // on. DoneBytes counts bytes sent as well as received, so it can pass TotalBytes.
        HttpClient.setProgressHook([&](int64_t moved) {
            DoneBytes = before + moved;
            return ReportProgress(fileName);
        });
        const TMailRequest request = MailRequest::GetJigsaw(MailBox.Identity(), id);
        THttpClient::TResult reply = HttpClient.post(
            MailBox.BaseAddress() + QString::fromLatin1(request.Path), request.Body, FormContentType);
        HttpClient.setProgressHook({});
        // A stop ends the run with no message.
        if (Stopped || HttpClient.aborted()) {
            outcome.Stopped = true;
            return outcome;
        }
        if (reply.TooLong) {
            outcome.Messages << FetchText::Refused(fileName, reply.Error);
            return outcome;
        }
        if (!reply.is2xx()) {
            outcome.Messages << MailText::Transport;
            return outcome;
        }
        // A body shorter than a jigsaw header is read as the server's text reason for refusing.
        if (reply.Body.size() < jigHeaderSizeBytes) {
            outcome.Messages << FetchText::Refused(fileName, ReplyReason(QString::fromUtf8(reply.Body)));
            return outcome;
        }
        // SaveJigsaw returns false only when the run was stopped during the acknowledgement.
        if (!SaveJigsaw(line, std::move(reply.Body), outcome))
            return outcome;
    }
    return outcome;
}

bool TJigsawFetch::ReportProgress(const QString& fileName)
{
    // Without a Progress hook, the transfer goes on unless Stop was called.
    const bool go = !Hooks.Progress || Hooks.Progress(DoneBytes, TotalBytes, fileName);
    return go && !Stopped;
}

bool TJigsawFetch::SaveJigsaw(const QString& line, QByteArray bytes, TOutcome& outcome)
{
    const QString fileName = ListValue(line, QStringLiteral("filename:"));
    QString title = SafeInboxFileName(fileName);
    if (!IsFetchedJigsawSound(bytes, title)) {
        outcome.Messages << FetchText::BadFile(title);
        // A bad file adds a message and is not acknowledged, and the run continues with the next
        // line.
        return true;
    }
    bool flagsOk = false;
    const int flags = ListValue(line, QStringLiteral("flags:")).toInt(&flagsOk);
    // Only the lowest bit of flags sets the mystery mark. A missing or non-numeric flags value
    // leaves the bytes as they are.
    if (flagsOk && (flags & 1) != 0)
        SetFetchedMysteryMark(bytes);

    const QString path = InboxTargetPath(InboxFolder(), fileName);
    QString reason;
    // When there is no target path, the message names the path the file would have had.
    if (path.isEmpty() || !WriteWholeFile(path, bytes, TFileAccess::Default, &reason)) {
        outcome.Messages << FetchText::WriteFailed(
            path.isEmpty() ? InboxFolder() + SafeInboxFileName(fileName) : path, reason);
        return true;
    }
    outcome.Saved << path;
    // The acknowledgement and the list refresh after it go through a client
    // that Stop reaches; the progress hook keeps the dialog's Stop alive.
    ReplyClient.setProgressHook([&](int64_t) { return ReportProgress(fileName); });
    const TMailResult acknowledged =
        MailBox.DelOrAck(ListValue(line, QStringLiteral("emailid:")), false, ReplyClient);
    ReplyClient.setProgressHook({});
    // Acknowledgement messages are dropped when the run was stopped, but the file stays saved.
    const bool stopped = Stopped || ReplyClient.aborted();
    if (!stopped)
        outcome.Messages << acknowledged.Messages;
    // Saved either way: the library shows it.
    if (Hooks.FileSaved) {
        const QString message = Hooks.FileSaved(path);
        if (!message.isEmpty())
            outcome.Messages << message;
    }
    outcome.Stopped = stopped;
    // Returns false only when stopped, which ends FetchJigsaws.
    return !stopped;
}
