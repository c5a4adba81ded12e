// The jigsaws the game supplies: their list and pictures in the source tree.

#include "core/PictureDecoder.h"
#include "library/InstallJigsaws.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString suppliedFolder()
{
    // QT_TESTCASE_SOURCEDIR is the test's source directory, so the list and pictures are read from
    // the source tree.
    return QStringLiteral(QT_TESTCASE_SOURCEDIR "/../resources/bundle/Jigsaws/");
}

} // namespace

TEST(SuppliedJigsaws, EveryEntryIsSoundAndTheWholeListInstalls)
{
    QFile file(suppliedFolder() + jigListName);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    TJigListReader reader(file.readAll());
    QSet<int32_t> styles;
    int32_t entries = 0;
    // Each entry is read in order: a picture name line, four numbers (pieces, oddness, seed,
    // style), one skipped character, a title line and a description.
    while (!reader.AtEnd()) {
        const QString name = QString::fromUtf8(reader.ReadLine());
        SCOPED_TRACE(name.toStdString());
        ASSERT_FALSE(name.contains(u'=')) << "no setting lines: the opening screen shows the jigsaws";
        const TDecodedPicture picture = DecodePictureFile(suppliedFolder() + name + QStringLiteral(".jsm"));
        ASSERT_TRUE(picture.ok());
        EXPECT_GE(picture.Picture.width(), 1200);
        const auto pieces = reader.ReadNumber(), oddness = reader.ReadNumber(), seed = reader.ReadNumber(),
                   style = reader.ReadNumber();
        // All four numbers must parse; seed is checked for nothing else.
        ASSERT_TRUE(pieces && oddness && seed && style);
        EXPECT_GE(*pieces, 50);
        EXPECT_LE(*pieces, 500);
        EXPECT_GE(*oddness, 1);
        EXPECT_LE(*oddness, 10);
        EXPECT_GE(*style, 1);
        EXPECT_LE(*style, 6);
        // The collected styles must cover every value from 1 to 6, checked after the loop.
        styles.insert(int32_t(*style));
        reader.SkipChar();
        const QByteArray title = reader.ReadLine();
        EXPECT_FALSE(title.isEmpty());
        EXPECT_LE(QString::fromUtf8(title).size(), jigListTitleChars);
        EXPECT_FALSE(title.contains('#'));
        bool truncated = false;
        EXPECT_FALSE(reader.ReadDescription(jigListDescriptionChars, truncated).isEmpty());
        EXPECT_FALSE(truncated);
        ++entries;
    }
    EXPECT_GE(entries, 16);
    EXPECT_EQ(styles.size(), 6);

    // The whole list is then installed into an empty temporary folder. Every entry must install,
    // with no errors, no subfolder and one .jsm file per entry.
    QTemporaryDir library;
    QStringList errors;
    TInstallHooks hooks;
    hooks.Error = [&errors](const QString& text) { errors << text; };
    const TInstallResult result =
        InstallJigsaws(suppliedFolder() + jigListName, library.path() + QStringLiteral("/Jigsaws/"), hooks);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    EXPECT_FALSE(result.Failed);
    EXPECT_EQ(result.Count, entries);
    EXPECT_EQ(result.Installed, entries);
    EXPECT_TRUE(result.SubFolder.isEmpty());
    EXPECT_EQ(QDir(library.path() + QStringLiteral("/Jigsaws")).entryList({QStringLiteral("*.jsm")}).size(),
              entries);
}
