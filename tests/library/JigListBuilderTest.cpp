// The maker's tool that writes a new list of supplied jigsaws for a folder of
// pictures, merges the picture database into it and updates single entries.

#include "library/JigListBuilder.h"
#include "common/FileSizeLimit.h"
#include "common/PictureFixtures.h"
#include "core/Util.h"
#include "library/InstallJigsaws.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <vector>

// Tests the list builder: finding pictures, drawing a new list, drawing the styles of an existing
// list again, merging the tab-separated picture database and setting one entry's four numbers.
// Draws come from the global RandSeed together with a TJigListDraw whose Counter moves on once per
// entry, so setting RandSeed first makes each run repeat and lets a test predict the draws. Lists
// are read back with TJigListReader or by splitting on line ends, and each list written back uses
// CRLF. The JigListFiles fixture writes pictures as small files whose bytes name them, and one
// test checks that a failed save leaves the list and the pictures as they were.
TEST(JigListBuilder, ThirteenPicturesGiveSeedsInOrderAndOneSpecialStyleABlock)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    QDir().mkpath(folder + QStringLiteral("Animals"));
    QStringList names;
    // Twelve names, pic00 to pic11, plus one in a subfolder make thirteen, enough for both blocks
    // of style checks.
    for (int i = 0; i < 12; ++i)
        names << QStringLiteral("pic%1.jpg").arg(i, 2, 10, QChar(u'0'));
    names << QStringLiteral("Animals/big_cat.jpg");
    for (const QString& name : names) {
        // Opening for writing creates an empty file, which is all FindJigListPictures needs.
        QFile file(folder + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QDir().mkpath(folder + QStringLiteral("folder.jpg")); // a folder is no picture
    const QStringList pictures = FindJigListPictures(folder);
    ASSERT_EQ(pictures.size(), 13);
    EXPECT_EQ(pictures.first(), QStringLiteral("Animals/big_cat.jpg")); // sorted by name

    for (uint32_t seed : {1u, 77u, 123456u}) {
        // RandSeed is set before each new draw, so each seed gives its own repeatable list.
        RandSeed = seed;
        TJigListDraw draw;
        TJigListReader reader(NewJigListText(pictures, draw));
        std::vector<int64_t> styles;
        for (int64_t i = 0; !reader.AtEnd(); ++i) {
            const QString name = QString::fromUtf8(reader.ReadLine());
            // Each entry is its name line, then pieces, oddness, seed and style, a space, and the
            // title.
            const auto pieces = reader.ReadNumber(), oddness = reader.ReadNumber(),
                       index = reader.ReadNumber(), style = reader.ReadNumber();
            ASSERT_TRUE(pieces && oddness && index && style);
            // In a new list the seed field is the entry's position: 0, 1, 2 and so on.
            EXPECT_EQ(*index, i);
            EXPECT_GE(*pieces, 100);
            EXPECT_LE(*pieces, 549);
            EXPECT_NE(std::find(OddnessTable.begin(), OddnessTable.end(), *oddness), OddnessTable.end());
            styles.push_back(*style);
            reader.SkipChar();
            const QString title = QString::fromUtf8(reader.ReadLine());
            if (i == 0) {
                EXPECT_EQ(name, QStringLiteral("Animals/big_cat"));
                // The title is the name's last part with its underscores turned into spaces.
                EXPECT_EQ(title, QStringLiteral("big cat"));
            }
            bool truncated = false;
            // A new entry's description is its title followed by CRLF.
            EXPECT_EQ(QString::fromUtf8(reader.ReadDescription(jigListDescriptionChars, truncated)),
                      title + QStringLiteral("\r\n"));
        }
        ASSERT_EQ(styles.size(), 13u);
        // For every seed tried, the first entry has style 1.
        EXPECT_EQ(styles[0], 1);
        const auto specials = [&](size_t from, size_t to) {
            return std::count_if(styles.begin() + from, styles.begin() + to,
                                 [](int64_t s) { return s != 1; });
        };
        EXPECT_EQ(specials(1, 6), 1);  // entries 2 to 6
        EXPECT_EQ(specials(7, 12), 1); // entries 8 to 12
        // A total of 2 also means that entries 1, 7 and 13 have style 1.
        EXPECT_EQ(specials(0, 13), 2);
    }
}

TEST(JigListBuilder, RefreshDrawsTheStylesAgainAndKeepsTheRest)
{
    // Entry b holds "#" inside lines that have more than "#", and entry c ends its lines with a
    // bare line feed.
    const QByteArray list = "a\r\n250 5 $0000002A 1 Tabby the cat\r\nA cat.\r\n#\r\n"
                            "b\r\n300 7 $00000001 4 Two\r\nSee # here\r\n# not an end\r\n#\r\n"
                            "c\n120 3 9 6 Three words here\nC.\n#\n";
    RandSeed = 5;
    TJigListDraw draw;
    const QList<QByteArray> lines = RefreshJigListText(list, draw).split('\n');
    // Three entries of four, five and four lines, plus the empty piece after the final line end,
    // give 14.
    ASSERT_EQ(lines.size(), 14);
    EXPECT_EQ(draw.Counter, 3); // the "#" lines with other characters split nothing
    EXPECT_EQ(lines[0], "a\r");
    EXPECT_EQ(lines[1], "250 5 $0000002A 1 Tabby the cat\r"); // the first entry keeps style 1
    // Only the style between the seed and the title may change; pieces, oddness, seed and title
    // stay.
    EXPECT_TRUE(lines[5].startsWith("300 7 $00000001 ")) << lines[5].toStdString();
    EXPECT_TRUE(lines[5].endsWith(" Two\r"));
    EXPECT_EQ(lines[6], "See # here\r");
    EXPECT_EQ(lines[7], "# not an end\r");
    // Entry c's decimal seed 9 is kept as written, not turned into hex, and its bare line ends
    // come out as CRLF.
    EXPECT_TRUE(lines[10].startsWith("120 3 9 ")) << lines[10].toStdString();
    EXPECT_TRUE(lines[10].endsWith(" Three words here\r"));
    EXPECT_EQ(lines[13], "");
}

TEST(JigListBuilder, AShortParameterLineStillTakesItsDrawSoLaterStylesStay)
{
    // Twenty entries; the third and the eleventh have fewer than four fields.
    const int entries = 20;
    // Entry 2 lacks its style and title, and entry 10's parameter line is empty.
    const std::map<int, QByteArray> shortLines{{2, "250 5 $00000002"}, {10, ""}};
    QByteArray list;
    for (int i = 0; i < entries; ++i) {
        const auto found = shortLines.find(i);
        const QByteArray parameters =
            found != shortLines.end() ? found->second : QByteArray("300 7 $00000001 1 Pic");
        list += QByteArray("pic") + QByteArray::number(i) + "\r\n";
        list += parameters + "\r\nDescription\r\n#\r\n";
    }
    for (const uint32_t seed : {3u, 4242u, 900001u}) {
        SCOPED_TRACE(seed);
        // Entry i gets the i-th draw of the generator.
        RandSeed = seed;
        TJigListDraw expectedDraw;
        std::vector<int32_t> expected;
        for (int i = 0; i < entries; ++i) {
            expected.push_back(RandomJigListEntry(expectedDraw).Style);
            ++expectedDraw.Counter;
        }
        RandSeed = seed;
        TJigListDraw draw;
        const QList<QByteArray> lines = RefreshJigListText(list, draw).split('\n');
        // Counter reaches 20, so the two short entries still took their draws.
        EXPECT_EQ(draw.Counter, entries);
        for (int i = 0; i < entries; ++i) {
            const QByteArray parameters = lines[4 * i + 1].chopped(1);
            if (const auto found = shortLines.find(i); found != shortLines.end()) {
                EXPECT_EQ(parameters, found->second); // kept as it was
                continue;
            }
            const QList<QByteArray> fields = parameters.split(' ');
            ASSERT_EQ(fields.size(), 5) << i;
            // Entry i gets draw i even after a short entry, so a short line never shifts the later
            // styles.
            EXPECT_EQ(fields[3].toInt(), expected[size_t(i)]) << i;
            EXPECT_EQ(fields[4], "Pic");
        }
    }
}

namespace {

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    // A path that cannot be opened gives an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A folder of pictures (empty files will do) with a list beside them.
class JigListFiles : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString folder() const { return dir.path() + u'/'; }
    QString list() const { return folder() + QStringLiteral("jiglist.txt"); }
    void addPicture(const QString& name) const
    {
        QDir().mkpath(QFileInfo(folder() + name).absolutePath());
        // Each picture's bytes name it, so a check can tell a renamed file from the one it would
        // replace.
        ASSERT_TRUE(PictureFixtures::writeFile(folder() + name, QByteArray("jpeg of ") + name.toUtf8()));
    }
    // Uses isFile, so a folder of that name does not count.
    bool exists(const QString& name) const { return QFileInfo(folder() + name).isFile(); }
};

} // namespace

TEST_F(JigListFiles, ANewListNeedsPicturesAndEndsItsLinesWithCrLf)
{
    // With no pictures the call fails, naming the list, and writes no list.
    EXPECT_EQ(MakeJigList(list()), QStringLiteral("Can't open file ") + list());
    EXPECT_FALSE(exists(QStringLiteral("jiglist.txt")));

    addPicture(QStringLiteral("Animals/big_cat.jpg"));
    addPicture(QStringLiteral("red_sky.jpg"));
    RandSeed = 3;
    EXPECT_EQ(MakeJigList(list()), QString());
    const QList<QByteArray> lines = readBytes(list()).split('\n');
    // Two entries of four lines each, plus the empty piece after the final CRLF.
    ASSERT_EQ(lines.size(), 9);
    EXPECT_EQ(lines[0], "Animals/big_cat\r");
    // The first entry's parameter line ends in style 1 and the title made from big_cat.
    EXPECT_TRUE(lines[1].endsWith(" 1 big cat\r")) << lines[1].toStdString();
    EXPECT_EQ(lines[4], "red_sky\r");
    // red_sky is the second entry, so its seed field is $00000001.
    EXPECT_TRUE(lines[5].contains(" $00000001 ")) << lines[5].toStdString();
    EXPECT_EQ(lines[8], "");
}

TEST_F(JigListFiles, TheDatabaseGivesNamesTitlesAndDescriptions)
{
    addPicture(QStringLiteral("Animals/big_cat.jpg"));
    addPicture(QStringLiteral("red_sky.jpg"));
    addPicture(QStringLiteral("boat.jpg"));
    addPicture(QStringLiteral("fence.jpg"));
    addPicture(QStringLiteral("bare.jpg"));
    addPicture(QStringLiteral("Taken.jpg"));
    // Six pictures: Taken.jpg has no entry, and bare's entry has no description line.
    const QByteArray before = "Animals/big_cat\r\n"
                              "250 5 $00000000 1 big cat\r\n"
                              "big cat\r\n"
                              "#\r\n"
                              "red_sky\r\n"
                              "300 7 $00000001 1 red sky\r\n"
                              "red sky\r\n"
                              "# not an end\r\n"
                              "#\r\n"
                              "boat\r\n"
                              "120 3 $00000002 4 boat\r\n"
                              "boat\r\n"
                              "#\r\n"
                              "fence\r\n"
                              "130 8 $00000003 1 fence\r\n"
                              "fence\r\n"
                              "#\r\n"
                              "bare\r\n"
                              "140 9 $00000004 1 bare\r\n"
                              "#\r\n";
    ASSERT_TRUE(PictureFixtures::writeFile(list(), before));
    // Fields are tab-separated: the picture's file name, a description, a new name and an artist,
    // with more fields after; CC Attrib in the seventh adds the Creative Commons credit, Own adds
    // none, and short and blank rows are accepted.
    ASSERT_TRUE(PictureFixtures::writeFile(
        folder() + jigDatabaseName,
        "BIG_CAT.JPG\tA big cat. Asleep, in the sun\tTabby\tAnn Artist\tx\ty\tCC Attrib\r\n"
        "red_sky.png\tRed sky, at night\tRed_Sky_2\t\t\t\tOwn\r\n"
        "fence.jpg\tFence\t../outside\tBo\r\n"
        "bare.jpg\tBare\tTaken\tBo\r\n"
        "\r\n"));

    // Matching ignores case and extension, so BIG_CAT.JPG finds big_cat and red_sky.png finds
    // red_sky.
    EXPECT_EQ(MergeJigDatabase(list()), QString());
    // The credit follows the description after twelve CRLFs and names the artist from the fourth
    // field.
    const QString credit =
        QStringLiteral("\r\n").repeated(12) + QStringLiteral("Image used under Creative Commons license: ") +
        creativeCommonsAddress + QStringLiteral("\r\n\r\nOriginal artwork attribution: Ann Artist");
    // A title is the description cut before its first full stop or comma: "A big cat. Asleep, in
    // the sun" gives "A big cat", and "Red sky, at night" gives "Red sky".
    const QByteArray after = "Animals/Tabby\r\n" // renamed in its own folder
                             "250 5 $00000000 1 A big cat\r\n"
                             "A big cat. Asleep, in the sun" +
                             credit.toUtf8() +
                             "\r\n"
                             "#\r\n"
                             "Red_Sky_2\r\n" // the extension of the database's name ignored
                             "300 7 $00000001 1 Red sky\r\n"
                             "Red sky, at night\r\n"
                             "# not an end\r\n" // one entry, not two
                             "#\r\n"
                             "boat\r\n" // not in the database
                             "120 3 $00000002 4 boat\r\n"
                             "boat\r\n"
                             "#\r\n"
                             "fence\r\n" // a new name outside the folder is refused
                             "130 8 $00000003 1 Fence\r\n"
                             "Fence\r\n"
                             "#\r\n"
                             "bare\r\n" // the new name is another picture's
                             "140 9 $00000004 1 Bare\r\n"
                             "Bare\r\n" // a description line added before the "#"
                             "#\r\n";
    EXPECT_EQ(readBytes(list()), after);
    struct TFile {
        const char* name;
        bool there;
    };
    // Accepted renames move the picture files too; refused renames leave fence.jpg and bare.jpg
    // where they were.
    for (const TFile& f : {TFile{"Animals/Tabby.jpg", true}, TFile{"Animals/big_cat.jpg", false},
                           TFile{"Red_Sky_2.jpg", true}, TFile{"red_sky.jpg", false},
                           TFile{"fence.jpg", true}, TFile{"bare.jpg", true}, TFile{"Taken.jpg", true}})
        EXPECT_EQ(exists(QString::fromLatin1(f.name)), f.there) << f.name;
    EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/../outside.jpg")));
    // Taken.jpg still holds its own bytes, so nothing was written over it.
    EXPECT_EQ(readBytes(folder() + QStringLiteral("Taken.jpg")), "jpeg of Taken.jpg");
}

TEST_F(JigListFiles, TheEntryOfThePictureBeingMadeGetsItsFourNumbers)
{
    // The lines here end with a bare line feed, but the rewritten list uses CRLF, as the expected
    // join shows.
    const QByteArray list = "Animals/big_cat\n250 5 $00000000 1 big cat\nbig cat\n#\n"
                            "cat\n300 7 $00000001 3 Just a cat\nA cat.\n#\n";
    struct TCase {
        const char* picture;
        const char* message; // %1 the list
        int changedLine;     // -1 none
        const char* parameters;
    };
    // Matching ignores case and extension, accepts backslash paths and needs the entry's name to
    // end the picture's path: ANIMALS/Big_Cat.JPG finds Animals/big_cat and cat.png finds cat,
    // while Cats finds nothing and its message gives the path in lower case.
    const TCase cases[] = {
        {"/home/me/Pics/ANIMALS/Big_Cat.JPG", "", 1, "480 9 $2a 6 big cat"},
        {"/home/me/Pics/cat.png", "", 5, "480 9 $2a 6 Just a cat"},
        {"/home/me/Pics/Cats.jpg", "Can't find entry for /home/me/pics/cats.jpg", -1, ""},
        {"C:\\Pics\\animals\\big_cat.jpg", "", 1, "480 9 $2a 6 big cat"},
        {"", "Can't find entry for ", -1, ""},
    };
    // Pieces 480, oddness 9, seed 42 and style 6; the seed is written as $2a, lower-case hex
    // without padding, and the title stays.
    const TJigListSettings settings{480, 9, 42, 6};
    for (const TCase& c : cases) {
        // The list is written again before each case, so one case's change does not reach the
        // next.
        ASSERT_TRUE(PictureFixtures::writeFile(this->list(), list));
        EXPECT_EQ(UpdateJigListEntry(this->list(), QString::fromUtf8(c.picture), settings),
                  QString::fromUtf8(c.message))
            << c.picture;
        const QByteArray now = readBytes(this->list());
        // A failed match leaves the file byte for byte as it was, line ends included.
        if (c.changedLine < 0) {
            EXPECT_EQ(now, list) << c.picture;
            continue;
        }
        QList<QByteArray> lines = list.split('\n');
        lines[c.changedLine] = c.parameters;
        EXPECT_EQ(now, lines.join("\r\n")) << c.picture;
    }
}

TEST_F(JigListFiles, MissingOrUnreadableFilesAreNamed)
{
    const QString gone = folder() + QStringLiteral("gone.txt");
    const QString folderAsList = folder() + QStringLiteral("Sub/jiglist.txt");
    // mkpath makes jiglist.txt a folder, so opening it as a list fails.
    QDir().mkpath(folderAsList); // a folder where the list should be
    EXPECT_EQ(RefreshJigList(gone), QStringLiteral("Can't open file ") + gone);
    EXPECT_EQ(RefreshJigList(folderAsList), QStringLiteral("Can't open file ") + folderAsList);
    EXPECT_EQ(UpdateJigListEntry(gone, QStringLiteral("a.jpg"), {}),
              QStringLiteral("Can't open file ") + gone);
    // With no database beside the list, the message gives the database's bare name and not its
    // path.
    EXPECT_EQ(MergeJigDatabase(list()), QStringLiteral("Can't open file jigsaws.txt"));
    ASSERT_TRUE(
        PictureFixtures::writeFile(folder() + QStringLiteral("Sub/") + jigDatabaseName, "a\tA\tb\r\n"));
    // Once the database exists, it is the folder in the list's place that fails.
    EXPECT_EQ(MergeJigDatabase(folderAsList), QStringLiteral("Can't open file ") + folderAsList);
    // The failing calls did not create the missing list.
    EXPECT_FALSE(QFileInfo::exists(gone));
}

TEST_F(JigListFiles, AFailedSaveKeepsTheOldListAndPictures)
{
    addPicture(QStringLiteral("big_cat.jpg"));
    // A list longer than the files the process may now write.
    const QByteArray old = "big_cat\r\n250 5 $00000000 1 big cat\r\nbig cat\r\n#\r\n"
                           "other\r\n300 7 $00000001 1 other\r\n" +
                           QByteArray(3000, 'd') + "\r\n#\r\n";
    ASSERT_TRUE(PictureFixtures::writeFile(list(), old));
    ASSERT_TRUE(PictureFixtures::writeFile(folder() + jigDatabaseName, "big_cat.jpg\tBig cat\tTabby\r\n"));
    // Each saving call runs under the same 1000-byte limit and must fail without touching the list
    // or renaming big_cat.jpg to Tabby.jpg.
    const std::function<QString()> steps[] = {
        [&] { return RefreshJigList(list()); },
        [&] { return MergeJigDatabase(list()); },
        [&] {
            return UpdateJigListEntry(list(), folder() + QStringLiteral("big_cat.jpg"), {1, 2, 3, 4});
        },
    };
    for (const auto& step : steps) {
        QString message;
        {
            FileSizeLimit full(1000);
            ASSERT_TRUE(full.active());
            message = step();
        }
        // A failed save is reported as the list not opening.
        EXPECT_EQ(message, QStringLiteral("Can't open file ") + list());
        EXPECT_EQ(readBytes(list()), old);
        EXPECT_TRUE(exists(QStringLiteral("big_cat.jpg")));
        EXPECT_FALSE(exists(QStringLiteral("Tabby.jpg")));
        // Hidden files are counted, so no temporary copy of the list may remain.
        EXPECT_EQ(
            QDir(folder()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
            QStringList({QStringLiteral("big_cat.jpg"), QStringLiteral("jiglist.txt"), jigDatabaseName}));
    }
}
