/*
 * Tests TBuddies, a list of buddies held as user and name pairs. AddBuddy refuses a user already
 * present in any case. Lines gives each pair as user, Separator and name, sorted without regard to
 * case, and UserPart and NamePart split such a line again. Save writes UTF-8 with a line feed
 * after each line, and Load reads it back to the same lines. Load also drops stray carriage
 * returns the same way every time and reads anything that is no plain file as empty.
 */
#include "online/Buddies.h"

#include "common/SpecialFiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(Buddies, SortedWithoutRegardToCaseAndNoTwoUsersAlike)
{
    TBuddies buddies;
    EXPECT_TRUE(buddies.AddBuddy(QStringLiteral("zed"), QStringLiteral("Zed Z")));
    EXPECT_TRUE(buddies.AddBuddy(QStringLiteral("Ann"), QStringLiteral("Ann A")));
    EXPECT_TRUE(buddies.AddBuddy(QStringLiteral("bob"), QStringLiteral("Bob B")));
    // ANN matches Ann when case is ignored, so it is refused and the first entry is kept.
    EXPECT_FALSE(buddies.AddBuddy(QStringLiteral("ANN"), QStringLiteral("Another Ann")));
    const QString bars = TBuddies::Separator;
    EXPECT_EQ(buddies.Lines(),
              QStringList({"Ann" + bars + "Ann A", "bob" + bars + "Bob B", "zed" + bars + "Zed Z"}));
    EXPECT_EQ(TBuddies::UserPart(buddies.Lines()[1]), u"bob");
    EXPECT_EQ(TBuddies::NamePart(buddies.Lines()[1]), u"Bob B");

    // Editing may give a buddy a user name another buddy has; the list stays sorted.
    buddies.EditBuddy(QStringLiteral("ZED"), QStringLiteral("zed z"), QStringLiteral("bob"),
                      QStringLiteral("Bobby"));
    EXPECT_EQ(buddies.Lines(),
              QStringList({"Ann" + bars + "Ann A", "bob" + bars + "Bob B", "bob" + bars + "Bobby"}));
    // Deleting needs both user and name, so the other bob stays; a pair not in the list changes
    // nothing.
    buddies.DeleteBuddy(QStringLiteral("bob"), QStringLiteral("Bob B"));
    buddies.DeleteBuddy(QStringLiteral("nobody"), QString());
    EXPECT_EQ(buddies.Lines(), QStringList({"Ann" + bars + "Ann A", "bob" + bars + "Bobby"}));
}

TEST(Buddies, FileIsUtf8WithBrokenBarsAndALineFeedAfterEveryLine)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Buddies.ini"));
    TBuddies missing;
    // Loading a file that does not exist gives an empty list.
    missing.Load(path);
    EXPECT_TRUE(missing.Lines().isEmpty());

    TBuddies buddies;
    buddies.AddBuddy(QStringLiteral("jo"), QString::fromUtf8("Jo\xC3\xABl"));
    buddies.AddBuddy(QStringLiteral("al"), QStringLiteral("Al"));
    ASSERT_TRUE(buddies.Save(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // al comes first though jo was added first, because lines are written in sorted order.
    EXPECT_EQ(file.readAll(), QByteArray("al\xC2\xA6\xC2\xA6"
                                         "Al\njo\xC2\xA6\xC2\xA6"
                                         "Jo\xC3\xABl\n"));

    TBuddies again;
    again.Load(path);
    EXPECT_EQ(again.Lines(), buddies.Lines());
}

TEST(Buddies, StrayCarriageReturnsNeverShiftFromLoadToLoad)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Buddies.ini"));
    const QString bars = TBuddies::Separator;
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // One line ends in two carriage returns and a line feed, the other in one of each; both
        // load without the carriage returns.
        file.write(("jo" + bars + "Jo\r\r\nann" + bars + "Ann\r\n").toUtf8());
    }
    QStringList first;
    for (int round = 0; round < 3; ++round) {
        TBuddies buddies;
        buddies.Load(path);
        if (round == 0)
            first = buddies.Lines();
        EXPECT_EQ(buddies.Lines(), first) << "load " << round;
        ASSERT_TRUE(buddies.Save(path));
    }
    EXPECT_EQ(first, QStringList({"ann" + bars + "Ann", "jo" + bars + "Jo"}));
}

// A buddy list that is no file reads as empty at once: a named pipe would
// keep its reader waiting for a writer, a device would never end.
TEST(Buddies, AListThatIsNoFileReadsAsEmpty)
{
    QTemporaryDir dir;
    const std::vector<TNotAFile> cases = MakeNotAFiles(dir.path(), QStringLiteral("Buddies.ini"));
    for (const TNotAFile& c : cases) {
        SCOPED_TRACE(c.kind);
        TBuddies buddies;
        // A buddy added first shows that Load empties the list rather than leaving it as it was.
        buddies.AddBuddy(QStringLiteral("old"), QStringLiteral("Old"));
        PipeReaderWatch watch(cases.front().path);
        buddies.Load(c.path);
        EXPECT_FALSE(watch.readerOpened()) << "the pipe was opened";
        EXPECT_TRUE(buddies.Lines().isEmpty());
    }
}
