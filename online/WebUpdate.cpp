/*
 * Runs the background thread that fetches the news and version file, stores it in the user data
 * folder, and counts the messages in it that are meant for this build and not yet read. Each pass
 * of Execute uses the check schedule to decide whether to Download. CountUnread then reads the
 * saved file through ReadVersionFile, which sets the build's masks, and tests each line with
 * messageApplies. A count above zero is shown on the MsgBtn notice on the main thread. DataLock
 * guards the state the thread shares with its other callers: the version numbers, masks, read ids,
 * count and schedule.
 */
#include "online/WebUpdate.h"

#include "core/SaveFiles.h"
#include "online/HttpClient.h"
#include "online/MailBoxProtocol.h"

#include "core/Mmtimer.h"
#include "core/Util.h"
#include "core/UtilFiles.h"

#include "BuildInfo.h"

#include <QFile>
#include <QMutexLocker>
#include <QSet>

#include <algorithm>

std::unique_ptr<TWebUpdate> WebUpdate;

namespace {

const QString LatestKey = QStringLiteral("LatestM=");
const QString Semicolon = QStringLiteral(";");
const QString Comma = QStringLiteral(",");
constexpr const char* NewsPath = "/patches/version.txt";

// A version file is readable when its third line names the latest version.
bool isReadableVersionFile(const QStringList& lines)
{
    // The third line is index 2.
    return lines.size() >= 3 && lines[2].contains(LatestKey);
}

// A mask: a decimal integer or "$" and hexadecimal digits, 32 bits.
bool parseMask(const QString& text, uint32_t& mask)
{
    const QString t = text.trimmed();
    bool ok = false;
    qint64 value = 0;
    if (t.startsWith(u'$'))
        value = t.mid(1).toLongLong(&ok, 16);
    else
        value = t.toLongLong(&ok, 10);
    // Values from INT32_MIN to UINT32_MAX are taken, so "-1" gives 0xFFFFFFFF, and "$1F" gives 31.
    if (!ok || value < INT32_MIN || value > static_cast<qint64>(UINT32_MAX))
        return false;
    mask = static_cast<uint32_t>(value);
    return true;
}

bool maskPasses(uint32_t messageMask, uint32_t buildMask)
{
    // Bit 0 sends a message to every build; otherwise the message needs all of the build's bits.
    // With buildMask 0x10, 0x12 passes and 0x02 fails; with buildMask 0, every mask passes.
    return (messageMask & 1U) != 0 || (messageMask & buildMask) == buildMask;
}

QStringList readIdList(const QString& ids)
{
    QStringList list;
    SplitString(ids, Comma, list);
    return list;
}

} // namespace

TWebUpdate::TWebUpdate(const QString& baseAddress) : Base(baseAddress)
{
    ParseVersion(VersionNumber(QString::fromUtf8(BuildInfo::VersionText)), ThisMajor, ThisMinor);
    SetThreadClient(std::make_unique<THttpClient>(MaxNewsBytes));
}

TWebUpdate::~TWebUpdate()
{
    // Stopped here, while the members Execute uses still exist; the base destructor runs only
    // after they are gone.
    if (isRunning() && !StopAndWait())
        wait();
}

QString TWebUpdate::VersionFilePath()
{
    return UserDataFolder() + QStringLiteral("Version.txt");
}

bool TWebUpdate::HaveVersionData() const
{
    QMutexLocker lock(&DataLock);
    // Only ReadVersionFile sets this, from a parsed LatestM line whose major is above 0.
    return LatestMajor > 0;
}

QString TWebUpdate::GetField(const QString& line, const QString& key)
{
    // Uses the key's first occurrence; the rest of the line is cut by BeforeDelim at ";".
    const qsizetype at = line.indexOf(key);
    if (at < 0)
        return QString();
    return BeforeDelim(Semicolon, line.mid(at + key.size()));
}

QString TWebUpdate::GetMsgId(const QString& line)
{
    return BeforeDelim(Comma, GetField(line, QStringLiteral("MsgId:")));
}

bool TWebUpdate::IsRead(const QStringList& readIds, const QString& line)
{
    // A linear search of the list; the count uses TReadIds instead.
    return readIds.contains(GetMsgId(line));
}

// The read ids of one count, split once: the list keeps their order (oldest
// first) for writing back, the set answers lookups in O(1).
struct TWebUpdate::TReadIds {
    explicit TReadIds(const QString& ids) : List(readIdList(ids)), Set(List.cbegin(), List.cend()) {}
    bool contains(const QString& id) const { return Set.contains(id); }
    void add(const QString& id)
    {
        List.append(id);
        Set.insert(id);
        // Callers write IdsRead back only when this is set.
        Changed = true;
    }
    QString joined() const
    {
        // Keeps the newest MaxReadIds ids, dropping the oldest from the front.
        const qsizetype first = std::max<qsizetype>(0, List.size() - MaxReadIds);
        return QStringList(List.cbegin() + first, List.cend()).join(Comma);
    }
    QStringList List;
    QSet<QString> Set;
    bool Changed = false;
};

QString TWebUpdate::BoundReadIds(const QString& ids)
{
    const QStringList list = readIdList(ids);
    // Within the limit, the text is returned untouched rather than rejoined.
    if (list.size() <= MaxReadIds)
        return ids;
    return QStringList(list.cend() - MaxReadIds, list.cend()).join(Comma);
}

bool TWebUpdate::MessageApplies(const QString& line)
{
    QMutexLocker lock(&DataLock);
    TReadIds readIds(IdsRead);
    // A fresh budget of control messages for this single line.
    int controlsLeft = MaxControlMessagesPerFile;
    const bool applies = messageApplies(line, readIds, controlsLeft);
    if (readIds.Changed)
        IdsRead = readIds.joined();
    return applies;
}

bool TWebUpdate::messageApplies(const QString& line, TReadIds& readIds, int& controlsLeft)
{
    const QString key = QStringLiteral("MsgChk:");
    // A line without "MsgChk:" is not a message.
    if (!line.contains(key))
        return false;
    const QString masks = GetField(line, key);
    uint32_t m1 = 0;
    uint32_t m2 = 0;
    // The field holds two masks, before and after a comma: the first is tested against BuildMask,
    // the second against VersionMask.
    if (!parseMask(BeforeDelim(Comma, masks), m1) || !parseMask(AfterDelim(Comma, masks), m2))
        return false; // an unreadable mask reaches no build
    if (!maskPasses(m1, BuildMask) || !maskPasses(m2, VersionMask))
        return false;
    const QString id = GetMsgId(line);
    // Ids not starting with "-" are ordinary messages; whether they have been read is left to the
    // caller.
    if (!id.startsWith(u'-'))
        return true;
    // A control message: acted on once, never listed or counted; only the
    // file's first few are looked at.
    if (controlsLeft <= 0)
        return false;
    --controlsLeft;
    if (!readIds.contains(id)) {
        // An unread UpdRateChk control switches the schedule to mode 2, with its Body as the
        // interval: "30" makes a check due every 30 days, and a non-number gives 10.
        if (GetField(line, QStringLiteral("Title:")) == u"UpdRateChk") {
            bool ok = false;
            const int days = GetField(line, QStringLiteral("Body:")).toInt(&ok, 10);
            ChkDays = ok ? days : 10;
            ChkIndex = 2;
        }
        // Marked read whatever its title, so each control message is acted on once.
        readIds.add(id);
    }
    return false;
}

bool TWebUpdate::ParseVersion(const QString& text, int32_t& major, int32_t& minor)
{
    const qsizetype equals = text.indexOf(u'=');
    const QString afterEquals = text.mid(equals + 1); // the whole text when there is no "="
    bool majorOk = false;
    bool minorOk = false;
    // The major comes from between "=" and the first "." after it; the minor comes from after the
    // first "." of the whole text.
    const int32_t maj = BeforeDelim(QStringLiteral("."), afterEquals).trimmed().toInt(&majorOk, 10);
    const qsizetype dot = text.indexOf(u'.');
    const QString minorText = dot < 0 ? QString() : text.mid(dot + 1).trimmed();
    int32_t min = minorText.toInt(&minorOk, 10);
    if (!majorOk || !minorOk)
        return false;
    // A single digit is tenths: "LatestM=3.5" gives 3 and 50, the same as "3.50", while "3.05"
    // gives 5.
    if (minorText.size() == 1)
        min *= 10;
    major = maj;
    minor = min;
    return true;
}

QString TWebUpdate::FormatVersion(int32_t major, int32_t minor)
{
    // The minor always takes two digits: (3, 5) gives "3.05".
    return QStringLiteral("%1.%2").arg(major).arg(minor, 2, 10, QChar(u'0'));
}

bool TWebUpdate::Download(QString* errorMessage)
{
    THttpClient& client = ThreadClient();
    // On the thread, the thread's own client is used, which Terminate aborts; any other caller
    // gets a client of its own.
    const bool onThread = QThread::currentThread() == this;
    THttpClient mainClient(MaxNewsBytes);
    const THttpClient::TResult result =
        (onThread ? client : mainClient).get(Base + QString::fromLatin1(NewsPath));

    bool saved = false;
    // NoConnection for a failed or non-2xx request or a failed write; BadVersionData for a reply
    // whose third line lacks "LatestM=".
    QString problem = NewsText::NoConnection;
    if (result.is2xx()) {
        const QStringList lines = SplitLines(QString::fromUtf8(result.Body));
        problem = NewsText::BadVersionData;
        if (isReadableVersionFile(lines)) {
            QMutexLocker lock(&DataLock);
            saved = WriteTextLines(VersionFilePath(), lines);
            if (!saved)
                problem = NewsText::NoConnection;
        }
    }
    {
        QMutexLocker lock(&DataLock);
        // Records this attempt only: false after a failure even when an older file is on disk.
        Downloaded = saved;
    }
    if (!saved && errorMessage)
        *errorMessage = problem;
    return saved;
}

bool TWebUpdate::ReadVersionFile(QStringList& target, QString* errorMessage)
{
    QMutexLocker lock(&DataLock);
    target.clear();
    QFile file(VersionFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    target = SplitLines(QString::fromUtf8(file.read(MaxNewsBytes)));
    if (!isReadableVersionFile(target)) {
        if (errorMessage)
            *errorMessage = NewsText::BadVersionData;
        return false;
    }
    // With ThisMajor 3, this looks for "LastM3=".
    const QString lastKey = QStringLiteral("LastM%1=").arg(ThisMajor);
    for (const QString& line : target) {
        if (line.contains(LatestKey))
            ParseVersion(line, LatestMajor, LatestMinor);
        if (line.contains(lastKey))
            ParseVersion(line, LastMajor, LastMinor);
    }
    // 0x10 when this build is at or past the last version named for its major: with 3.50 against
    // LastM3=3.40 it is 0x10, so messages then need bit 4 or bit 0.
    BuildMask = (ThisMajor == LastMajor && ThisMinor >= LastMinor) ? 0x10U : 0U;
    // One bit for the major, so major 3 gives 0x8; majors past 31 wrap around.
    VersionMask = 1U << (static_cast<uint32_t>(ThisMajor) & 31U);
    return true;
}

bool TWebUpdate::CountUnread()
{
    // O(lines): the read ids are split once; a stop request ends the count
    // early, so closing never waits for a long file.
    QMutexLocker lock(&DataLock);
    QStringList lines;
    // When the file is missing or unreadable, lines stay empty and the count is 0.
    ReadVersionFile(lines);
    TReadIds readIds(IdsRead);
    int controlsLeft = MaxControlMessagesPerFile;
    int32_t unread = 0;
    for (const QString& line : lines) {
        if (Terminated())
            break;
        // Control messages never count, since messageApplies returns false for them.
        if (messageApplies(line, readIds, controlsLeft) && !readIds.contains(GetMsgId(line)))
            ++unread;
    }
    if (readIds.Changed)
        IdsRead = readIds.joined();
    UnreadCount = unread;
    return UnreadCount > 0;
}

void TWebUpdate::ShowUnreadCount()
{
    if (!Notices)
        return;
    int32_t count = 0;
    {
        QMutexLocker lock(&DataLock);
        count = UnreadCount;
    }
    // The hint reads "You have 1 unread message" or "You have 3 unread messages"; the button is
    // shown only when the count is at least 1.
    Notices->setNotice(QStringLiteral("MsgBtn"), count >= 1,
                       QStringLiteral("You have %1 unread %2")
                           .arg(count)
                           .arg(count == 1 ? QStringLiteral("message") : QStringLiteral("messages")));
}

void TWebUpdate::Execute()
{
    bool firstPass = true;
    while (!Terminated()) {
        const uint64_t start = THRTimer::GetTicks();
        try {
            int32_t days = 0;
            int32_t mode = 0;
            int32_t interval = 0;
            {
                QMutexLocker lock(&DataLock);
                // Days since the last successful download.
                days = TodayNumber() - LastChk;
                mode = ChkIndex;
                interval = ChkDays;
            }
            // From here, firstPass means that a download is due this pass.
            firstPass = IsCheckDue(firstPass, mode, interval, days);
            if (firstPass && Download()) {
                QMutexLocker lock(&DataLock);
                // Only a successful download moves LastChk, so a failed one is retried on the next
                // pass.
                LastChk = TodayNumber();
            }
            firstPass = false;
            bool downloaded = false;
            {
                QMutexLocker lock(&DataLock);
                downloaded = Downloaded;
            }
            // Downloaded keeps the last attempt's outcome, so after a failure every later pass
            // waits a second before counting.
            if (!downloaded)
                SleepUnlessTerminated(MinPassMs);
            if (Terminated())
                return;
            // The notice is updated only when something is unread.
            if (CountUnread())
                Synchronize([this] { ShowUnreadCount(); });
            WaitForWake();
        } catch (...) {
            // A failed pass never spins: it ends at least a second after it began.
            firstPass = false;
            SleepUnlessTerminated(RemainingOfPass(start));
        }
    }
}
