#include "OnlineTestSupport.h"
#include "TestMailServer.h"

#include "online/WebUpdate.h"

#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

namespace {

const QByteArray GoodNews = "Tessellora news\r\n"
                            "format 1\r\n"
                            "LatestM=7.45\r\n"
                            "LastM7=7.45\r\n"
                            "MsgId:1,46000;MsgChk:1;Title:Hello;Body:<p>New pieces</p>\r\n"
                            "MsgId:-3;MsgChk:1;Title:UpdRateChk;Body:30\r\n";
const QByteArray OldNews =
    "old\nnews\nLatestM=7.41\nMsgId:8;MsgChk:1;Title:Old\nMsgId:9;MsgChk:1;Title:Older\n";

QByteArray savedNews()
{
    QFile file(TWebUpdate::VersionFilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void saveNews(const QByteArray& text)
{
    QFile file(TWebUpdate::VersionFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

class NewsThread : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFile::remove(TWebUpdate::VersionFilePath());
        news = std::make_unique<TWebUpdate>(server.baseUrl());
        news->SetNotices(&notices);
        news->SetToday([] { return TestToday; });
    }
    void TearDown() override
    {
        EXPECT_TRUE(news->StopAndWait(PassDeadlineMs)); // a stop at a silent server has its own test
        news.reset();
        QFile::remove(TWebUpdate::VersionFilePath());
    }
    int downloads() const { return server.countRequests(QStringLiteral("/patches/version.txt")); }
    bool noticeShown() const { return !notices.Shown.isEmpty(); }

    TTestMailServer server;
    RecordingNotices notices;
    std::unique_ptr<TWebUpdate> news;
};

} // namespace

TEST_F(NewsThread, FetchesOnScheduleAndCountsTheNews)
{
    server.setNews(GoodNews);
    news->ChkIndex = 2;
    news->ChkDays = 10;
    news->LastChk = TestToday - 10;
    news->Start();
    ASSERT_TRUE(waitUntil([&] { return noticeShown(); }));
    EXPECT_EQ(downloads(), 1);
    EXPECT_EQ(notices.Shown.first().Name, u"MsgBtn");
    EXPECT_TRUE(notices.Shown.first().Visible);
    EXPECT_EQ(notices.Shown.first().Hint, u"You have 1 unread message");
    QByteArray lf = GoodNews;
    lf.replace("\r\n", "\n");
    EXPECT_EQ(savedNews(), lf); // every line ends with a line feed
    QMutexLocker lock(&news->DataLock);
    EXPECT_EQ(news->LastChk, TestToday);
    // The control message was obeyed once.
    EXPECT_EQ(news->ChkDays, 30);
    EXPECT_EQ(news->IdsRead, u"-3");
    EXPECT_EQ(news->LatestMinor, 45);
}

TEST_F(NewsThread, NotDueMeansNoDownloadButTheSavedNewsCounts)
{
    saveNews(OldNews);
    server.setNews(GoodNews);
    news->ChkIndex = 2;
    news->ChkDays = 10;
    news->LastChk = TestToday - 9;
    news->Start();
    ASSERT_TRUE(waitUntil([&] { return noticeShown(); }));
    EXPECT_EQ(notices.Shown.first().Hint, u"You have 2 unread messages");
    EXPECT_EQ(downloads(), 0);
    EXPECT_EQ(savedNews(), OldNews);
}

TEST_F(NewsThread, FailedAnswersNeverReplaceTheSavedNews)
{
    struct Case {
        const char* name;
        QByteArray body;
        int status;
        TTestMailServer::Behaviour behaviour;
    };
    const Case cases[] = {
        {"404 page", QByteArray(), 404, TTestMailServer::Behaviour::Normal},
        {"server error", QByteArray(), 200, TTestMailServer::Behaviour::HttpError},
        {"dropped", GoodNews, 200, TTestMailServer::Behaviour::Drop},
        {"not a version file", "<html><body>Welcome to the hotel wifi</body></html>", 200,
         TTestMailServer::Behaviour::Normal},
        {"longer than the cap", GoodNews + QByteArray(TWebUpdate::MaxNewsBytes, 'x'), 200,
         TTestMailServer::Behaviour::Normal},
    };
    for (const Case& c : cases) {
        saveNews(OldNews);
        server.setNews(c.body, c.status);
        server.setBehaviour(c.behaviour);
        QString message;
        EXPECT_FALSE(news->Download(&message)) << c.name;
        EXPECT_FALSE(message.isEmpty()) << c.name;
        EXPECT_FALSE(news->Downloaded) << c.name;
        EXPECT_EQ(savedNews(), OldNews) << c.name;
    }
    server.setBehaviour(TTestMailServer::Behaviour::Normal);
    server.setNews(GoodNews);
    EXPECT_TRUE(news->Download());
    EXPECT_TRUE(news->Downloaded);
}

TEST_F(NewsThread, A404KeepsTheOldNewsAndTheScheduleAndDoesNotSpin)
{
    saveNews(OldNews);
    server.setNews(QByteArray(), 404);
    news->ChkIndex = 2;
    news->ChkDays = 0; // every pass is due
    news->LastChk = 5;
    news->Start();
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 1500) {
        news->WakeUp();
        processEventsFor(10);
    }
    ASSERT_TRUE(waitUntil([&] { return downloads() >= 1; }));
    EXPECT_LE(downloads(), 3);
    EXPECT_EQ(savedNews(), OldNews);
    QMutexLocker lock(&news->DataLock);
    EXPECT_EQ(news->LastChk, 5);
    EXPECT_FALSE(news->Downloaded);
}

TEST_F(NewsThread, ControlMessageIsObeyedOnlyOnce)
{
    server.setNews(GoodNews);
    news->ChkIndex = 1;
    news->Start();
    ASSERT_TRUE(waitUntil([&] { return noticeShown(); }));
    {
        QMutexLocker lock(&news->DataLock);
        EXPECT_EQ(news->ChkDays, 30);
        EXPECT_EQ(news->ChkIndex, 2);
        // The player then chooses another schedule in the news dialog.
        news->ChkDays = 4;
        news->ChkIndex = 1;
    }
    news->WakeUp();
    ASSERT_TRUE(waitUntil([&] { return notices.Shown.size() == 2; }));
    QMutexLocker lock(&news->DataLock);
    EXPECT_EQ(news->ChkDays, 4);
    EXPECT_EQ(news->ChkIndex, 1);
    EXPECT_EQ(news->IdsRead, u"-3");
}

TEST_F(NewsThread, NeverScheduleStillCountsAndSleeps)
{
    saveNews(OldNews);
    server.setNews(GoodNews);
    news->ChkIndex = 0;
    QElapsedTimer timer;
    timer.start();
    news->Start();
    ASSERT_TRUE(waitUntil([&] { return noticeShown(); }));
    EXPECT_GE(timer.elapsed(), 900); // the pass slept, no download having succeeded
    EXPECT_EQ(downloads(), 0);
    EXPECT_EQ(notices.Shown.first().Hint, u"You have 2 unread messages");
}

// The stop is shown by what happened, not by the clock: the thread ended
// while the server still held its answer back, so it did not wait for it.
TEST_F(NewsThread, SlowServerIsStoppedAtShutdownWithoutWaitingForItsAnswer)
{
    server.setBehaviour(TTestMailServer::Behaviour::Slow);
    news->ChkIndex = 1;
    news->Start();
    ASSERT_TRUE(waitUntil([&] { return server.heldAnswers() == 1; }));
    EXPECT_TRUE(news->StopAndWait(PassDeadlineMs));
    EXPECT_TRUE(news->isFinished());
    EXPECT_EQ(server.heldAnswers(), 1) << "the pass waited for the server's answer";
}
