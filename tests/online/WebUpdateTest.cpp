#include "online/WebUpdate.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace {

void writeVersionFile(const QByteArray& text)
{
    QFile file(TWebUpdate::VersionFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// A version file whose third line names the latest version.
QByteArray versionFile(const QByteArray& latest, const QByteArray& last7, const QByteArray& messages)
{
    return "Tessellora news\r\nformat 1\r\nLatestM=" + latest + "\r\nLastM7=" + last7 + "\r\n" + messages;
}

class WebUpdateFile : public ::testing::Test {
protected:
    void TearDown() override { QFile::remove(TWebUpdate::VersionFilePath()); }
    TWebUpdate news{QStringLiteral("http://127.0.0.1:9")};
};

} // namespace

TEST_F(WebUpdateFile, ThisBuildIsSevenFortyOne)
{
    EXPECT_EQ(news.ThisMajor, 7);
    EXPECT_EQ(news.ThisMinor, 41);
    EXPECT_FALSE(news.HaveVersionData());
}

TEST_F(WebUpdateFile, VersionsAndBuildMask)
{
    struct Case {
        QByteArray latest, last7;
        int latestMajor, latestMinor, lastMinor;
        uint32_t buildMask;
        const char* shown;
    };
    const Case cases[] = {
        {"7.5", "7.5", 7, 50, 50, 0x00, "7.50"},   // one digit means tens
        {"8.02", "7.45", 8, 2, 45, 0x00, "8.02"},  // a newer build of this series exists
        {"7.41", "7.41", 7, 41, 41, 0x10, "7.41"}, // this build is the newest of its series
        {"7.41", "7.3", 7, 41, 30, 0x10, "7.41"},
    };
    for (const Case& c : cases) {
        writeVersionFile(versionFile(c.latest, c.last7, ""));
        QStringList lines;
        ASSERT_TRUE(news.ReadVersionFile(lines));
        EXPECT_EQ(news.LatestMajor, c.latestMajor);
        EXPECT_EQ(news.LatestMinor, c.latestMinor);
        EXPECT_EQ(news.LastMinor, c.lastMinor);
        EXPECT_EQ(news.BuildMask, c.buildMask) << c.latest.constData();
        EXPECT_EQ(news.VersionMask, 0x80u);
        EXPECT_EQ(TWebUpdate::FormatVersion(news.LatestMajor, news.LatestMinor),
                  QString::fromLatin1(c.shown));
        EXPECT_TRUE(news.HaveVersionData());
    }
}

TEST_F(WebUpdateFile, MaskTest)
{
    writeVersionFile(versionFile("7.41", "7.41", "")); // BuildMask $10, VersionMask $80
    QStringList lines;
    ASSERT_TRUE(news.ReadVersionFile(lines));
    struct Case {
        const char* masks;
        bool applies;
    };
    const Case cases[] = {
        {"$11,$81", true}, {"$10,1", true},    {"0,1", false},   {"1,$100", false}, {"1,$80", true},
        {"17", true},      {"$10,$180", true}, {"$20,1", false}, {"x,1", false},    {"1,99999999999", false},
    };
    for (const Case& c : cases) {
        const QString line =
            QStringLiteral("MsgId:5,46000;MsgChk:%1;Title:T;Body:B").arg(QString::fromLatin1(c.masks));
        EXPECT_EQ(news.MessageApplies(line), c.applies) << c.masks;
    }
    EXPECT_FALSE(news.MessageApplies(QStringLiteral("MsgId:5;Title:no masks;Body:x")));

    // Builds of major 8 see what 7 does not.
    news.VersionMask = 1u << 8;
    news.BuildMask = 0;
    EXPECT_TRUE(news.MessageApplies(QStringLiteral("MsgId:6;MsgChk:1,$100;Title:T")));
}

TEST_F(WebUpdateFile, FieldsAndReadMarks)
{
    const QString line = QStringLiteral("Title:Hello there;MsgId:12,46001;MsgChk:$11,$81;Body:<b>Hi</b>");
    EXPECT_EQ(TWebUpdate::GetField(line, QStringLiteral("Title:")), u"Hello there");
    EXPECT_EQ(TWebUpdate::GetField(line, QStringLiteral("Body:")), u"<b>Hi</b>");
    EXPECT_EQ(TWebUpdate::GetField(line, QStringLiteral("Missing:")), u"");
    EXPECT_EQ(TWebUpdate::GetMsgId(line), u"12");
    EXPECT_TRUE(TWebUpdate::IsRead({"3", "12"}, line));
    EXPECT_FALSE(TWebUpdate::IsRead({"3", "1"}, line));
}

TEST_F(WebUpdateFile, CountingAndControlMessagesObeyedOnce)
{
    writeVersionFile(versionFile("7.41", "7.41",
                                 "MsgId:1;MsgChk:1;Title:A;Body:a\n"
                                 "MsgId:2;MsgChk:1;Title:B;Body:b\n"
                                 "MsgId:3;MsgChk:0,0;Title:never for 7.41 (mask 0 needs BuildMask 0)\n"
                                 "MsgId:-3;MsgChk:1;Title:UpdRateChk;Body:30\n"
                                 "MsgId:-4;MsgChk:1;Title:Other;Body:x\n"
                                 "not a message\n"));
    news.IdsRead = QStringLiteral("2");
    ASSERT_TRUE(news.CountUnread());
    EXPECT_EQ(news.UnreadCount, 1);
    EXPECT_EQ(news.ChkDays, 30);
    EXPECT_EQ(news.ChkIndex, 2);
    EXPECT_EQ(news.IdsRead, u"2,-3,-4");

    // The player's later choice is not undone by the same control message.
    news.ChkDays = 5;
    news.ChkIndex = 1;
    news.CountUnread();
    EXPECT_EQ(news.ChkDays, 5);
    EXPECT_EQ(news.ChkIndex, 1);
    EXPECT_EQ(news.IdsRead, u"2,-3,-4");
}

TEST_F(WebUpdateFile, ControlMessageBodyNotANumberGivesTenDays)
{
    writeVersionFile(versionFile("7.41", "7.41", "MsgId:-9;MsgChk:1;Title:UpdRateChk;Body:soon\n"));
    news.ChkDays = 3;
    news.ChkIndex = 0;
    EXPECT_FALSE(news.CountUnread());
    EXPECT_EQ(news.ChkDays, 10);
    EXPECT_EQ(news.ChkIndex, 2);
    EXPECT_EQ(news.IdsRead, u"-9");
}

TEST_F(WebUpdateFile, UnreadableFileStillCountsItsMessages)
{
    writeVersionFile("one\ntwo\nno key here\nMsgId:1;MsgChk:$10,$100;Title:A\nMsgId:2;MsgChk:0;Title:B\n");
    QStringList lines;
    QString message;
    EXPECT_FALSE(news.ReadVersionFile(lines, &message));
    EXPECT_EQ(message, NewsText::BadVersionData);
    EXPECT_EQ(lines.size(), 5);
    EXPECT_FALSE(news.HaveVersionData());
    // No versions read: the masks stay 0 and every message with masks applies.
    EXPECT_TRUE(news.CountUnread());
    EXPECT_EQ(news.UnreadCount, 2);
}

TEST_F(WebUpdateFile, MissingFileGivesNoMessages)
{
    QStringList lines{"old"};
    QString message;
    EXPECT_FALSE(news.ReadVersionFile(lines, &message));
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_TRUE(message.isEmpty());
    EXPECT_FALSE(news.CountUnread());
}

namespace {

// A news file of nothing but control messages, each with its own id.
QByteArray controlFlood(int lines)
{
    QByteArray messages;
    for (int i = 1; i <= lines; ++i)
        messages += "MsgId:-" + QByteArray::number(i) + ";MsgChk:1;Title:Other;Body:x\n";
    return versionFile("7.41", "7.41", messages);
}

} // namespace

TEST_F(WebUpdateFile, ControlFloodIsCountedOnceAndKeepsFewReadIds)
{
    writeVersionFile(controlFlood(35000));
    news.IdsRead = QStringLiteral("1,2");
    for (int count = 0; count < 40; ++count)
        news.CountUnread();
    const QStringList ids = news.IdsRead.split(u',');
    EXPECT_LE(ids.size(), TWebUpdate::MaxReadIds);
    EXPECT_EQ(news.UnreadCount, 0);
    // The file's first control messages are obeyed once and stay read; the
    // rest are ignored, count after count.
    EXPECT_TRUE(ids.contains(QStringLiteral("-1")));
    EXPECT_TRUE(ids.contains(QStringLiteral("-%1").arg(TWebUpdate::MaxControlMessagesPerFile)));
    EXPECT_FALSE(ids.contains(QStringLiteral("-%1").arg(TWebUpdate::MaxControlMessagesPerFile + 1)));
    EXPECT_EQ(ids.size(), TWebUpdate::MaxControlMessagesPerFile + 2);
}

TEST_F(WebUpdateFile, OrdinaryMessagesCountAgainstTheReadIdsOfLongLists)
{
    QByteArray messages;
    for (int i = 1; i <= 20000; ++i)
        messages += "MsgId:" + QByteArray::number(i) + ";MsgChk:1;Title:T\n";
    writeVersionFile(versionFile("7.41", "7.41", messages));
    QStringList read;
    for (int i = 1; i <= 400; ++i)
        read << QString::number(i);
    news.IdsRead = read.join(u',');
    ASSERT_TRUE(news.CountUnread());
    EXPECT_EQ(news.UnreadCount, 20000 - 400);
}

TEST(WebUpdateReadIds, SettingsValueKeepsTheNewestIds)
{
    QStringList ids;
    for (int i = 0; i < TWebUpdate::MaxReadIds + 300; ++i)
        ids << QString::number(i);
    const QStringList kept = TWebUpdate::BoundReadIds(ids.join(u',')).split(u',');
    ASSERT_EQ(kept.size(), TWebUpdate::MaxReadIds);
    EXPECT_EQ(kept.front(), QString::number(300));
    EXPECT_EQ(kept.back(), ids.back());
    EXPECT_EQ(TWebUpdate::BoundReadIds(QStringLiteral("1,2")), u"1,2");
}

// Ids added to a full list push out exactly as many of the oldest, whichever
// way the control messages are acted on.
TEST_F(WebUpdateFile, ActedOnControlMessagesPushOutTheOldestReadIds)
{
    const QByteArray controls = "MsgId:-1;MsgChk:1;Title:Other;Body:x\n"
                                "MsgId:-2;MsgChk:1;Title:Other;Body:x\n";
    writeVersionFile(versionFile("7.41", "7.41", controls));
    QStringList full;
    for (int i = 1; i <= TWebUpdate::MaxReadIds; ++i)
        full << QString::number(i);
    struct Case {
        const char* name;
        std::function<void(TWebUpdate&)> act;
    };
    const Case cases[] = {
        {"counting the file", [](TWebUpdate& web) { web.CountUnread(); }},
        {"asking for each message",
         [&controls](TWebUpdate& web) {
             for (const QByteArray& line : controls.split('\n'))
                 web.MessageApplies(QString::fromLatin1(line));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        news.IdsRead = full.join(u',');
        c.act(news);
        const QStringList kept = news.IdsRead.split(u',');
        ASSERT_EQ(kept.size(), TWebUpdate::MaxReadIds);
        EXPECT_EQ(kept.front(), u"3");
        EXPECT_EQ(kept.mid(kept.size() - 3), (QStringList{full.back(), "-1", "-2"}));
    }
}

TEST_F(WebUpdateFile, ACountAskedToStopEndsWithoutReadingOn)
{
    QByteArray messages;
    for (int i = 1; i <= 1000; ++i)
        messages += "MsgId:" + QByteArray::number(i) + ";MsgChk:1;Title:T\n";
    writeVersionFile(versionFile("7.41", "7.41", messages));
    news.Terminate(); // closing has begun
    EXPECT_FALSE(news.CountUnread());
    EXPECT_EQ(news.UnreadCount, 0);
}
