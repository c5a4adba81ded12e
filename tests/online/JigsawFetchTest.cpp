/*
 * Tests the jigsaw fetch against a local test server: it downloads each jigsaw waiting in the
 * mailbox, saves it in the inbox folder and acknowledges it on the server. The fixture empties the
 * inbox, registers one account and a mailbox signed in as it. Its fetch() first refreshes the
 * mailbox's waiting list, which the fetcher then works from. The tests cover file naming and name
 * collisions, refusals, damaged, oversized and unwritable files, hostile names, and a Stop from
 * another thread while the server holds an answer back. The server's request log and waiting
 * counts show what was downloaded and acknowledged.
 */
#include "OnlineTestSupport.h"
#include "TestMailServer.h"

#include "common/FileSizeLimit.h"

#include "core/UtilFiles.h"
#include "engine/JigFileSample.h"
#include "engine/JigHeader.h"
#include "online/JigsawFetch.h"
#include "online/MailBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <thread>

namespace {

// The one account every fixture test uses. SetUp registers it on the server with the same user,
// name, email and password that the mailbox signs in with.
const TMailBoxIdentity Jo{QStringLiteral("jo"), QStringLiteral("Jo Bloggs"), QStringLiteral("jo@example.org"),
                          QStringLiteral("s3cret pw")};

// Builds a valid jigsaw file from the engine's sample with the given title, so each waiting file
// is one the game can open.
QByteArray jigsawBytes(const QString& title)
{
    JigFileSample::Sample s = JigFileSample::makeSample(false);
    s.header.Title.assign(title);
    return JigFileSample::writeSample(s);
}

// Gives an empty array when the file cannot be opened, which the size checks then catch.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads the header's MysteryMark field as a little-endian 32-bit value straight from the saved
// bytes, at the offset the TJigHeader layout gives. bytes must hold at least the header.
uint32_t mysteryMark(const QByteArray& bytes)
{
    return qFromLittleEndian<uint32_t>(bytes.constData() + offsetof(TJigHeader, MysteryMark));
}

class JigsawFetch : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The inbox is a real folder on disk that all tests share, so it is emptied both before
        // and after each test.
        QDir(InboxFolder()).removeRecursively();
        server.addAccount({Jo.User, Jo.FullName, Jo.Email, Jo.Password, 0, true});
        mailBox = std::make_unique<TMailBox>(server.baseUrl());
        mailBox->SetNotices(&notices);
        mailBox->SetIdentityStore(&store);
        mailBox->SetIdentity(Jo);
    }
    void TearDown() override
    {
        // Releases any answers a slow test left held before the mailbox goes away.
        server.releaseSlow();
        mailBox.reset();
        QDir(InboxFolder()).removeRecursively();
    }
    // Queues a jigsaw for Jo from ann, titled "Title " plus the id. The flags go through to the
    // waiting entry, and the first test shows that bit zero makes the saved file carry the mystery
    // mark.
    void addWaiting(const QString& id, const QString& fileName, const QByteArray& file, int flags = 0)
    {
        server.addWaiting(Jo.User, {id, fileName, QStringLiteral("Title ") + id, QStringLiteral("For you"),
                                    QStringLiteral("ann"), QStringLiteral("Ann Other"), file, flags});
    }
    // Fills the waiting list as the thread would, then fetches.
    TJigsawFetch::TOutcome fetch(TJigsawFetch::THooks hooks = {})
    {
        // The fetcher works from the mailbox's waiting list. A failed refresh therefore fails the
        // test here instead of showing up as an empty fetch.
        const TMailResult list = mailBox->GetJigsawList(true);
        EXPECT_TRUE(list.Success) << list.Reply.toStdString();
        TJigsawFetch fetcher(*mailBox, std::move(hooks));
        return fetcher.FetchJigsaws();
    }
    // The tasks asked of the jigsaw endpoint, in order.
    QStringList jigsawTasks() const
    {
        QStringList tasks;
        // Only requests to getjigsaw.php count, each read by its JBTask form field.
        for (const auto& r : server.requests())
            if (r.Path.endsWith(QStringLiteral("getjigsaw.php")))
                tasks << TTestMailServer::formValue(r.Body, QStringLiteral("JBTask"));
        return tasks;
    }
    // QDir::Hidden includes dot files, so a hidden file left in the inbox would show in the
    // comparisons.
    QStringList inboxFiles() const { return QDir(InboxFolder()).entryList(QDir::Files | QDir::Hidden); }
    struct StoppedFetch {
        TJigsawFetch::TOutcome outcome;
        bool reached = false;      // the server held an answer back when Stop came
        bool heldAtReturn = false; // and still held it when the fetch returned
    };
    // Runs the fetch and stops it from another thread once the server holds
    // an answer back. The held answer shows the stop did not wait for it,
    // whatever the load on the machine.
    StoppedFetch fetchStoppedWhileHeld(TJigsawFetch& fetcher)
    {
        StoppedFetch stopped;
        // The stopper polls every 5 ms for up to 30 seconds. reached records whether the held
        // answer came before the deadline, so a stop that came too early fails the test instead of
        // passing by chance.
        std::thread stopper([&] {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (server.heldAnswers() == 0 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            stopped.reached = server.heldAnswers() > 0;
            fetcher.Stop();
        });
        stopped.outcome = fetcher.FetchJigsaws();
        // Read before join: if the server still holds the answer here, FetchJigsaws returned
        // without waiting for it.
        stopped.heldAtReturn = server.heldAnswers() > 0;
        stopper.join();
        return stopped;
    }

    TTestMailServer server;
    RecordingNotices notices;
    RecordingIdentityStore store;
    std::unique_ptr<TMailBox> mailBox;
};

} // namespace

TEST_F(JigsawFetch, SavesEachJigsawAcknowledgesItAndMarksMysteryOnlyForBitZero)
{
    const QByteArray beach = jigsawBytes(QStringLiteral("Beach"));
    QByteArray small = jigsawBytes(QStringLiteral("Rose"));
    // Flags 3 has bit zero set and 2 does not. Only beach gets the mystery mark, and rose must
    // come back byte for byte.
    addWaiting(QStringLiteral("1"), QStringLiteral("beach.jsm"), beach, 3);
    addWaiting(QStringLiteral("2"), QStringLiteral("rose.jsm"), small, 2);
    bool created = false;
    QStringList seenByLibrary;
    TJigsawFetch::THooks hooks;
    // InboxCreated fires because SetUp removed the folder. FileSaved sees each saved path and
    // returns an empty string, which leaves no message in the outcome.
    hooks.InboxCreated = [&] { created = true; };
    hooks.FileSaved = [&](const QString& path) {
        seenByLibrary << path;
        return QString();
    };
    const TJigsawFetch::TOutcome outcome = fetch(hooks);

    EXPECT_TRUE(outcome.Messages.isEmpty()) << outcome.Messages.join(u'\n').toStdString();
    EXPECT_TRUE(created);
    EXPECT_EQ(seenByLibrary, outcome.Saved);
    // One list read comes first. Then each jigsaw costs a download, an acknowledgement and a list
    // refresh, so two jigsaws give 1 + 2 × 3 = 7 tasks.
    EXPECT_EQ(jigsawTasks(), QStringList({"GetJigsawList", "GetJigsaw", "AckJigsaw", "GetJigsawList",
                                          "GetJigsaw", "AckJigsaw", "GetJigsawList"}));
    const QByteArray savedBeach = readFile(InboxFolder() + "beach.jsm");
    const QByteArray savedRose = readFile(InboxFolder() + "rose.jsm");
    ASSERT_EQ(savedBeach.size(), beach.size());
    ASSERT_EQ(savedRose.size(), small.size());
    // Both sizes match the originals, so the mark is written in place in the header and adds no
    // bytes.
    EXPECT_EQ(mysteryMark(savedBeach), mysteryMarkValue);
    EXPECT_EQ(mysteryMark(savedRose), 0u);
    EXPECT_EQ(savedRose, small);
    // The last list refresh finds nothing waiting.
    EXPECT_TRUE(mailBox->List().isEmpty());
    EXPECT_EQ(inboxFiles(), QStringList({"beach.jsm", "rose.jsm"}));
}

TEST_F(JigsawFetch, ANameAlreadyInTheInboxGetsANumber)
{
    // An existing beach.jsm holds unrelated bytes. The fetch must keep it and save as "beach
    // 1.jsm", and InboxCreated must not fire because the folder already existed.
    ASSERT_TRUE(QDir().mkpath(InboxFolder()));
    QFile existing(InboxFolder() + "beach.jsm");
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("mine");
    existing.close();
    addWaiting(QStringLiteral("1"), QStringLiteral("beach.jsm"), jigsawBytes(QStringLiteral("Beach")));
    bool created = false;
    TJigsawFetch::THooks hooks;
    hooks.InboxCreated = [&] { created = true; };
    const auto outcome = fetch(hooks);
    EXPECT_TRUE(outcome.Messages.isEmpty());
    EXPECT_FALSE(created);
    EXPECT_EQ(outcome.Saved, QStringList({InboxFolder() + "beach 1.jsm"}));
    EXPECT_EQ(readFile(InboxFolder() + "beach.jsm"), QByteArray("mine"));
}

TEST_F(JigsawFetch, ARefusalEndsTheFetchAndLeavesTheRestWaiting)
{
    for (int i = 1; i <= 5; ++i) {
        const QString id = QString::number(i);
        // The server refuses the third: its answer is a short reply, not a file.
        addWaiting(id, QStringLiteral("j%1.jsm").arg(i),
                   i == 3 ? QByteArray("7,Jigsaw withdrawn by <b>sender</b>") : jigsawBytes(id));
    }
    // The fetch ends at the refusal. j1 and j2 are saved and acknowledged, while j3 and the two
    // behind it (three in all) stay listed. The reason text passes through unchanged, markup
    // included.
    const auto outcome = fetch();
    EXPECT_EQ(
        outcome.Messages,
        QStringList({"I'm sorry, unable to fetch jigsaw j3.jsm. Reason: Jigsaw withdrawn by <b>sender</b>"}));
    EXPECT_EQ(inboxFiles(), QStringList({"j1.jsm", "j2.jsm"}));
    EXPECT_EQ(server.countRequests(QStringLiteral("AckJigsaw")), 2);
    EXPECT_EQ(mailBox->List().size(), 3);
}

// A jigsaw that cannot be saved is named, stays waiting and holds up none
// of the jigsaws behind it.
TEST_F(JigsawFetch, AFileTheGameCannotOpenIsNeitherWrittenNorAcknowledged)
{
    QByteArray damaged = jigsawBytes(QStringLiteral("Broken"));
    damaged.truncate(5000); // the header promises sections beyond the end
    addWaiting(QStringLiteral("1"), QStringLiteral("broken.jsm"), damaged);
    addWaiting(QStringLiteral("2"), QStringLiteral("after.jsm"), jigsawBytes(QStringLiteral("After")));
    // The damaged file gives the only message and stays waiting under emailid 1. after.jsm, queued
    // behind it, is still saved and acknowledged.
    const auto outcome = fetch();
    ASSERT_EQ(outcome.Messages.size(), 1);
    EXPECT_TRUE(outcome.Messages[0].startsWith("Jigsaw ")) << outcome.Messages[0].toStdString();
    EXPECT_TRUE(outcome.Messages[0].endsWith("Please try fetching it again."));
    EXPECT_EQ(inboxFiles(), QStringList({"after.jsm"}));
    EXPECT_EQ(server.countRequests(QStringLiteral("AckJigsaw")), 1);
    ASSERT_EQ(mailBox->List().size(), 1);
    EXPECT_EQ(ListValue(mailBox->List()[0], QStringLiteral("emailid:")), QStringLiteral("1"));
}

// Names longer than a file system takes are cut before ".jsm", never inside
// a character, and the jigsaws behind them follow.
TEST_F(JigsawFetch, ALongNameIsShortenedAndTheRestFollow)
{
    const QString accented(150, QChar(0x00E9)); // 300 bytes of UTF-8
    // The 300 ASCII characters are cut to 200. The 150 accented characters (300 bytes) keep 100 of
    // them, which is 200 bytes, and gain ".jsm" although the server name had none.
    addWaiting(QStringLiteral("1"), QString(300, u'n') + QStringLiteral(".jsm"), jigsawBytes("Long"));
    addWaiting(QStringLiteral("2"), accented, jigsawBytes("Accented"));
    addWaiting(QStringLiteral("3"), QStringLiteral("after.jsm"), jigsawBytes("After"));
    const auto outcome = fetch();
    EXPECT_TRUE(outcome.Messages.isEmpty()) << outcome.Messages.join(u'\n').toStdString();
    EXPECT_EQ(outcome.Saved, QStringList({InboxFolder() + QString(200, u'n') + QStringLiteral(".jsm"),
                                          InboxFolder() + accented.left(100) + QStringLiteral(".jsm"),
                                          InboxFolder() + QStringLiteral("after.jsm")}));
    EXPECT_EQ(server.countRequests(QStringLiteral("AckJigsaw")), 3);
    EXPECT_TRUE(mailBox->List().isEmpty());
}

// The part before ".jsm" keeps at most 200 bytes of UTF-8, cut before a
// character that would pass them, never inside it: a 4-byte character (two
// UTF-16 units) is kept whole or dropped whole.
TEST(InboxFileName, IsCutBeforeACharacterThatPassesTheLimit)
{
    const QString emoji = QString::fromUcs4(U"\U0001F600"); // 4 bytes, a surrogate pair
    const QString euro(QChar(0x20AC));                      // 3 bytes
    const QString acute(QChar(0x00E9));                     // 2 bytes
    const auto n = [](int count) { return QString(count, u'n'); };
    const struct {
        const char* name;
        QString serverName;
        QString saved;
    } cases[] = {
        {"ASCII past the limit", n(300) + ".jsm", n(200) + ".jsm"},
        {"2 bytes across the limit", n(199) + acute + "x.jsm", n(199) + ".jsm"},
        {"3 bytes across the limit", n(198) + euro + "x.jsm", n(198) + ".jsm"},
        {"4 bytes ending at the limit", n(196) + emoji + "x.jsm", n(196) + emoji + ".jsm"},
        {"4 bytes, 1 past the limit", n(197) + emoji + "x.jsm", n(197) + ".jsm"},
        {"4 bytes, 2 past the limit", n(198) + emoji + "x.jsm", n(198) + ".jsm"},
        {"4 bytes, 3 past the limit", n(199) + emoji + "x.jsm", n(199) + ".jsm"},
        {"4-byte characters only", emoji.repeated(60) + ".jsm", emoji.repeated(50) + ".jsm"},
        {"without .jsm", n(197) + emoji, n(197) + ".jsm"},
    };
    // Each case is measured against a 200-byte budget. For example, 197 n's plus a 4-byte emoji
    // would need 201 bytes, so the emoji is dropped whole and 197 n's remain. With 196 n's the
    // emoji needs exactly 200 and stays. Sixty emojis are 240 bytes, of which 50 (200 bytes) fit.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString saved = SafeInboxFileName(c.serverName);
        EXPECT_EQ(saved.toStdString(), c.saved.toStdString());
        // Whole characters only: the name survives a trip through UTF-8.
        EXPECT_EQ(QString::fromUtf8(saved.toUtf8()), saved);
        // 204 is the 200-byte budget plus the four bytes of ".jsm".
        EXPECT_LE(saved.toUtf8().size(), 204);
    }
}

TEST_F(JigsawFetch, HostileFileNamesAllLandInsideTheInbox)
{
    // Each case drops any path part before either kind of slash, removes leading dots, strips
    // control characters and colons, and adds ".jsm" when missing. A name left empty becomes
    // "jigsaw". The empty name gets "jigsaw 1" because ".." already took "jigsaw.jsm".
    const struct {
        const char* serverName;
        const char* saved;
    } cases[] = {
        {"../x", "x.jsm"},
        {"..", "jigsaw.jsm"},
        {"", "jigsaw 1.jsm"},
        {"a/b\\c.jsm", "c.jsm"},
        {".hidden", "hidden.jsm"},
        {"name", "name.jsm"},
        {"tab\tbell\a:colon.jsm", "tabbellcolon.jsm"},
        {"/etc/passwd", "passwd.jsm"},
        {"..\\..\\up.jsm", "up.jsm"},
    };
    int id = 0;
    for (const auto& c : cases)
        addWaiting(QString::number(++id), QString::fromUtf8(c.serverName), jigsawBytes(QStringLiteral("T")));
    const auto outcome = fetch();
    EXPECT_TRUE(outcome.Messages.isEmpty()) << outcome.Messages.join(u'\n').toStdString();
    // Saved follows the waiting order, so entry i matches case i.
    ASSERT_EQ(outcome.Saved.size(), std::size(cases));
    for (qsizetype i = 0; i < outcome.Saved.size(); ++i) {
        const QFileInfo saved(outcome.Saved[i]);
        EXPECT_EQ(saved.fileName(), QString::fromUtf8(cases[i].saved)) << cases[i].serverName;
        // Comparing canonical paths checks the real folder, so a name that climbed out with ".."
        // would show.
        EXPECT_EQ(saved.dir().canonicalPath(), QDir(InboxFolder()).canonicalPath()) << cases[i].serverName;
    }
    // The two names that climbed with ".." left no file in the jigsaws folder.
    EXPECT_EQ(QDir(JigsawsFolder()).entryList({"x.jsm", "up.jsm"}, QDir::Files), QStringList());
}

TEST_F(JigsawFetch, StopDuringADownloadSavesNothingAndSaysNothing)
{
    addWaiting(QStringLiteral("1"), QStringLiteral("slow.jsm"), jigsawBytes(QStringLiteral("Slow")));
    // The list is read before the server turns slow, so only the download is held.
    ASSERT_TRUE(mailBox->GetJigsawList(true).Success);
    server.setBehaviour(TTestMailServer::Behaviour::Slow);
    TJigsawFetch fetcher(*mailBox, {});
    const StoppedFetch stopped = fetchStoppedWhileHeld(fetcher);
    EXPECT_TRUE(stopped.reached) << "stopped before the download was asked";
    EXPECT_TRUE(stopped.heldAtReturn) << "the fetch waited for the server's answer";
    EXPECT_TRUE(stopped.outcome.Stopped);
    EXPECT_TRUE(stopped.outcome.Messages.isEmpty());
    EXPECT_TRUE(inboxFiles().isEmpty());
    // The jigsaw is still listed, since nothing was acknowledged.
    EXPECT_EQ(mailBox->List().size(), 1);
}

TEST_F(JigsawFetch, NoAnswerSaysSoAndAReplyBeyondTheCapIsRefusedBySize)
{
    // One byte over MaxJigsawBytes, so the refusal message must name the cap.
    addWaiting(QStringLiteral("1"), QStringLiteral("huge.jsm"),
               QByteArray(TMailBox::MaxJigsawBytes + 1, 'j'));
    auto outcome = fetch();
    ASSERT_EQ(outcome.Messages.size(), 1);
    EXPECT_TRUE(outcome.Messages[0].startsWith("I'm sorry, unable to fetch jigsaw huge.jsm. Reason: "));
    EXPECT_TRUE(outcome.Messages[0].contains(QString::number(TMailBox::MaxJigsawBytes)));
    EXPECT_TRUE(inboxFiles().isEmpty());
    EXPECT_EQ(mailBox->List().size(), 1);

    ASSERT_TRUE(mailBox->GetJigsawList(true).Success);
    // With the server answering a 500 status, the fetch reports only the transport message.
    server.setBehaviour(TTestMailServer::Behaviour::HttpError);
    TJigsawFetch fetcher(*mailBox, {});
    outcome = fetcher.FetchJigsaws();
    EXPECT_EQ(outcome.Messages, QStringList({MailText::Transport}));
}

TEST_F(JigsawFetch, AFullDiskLeavesNoFileAndTheJigsawWaiting)
{
    addWaiting(QStringLiteral("1"), QStringLiteral("beach.jsm"), jigsawBytes(QStringLiteral("Beach")));
    addWaiting(QStringLiteral("2"), QStringLiteral("rose.jsm"), jigsawBytes(QStringLiteral("Rose")));
    TJigsawFetch::TOutcome outcome;
    {
        // While full is in scope, written files are limited to 1000 bytes, well under a sample
        // jigsaw. active() confirms the limit took hold before fetching.
        const FileSizeLimit full(1000);
        ASSERT_TRUE(full.active());
        outcome = fetch();
    }
    // Each jigsaw is named: one failure does not hide the others.
    EXPECT_EQ(outcome.Messages, QStringList({FetchText::WriteFailed(InboxFolder() + "beach.jsm"),
                                             FetchText::WriteFailed(InboxFolder() + "rose.jsm")}));
    EXPECT_TRUE(inboxFiles().isEmpty()) << inboxFiles().join(u',').toStdString();
    // Nothing is acknowledged and both jigsaws stay listed, so a later fetch can try them again.
    EXPECT_EQ(server.countRequests(QStringLiteral("AckJigsaw")), 0);
    EXPECT_EQ(mailBox->List().size(), 2);
}

// A jigsaw the writer refuses is named with the writer's reason: here the in
// box renamed while the jigsaw came. Nothing is left in the folder under its
// new name, and the jigsaw waits on the server.
TEST_F(JigsawFetch, AJigsawTheWriterRefusesIsNamedWithItsReason)
{
    addWaiting(QStringLiteral("1"), QStringLiteral("beach.jsm"), jigsawBytes(QStringLiteral("Beach")));
    const QString inbox = InboxFolder();
    // The inbox path ends in a separator, which chopped(1) removes before " moved" is added.
    const QString moved = inbox.chopped(1) + QStringLiteral(" moved");
    TJigsawFetch::THooks hooks;
    // The hook moves the inbox the first time it is called, while the download is under way, so
    // the writer finds its folder gone. Returning true lets the fetch go on.
    hooks.Progress = [&](int64_t, int64_t, const QString&) {
        if (QFileInfo::exists(inbox))
            EXPECT_TRUE(QDir().rename(inbox, moved));
        return true;
    };
    const TJigsawFetch::TOutcome outcome = fetch(std::move(hooks));
    ASSERT_EQ(outcome.Messages.size(), 1);
    EXPECT_TRUE(outcome.Messages[0].startsWith(
        QStringLiteral("File %1 could not be written. ").arg(inbox + QStringLiteral("beach.jsm"))));
    EXPECT_TRUE(outcome.Messages[0].contains(QStringLiteral("is not there (it was removed or renamed)")))
        << outcome.Messages[0].toStdString();
    // The renamed folder is empty: the writer left no partial file behind.
    EXPECT_TRUE(QDir(moved).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_EQ(server.countRequests(QStringLiteral("AckJigsaw")), 0);
    EXPECT_EQ(mailBox->List().size(), 1);
    QDir(moved).removeRecursively();
}

// Stop reaches the acknowledgement and the list refresh after it as it
// reaches a download: a server gone silent after the acknowledgement request
// does not keep the fetch waiting, and the fetch goes no further.
TEST_F(JigsawFetch, StopWhenTheServerGoesSilentAfterTheAcknowledgementRequest)
{
    // Runs once with the acknowledgement held and once with the list refresh after it held. Each
    // pass sets up two fresh waiting jigsaws.
    for (const char* task : {"AckJigsaw", "GetJigsawList"}) {
        SCOPED_TRACE(task);
        QDir(InboxFolder()).removeRecursively();
        addWaiting(QStringLiteral("1"), QStringLiteral("quiet.jsm"), jigsawBytes(QStringLiteral("Quiet")));
        addWaiting(QStringLiteral("2"), QStringLiteral("next.jsm"), jigsawBytes(QStringLiteral("Next")));
        ASSERT_TRUE(mailBox->GetJigsawList(true).Success);
        // Downloads are counted as a difference because the server's request log carries over from
        // the first pass.
        const int downloadsBefore = server.countRequests(QStringLiteral("GetJigsaw"));
        server.setSlowTask(QString::fromLatin1(task));
        TJigsawFetch fetcher(*mailBox, {});
        const StoppedFetch stopped = fetchStoppedWhileHeld(fetcher);
        const int downloads = server.countRequests(QStringLiteral("GetJigsaw")) - downloadsBefore;
        // Clears the slow task and frees the held answer before the checks, so the next pass
        // starts with a server that answers.
        server.setSlowTask({});
        server.releaseSlow();
        EXPECT_TRUE(stopped.reached) << "stopped before the slow task was asked";
        EXPECT_TRUE(stopped.heldAtReturn) << "the fetch waited for the server's answer";
        EXPECT_TRUE(stopped.outcome.Stopped);
        EXPECT_TRUE(stopped.outcome.Messages.isEmpty()) << stopped.outcome.Messages.join(u'\n').toStdString();
        EXPECT_EQ(inboxFiles(), QStringList({"quiet.jsm"}));
        EXPECT_EQ(downloads, 1) << "the next jigsaw was asked for after Stop";
        // The acknowledgement reached the server before it went silent.
        EXPECT_EQ(server.waitingCount(Jo.User), 1);
        // Empties the waiting list so the second pass counts only its own two jigsaws.
        server.clearWaiting();
    }
}

// A fetch after a stopped one starts afresh: what it saves it acknowledges,
// and nothing is left waiting on the server.
TEST_F(JigsawFetch, AfterAStopTheNextFetchAcknowledgesWhatItSaves)
{
    for (int i = 1; i <= 3; ++i)
        addWaiting(QString::number(i), QStringLiteral("j%1.jsm").arg(i), jigsawBytes(QString::number(i)));
    ASSERT_TRUE(mailBox->GetJigsawList(true).Success);
    // Holding the first acknowledgement means j1 is saved and its acknowledgement reaches the
    // server. The stop then comes before j2 is asked for, so two stay waiting.
    server.setSlowTask(QStringLiteral("AckJigsaw"));
    TJigsawFetch fetcher(*mailBox, {});
    const StoppedFetch stopped = fetchStoppedWhileHeld(fetcher);
    server.setSlowTask({});
    server.releaseSlow();
    ASSERT_TRUE(stopped.reached);
    ASSERT_TRUE(stopped.outcome.Stopped);
    EXPECT_EQ(server.waitingCount(Jo.User), 2);

    // The same fetch again, as the transfer dialog's next one would.
    ASSERT_TRUE(mailBox->GetJigsawList(true).Success);
    const int acknowledgedBefore = server.countRequests(QStringLiteral("AckJigsaw"));
    // The same fetcher is reused, so a stopped fetcher must not stay stopped into its next
    // FetchJigsaws.
    const auto outcome = fetcher.FetchJigsaws();
    EXPECT_FALSE(outcome.Stopped);
    EXPECT_TRUE(outcome.Messages.isEmpty()) << outcome.Messages.join(u'\n').toStdString();
    EXPECT_EQ(outcome.Saved, QStringList({InboxFolder() + "j2.jsm", InboxFolder() + "j3.jsm"}));
    EXPECT_EQ(server.countRequests(QStringLiteral("AckJigsaw")) - acknowledgedBefore, 2);
    EXPECT_EQ(server.waitingCount(Jo.User), 0);
    EXPECT_TRUE(mailBox->List().isEmpty());
    EXPECT_EQ(inboxFiles(), QStringList({"j1.jsm", "j2.jsm", "j3.jsm"}));
}
