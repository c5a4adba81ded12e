/*
 * Tests TRecentFiles, the list of recent files: Add puts a path on top, or moves it there if it is
 * already listed, and drops the bottom entry once eight are shown. Remove takes out the first
 * visible entry with a path and closes the gap. Entry is 1-based, only visible entries count, and
 * each Caption is "&" plus the entry's position, renumbered as entries move.
 */
#include "core/RecentFiles.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

const QString Root = QStringLiteral("/data/Jigsaws/");

// The paths of the entries in use, from the top.
QStringList shownPaths(const TRecentFiles& mru)
{
    QStringList paths;
    // Hidden entries are skipped, so the result is the shown list from the top, with no gaps.
    for (int i = 1; i <= TRecentFiles::Count; ++i)
        if (mru.Entry(i).Visible)
            paths << mru.Entry(i).Path;
    return paths;
}

QStringList captions(const TRecentFiles& mru)
{
    QStringList list;
    for (int i = 1; i <= TRecentFiles::Count; ++i)
        if (mru.Entry(i).Visible)
            list << mru.Entry(i).Caption;
    return list;
}

// A list filled with /data/Jigsaws/1.jsm .. n.jsm, n on top.
TRecentFiles filled(int n)
{
    TRecentFiles mru;
    for (int i = 1; i <= n; ++i)
        mru.Add(Root + QString::number(i) + ".jsm", "T" + QString::number(i), Root);
    return mru;
}

} // namespace

TEST(RecentFiles, OpeningAgainMovesTheEntryToTheTopAndANewOnePushesTheLastOff)
{
    TRecentFiles mru = filled(8);
    EXPECT_EQ(shownPaths(mru).first(), Root + "8.jsm");
    EXPECT_TRUE(mru.BreakVisible());

    // Entry 3 (6.jsm) moves to the top, entries 1 and 2 down one; 4 to 8 stay.
    const QStringList before = shownPaths(mru);
    // Before: 8,7,6,5,4,3,2,1. Adding 6.jsm again gives 6,8,7,5,4,3,2,1, with no duplicate and
    // nothing below its old place moved.
    mru.Add(Root + "6.jsm", "T6", Root);
    const QStringList after = shownPaths(mru);
    EXPECT_EQ(after.mid(0, 3), QStringList({before[2], before[0], before[1]}));
    EXPECT_EQ(after.mid(3), before.mid(3));
    EXPECT_EQ(captions(mru).mid(0, 3), QStringList({"&1 T6", "&2 T8", "&3 T7"}));

    // With eight shown, the new path goes on top and the bottom entry, 1.jsm, drops off.
    mru.Add(Root + "9.jsm", "T9", Root);
    EXPECT_EQ(shownPaths(mru).size(), 8);
    EXPECT_EQ(shownPaths(mru).first(), Root + "9.jsm");
    EXPECT_FALSE(shownPaths(mru).contains(Root + "1.jsm"));
}

TEST(RecentFiles, TitlesNameTheirFolderOutsideTheRoot)
{
    struct TCase {
        const char* path;
        const char* title;
        const char* caption;
        const char* storedTitle;
    };
    // A file in a subfolder of Root gets that subfolder in its caption and stored title. An empty
    // title shows the capitalised file name but stays empty. An ampersand is doubled only in the
    // caption.
    const TCase cases[] = {
        {"/data/Jigsaws/cat.jsm", "Cat", "&1 Cat", "Cat"},
        {"/data/Jigsaws/Animals/cat.jsm", "Cat", "&1 Animals/Cat", "Animals/Cat"},
        {"/data/Jigsaws/Animals/cat.jsm", "", "&1 Cat.jsm", ""},
        {"/data/Jigsaws/zebra stripes.jsm", "", "&1 Zebra stripes.jsm", ""},
        {"/data/Jigsaws/tom.jsm", "Tom & Jerry", "&1 Tom && Jerry", "Tom & Jerry"},
    };
    for (const TCase& c : cases) {
        TRecentFiles mru;
        mru.Add(c.path, c.title, Root);
        EXPECT_EQ(mru.Entry(1).Caption, c.caption) << c.path;
        EXPECT_EQ(mru.Entry(1).Title, c.storedTitle) << c.path;
        EXPECT_EQ(mru.Entry(1).Hint, c.path);
    }
}

TEST(RecentFiles, RemovalTakesTheFirstEntryInUseAndMovesTheRestUp)
{
    TRecentFiles mru = filled(4); // 4, 3, 2, 1
    // The same path twice (the list of an older file may hold it so).
    mru.Items[3].Path = Root + "3.jsm";
    mru.Remove(Root + "3.jsm");
    EXPECT_EQ(shownPaths(mru), QStringList({Root + "4.jsm", Root + "2.jsm", Root + "3.jsm"}));
    EXPECT_EQ(captions(mru), QStringList({"&1 T4", "&2 T2", "&3 T1"}));
    EXPECT_TRUE(mru.BreakVisible());

    // A hidden entry with the path is not a match.
    mru.Items[4].Path = Root + "gone.jsm";
    mru.Remove(Root + "gone.jsm");
    EXPECT_EQ(shownPaths(mru).size(), 3);

    mru.Remove(Root + "4.jsm");
    mru.Remove(Root + "2.jsm");
    mru.Remove(Root + "3.jsm");
    EXPECT_TRUE(shownPaths(mru).isEmpty());
    EXPECT_TRUE(mru.BreakVisible());
}
