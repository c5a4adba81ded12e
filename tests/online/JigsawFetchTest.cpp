#include "OnlineTestSupport.h"
#include "TestMailServer.h"

#include "common/FileSizeLimit.h"

#include "core/UtilFiles.h"
#include "engine/JigFileSample.h"
#include "engine/JigHeader.h"
#include "online/JigsawFetch.h"
#include "online/MailBox.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstddef>
#include <thread>

namespace {

const TMailBoxIdentity Jo{QStringLiteral("jo"), QStringLiteral("Jo Bloggs"), QStringLiteral("jo@example.org"),
                          QStringLiteral("s3cret pw")};

QByteArray jigsawBytes(const QString& title)
{
    JigFileSample::Sample s = JigFileSample::makeSample(false);
    s.header.Title.assign(title);
    return JigFileSample::writeSample(s);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

uint32_t mysteryMark(const QByteArray& bytes)
{
    return qFromLittleEndian<uint32_t>(bytes.constData() + offsetof(TJigHeader, MysteryMark));
}

class JigsawFetch : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir(InboxFolder()).removeRecursively();
        server.addAccount({Jo.User, Jo.FullName, Jo.Email, Jo.Password, 0, true});
        mailBox = std::make_unique<TMailBox>(server.baseUrl());
        mailBox->SetNotices(&notices);
        mailBox->SetIdentityStore(&store);
        mailBox->SetIdentity(Jo);
    }
    void TearDown() override
    {
        server.releaseSlow();
        mailBox.reset();
        QDir(InboxFolder()).removeRecursively();
    }
    void addWaiting(const QString& id, const QString& fileName, const QByteArray& file, int flags = 0)
    {
        server.addWaiting(Jo.User, {id, fileName, QStringLiteral("Title ") + id, QStringLiteral("For you"),
                                    QStringLiteral("ann"), QStringLiteral("Ann Other"), file, flags});
    }
    // Fills the waiting list as the thread would, then fetches.
    TJigsawFetch::TOutcome fetch(TJigsawFetch::THooks hooks = {})
    {
        const TMailResult list = mailBox->GetJigsawList(true);
        EXPECT_TRUE(list.Success) << list.Reply.toStdString();
        TJigsawFetch fetcher(*mailBox, std::move(hooks));
        return fetcher.FetchJigsaws();
    }
    // The tasks asked of the jigsaw endpoint, in order.
    QStringList jigsawTasks() const
    {
        QStringList tasks;
        for (const auto& r : server.requests())
            if (r.Path.endsWith(QStringLiteral("getjigsaw.php")))
                tasks << TTestMailServer::formValue(r.Body, QStringLiteral("JBTask"));
        return tasks;
    }
    QStringList inboxFiles() const { return QDir(InboxFolder()).entryList(QDir::Files | QDir::Hidden); }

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
    addWaiting(QStringLiteral("1"), QStringLiteral("beach.jsm"), beach, 3);
    addWaiting(QStringLiteral("2"), QStringLiteral("rose.jsm"), small, 2);
    bool created = false;
    QStringList seenByLibrary;
    TJigsawFetch::THooks hooks;
    hooks.InboxCreated = [&] { created = true; };
    hooks.FileSaved = [&](const QString& path) {
        seenByLibrary << path;
        return QString();
    };
    const TJigsawFetch::TOutcome outcome = fetch(hooks);

    EXPECT_TRUE(outcome.Messages.isEmpty()) << outcome.Messages.join(u'\n').toStdString();
    EXPECT_TRUE(created);
    EXPECT_EQ(seenByLibrary, outcome.Saved);
    EXPECT_EQ(jigsawTasks(), QStringList({"GetJigsawList", "GetJigsaw", "AckJigsaw", "GetJigsawList",
                                          "GetJigsaw", "AckJigsaw", "GetJigsawList"}));
    const QByteArray savedBeach = readFile(InboxFolder() + "beach.jsm");
    const QByteArray savedRose = readFile(InboxFolder() + "rose.jsm");
    ASSERT_EQ(savedBeach.size(), beach.size());
    ASSERT_EQ(savedRose.size(), small.size());
    EXPECT_EQ(mysteryMark(savedBeach), mysteryMarkValue);
    EXPECT_EQ(mysteryMark(savedRose), 0u);
    EXPECT_EQ(savedRose, small);
    EXPECT_TRUE(mailBox->List().isEmpty());
    EXPECT_EQ(inboxFiles(), QStringList({"beach.jsm", "rose.jsm"}));
}

TEST_F(JigsawFetch, ANameAlreadyInTheInboxGetsANumber)
{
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

TEST_F(JigsawFetch, HostileFileNamesAllLandInsideTheInbox)
{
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
    ASSERT_EQ(outcome.Saved.size(), std::size(cases));
    for (qsizetype i = 0; i < outcome.Saved.size(); ++i) {
        const QFileInfo saved(outcome.Saved[i]);
        EXPECT_EQ(saved.fileName(), QString::fromUtf8(cases[i].saved)) << cases[i].serverName;
        EXPECT_EQ(saved.dir().canonicalPath(), QDir(InboxFolder()).canonicalPath()) << cases[i].serverName;
    }
    EXPECT_EQ(QDir(JigsawsFolder()).entryList({"x.jsm", "up.jsm"}, QDir::Files), QStringList());
}

TEST_F(JigsawFetch, StopDuringADownloadSavesNothingAndSaysNothing)
{
    addWaiting(QStringLiteral("1"), QStringLiteral("slow.jsm"), jigsawBytes(QStringLiteral("Slow")));
    ASSERT_TRUE(mailBox->GetJigsawList(true).Success);
    server.setBehaviour(TTestMailServer::Behaviour::Slow);
    TJigsawFetch fetcher(*mailBox, {});
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        fetcher.Stop();
    });
    QElapsedTimer timer;
    timer.start();
    const auto outcome = fetcher.FetchJigsaws();
    const qint64 elapsed = timer.elapsed();
    stopper.join();
    EXPECT_TRUE(outcome.Stopped);
    EXPECT_TRUE(outcome.Messages.isEmpty());
    EXPECT_TRUE(inboxFiles().isEmpty());
    EXPECT_LT(elapsed, 10000); // long before the slow answer would come
    EXPECT_EQ(mailBox->List().size(), 1);
}

TEST_F(JigsawFetch, NoAnswerSaysSoAndAReplyBeyondTheCapIsRefusedBySize)
{
    addWaiting(QStringLiteral("1"), QStringLiteral("huge.jsm"),
               QByteArray(TMailBox::MaxJigsawBytes + 1, 'j'));
    auto outcome = fetch();
    ASSERT_EQ(outcome.Messages.size(), 1);
    EXPECT_TRUE(outcome.Messages[0].startsWith("I'm sorry, unable to fetch jigsaw huge.jsm. Reason: "));
    EXPECT_TRUE(outcome.Messages[0].contains(QString::number(TMailBox::MaxJigsawBytes)));
    EXPECT_TRUE(inboxFiles().isEmpty());
    EXPECT_EQ(mailBox->List().size(), 1);

    ASSERT_TRUE(mailBox->GetJigsawList(true).Success);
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
        const FileSizeLimit full(1000);
        ASSERT_TRUE(full.active());
        outcome = fetch();
    }
    // Each jigsaw is named: one failure does not hide the others.
    EXPECT_EQ(outcome.Messages, QStringList({FetchText::WriteFailed(InboxFolder() + "beach.jsm"),
                                             FetchText::WriteFailed(InboxFolder() + "rose.jsm")}));
    EXPECT_TRUE(inboxFiles().isEmpty()) << inboxFiles().join(u',').toStdString();
    EXPECT_EQ(server.countRequests(QStringLiteral("AckJigsaw")), 0);
    EXPECT_EQ(mailBox->List().size(), 2);
}

// Stop reaches the acknowledgement and the list refresh after it as it
// reaches a download: a silent server does not keep the fetch waiting.
TEST_F(JigsawFetch, StopDuringTheAcknowledgementOrTheRefreshEndsAtOnce)
{
    for (const char* task : {"AckJigsaw", "GetJigsawList"}) {
        SCOPED_TRACE(task);
        QDir(InboxFolder()).removeRecursively();
        addWaiting(QString::fromLatin1(task), QStringLiteral("quiet.jsm"),
                   jigsawBytes(QStringLiteral("Quiet")));
        ASSERT_TRUE(mailBox->GetJigsawList(true).Success);
        server.setSlowTask(QString::fromLatin1(task));
        TJigsawFetch fetcher(*mailBox, {});
        QElapsedTimer timer;
        timer.start();
        bool reached = false;
        std::thread stopper([&] {
            while (server.heldAnswers() == 0 && timer.elapsed() < 5000)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            reached = server.heldAnswers() > 0;
            fetcher.Stop();
        });
        const auto outcome = fetcher.FetchJigsaws();
        const qint64 elapsed = timer.elapsed();
        stopper.join();
        server.setSlowTask({});
        server.releaseSlow();
        EXPECT_TRUE(reached) << "stopped before the slow task was asked";
        EXPECT_TRUE(outcome.Stopped);
        EXPECT_TRUE(outcome.Messages.isEmpty()) << outcome.Messages.join(u'\n').toStdString();
        EXPECT_EQ(inboxFiles(), QStringList({"quiet.jsm"}));
        EXPECT_LT(elapsed, 10000); // long before the held answer would come
    }
}
