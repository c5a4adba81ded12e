// The maker's tool that writes a new list of supplied jigsaws for a folder of pictures.

#include "library/JigListBuilder.h"
#include "core/Util.h"
#include "library/InstallJigsaws.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(JigListBuilder, ThirteenPicturesGiveSeedsInOrderAndOneSpecialStyleABlock)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    QDir().mkpath(folder + QStringLiteral("Animals"));
    QStringList names;
    for (int i = 0; i < 12; ++i)
        names << QStringLiteral("pic%1.jpg").arg(i, 2, 10, QChar(u'0'));
    names << QStringLiteral("Animals/big_cat.jpg");
    for (const QString& name : names) {
        QFile file(folder + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QDir().mkpath(folder + QStringLiteral("folder.jpg")); // a folder is no picture
    const QStringList pictures = FindJigListPictures(folder);
    ASSERT_EQ(pictures.size(), 13);
    EXPECT_EQ(pictures.first(), QStringLiteral("Animals/big_cat.jpg")); // sorted by name

    for (uint32_t seed : {1u, 77u, 123456u}) {
        RandSeed = seed;
        TJigListDraw draw;
        TJigListReader reader(NewJigListText(pictures, draw));
        std::vector<int64_t> styles;
        for (int64_t i = 0; !reader.AtEnd(); ++i) {
            const QString name = QString::fromUtf8(reader.ReadLine());
            const auto pieces = reader.ReadNumber(), oddness = reader.ReadNumber(),
                       index = reader.ReadNumber(), style = reader.ReadNumber();
            ASSERT_TRUE(pieces && oddness && index && style);
            EXPECT_EQ(*index, i);
            EXPECT_GE(*pieces, 100);
            EXPECT_LE(*pieces, 549);
            EXPECT_NE(std::find(OddnessTable.begin(), OddnessTable.end(), *oddness), OddnessTable.end());
            styles.push_back(*style);
            reader.SkipChar();
            const QString title = QString::fromUtf8(reader.ReadLine());
            if (i == 0) {
                EXPECT_EQ(name, QStringLiteral("Animals/big_cat"));
                EXPECT_EQ(title, QStringLiteral("big cat"));
            }
            bool truncated = false;
            EXPECT_EQ(QString::fromUtf8(reader.ReadDescription(jigListDescriptionChars, truncated)),
                      title + QStringLiteral("\r\n"));
        }
        ASSERT_EQ(styles.size(), 13u);
        EXPECT_EQ(styles[0], 1);
        const auto specials = [&](size_t from, size_t to) {
            return std::count_if(styles.begin() + from, styles.begin() + to,
                                 [](int64_t s) { return s != 1; });
        };
        EXPECT_EQ(specials(1, 6), 1);  // entries 2 to 6
        EXPECT_EQ(specials(7, 12), 1); // entries 8 to 12
        EXPECT_EQ(specials(0, 13), 2);
    }
}

TEST(JigListBuilder, RefreshDrawsTheStylesAgainAndKeepsTheRest)
{
    const QByteArray list = "a\r\n250 5 $0000002A 1 Tabby the cat\r\nA cat.\r\n#\r\n"
                            "b\r\n300 7 $00000001 4 Two\r\nSee # here\r\n# not an end\r\n#\r\n"
                            "c\n120 3 9 6 Three words here\nC.\n#\n";
    RandSeed = 5;
    TJigListDraw draw;
    const QList<QByteArray> lines = RefreshJigListText(list, draw).split('\n');
    ASSERT_EQ(lines.size(), 14);
    EXPECT_EQ(draw.Counter, 3); // the "#" lines with other characters split nothing
    EXPECT_EQ(lines[0], "a\r");
    EXPECT_EQ(lines[1], "250 5 $0000002A 1 Tabby the cat\r"); // the first entry keeps style 1
    EXPECT_TRUE(lines[5].startsWith("300 7 $00000001 ")) << lines[5].toStdString();
    EXPECT_TRUE(lines[5].endsWith(" Two\r"));
    EXPECT_EQ(lines[6], "See # here\r");
    EXPECT_EQ(lines[7], "# not an end\r");
    EXPECT_TRUE(lines[10].startsWith("120 3 9 ")) << lines[10].toStdString();
    EXPECT_TRUE(lines[10].endsWith(" Three words here\r"));
    EXPECT_EQ(lines[13], "");
}
