#include "MainFormFixture.h"

#include "core/UtilFiles.h"
#include "engine/Jigsaw.h"

#include <QFile>

#include <unistd.h>

// Showing the window again (changing its flags hides and shows it) keeps the
// board and everything made with it.
TEST_F(MainFormTest, ShowingTheWindowAgainKeepsTheBoard)
{
    showForm();
    const TJigsaw* board = JigsawObj.get();
    ASSERT_NE(board, nullptr);
    form->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    form->show();
    QCoreApplication::processEvents();
    form->hide();
    form->show();
    QCoreApplication::processEvents();
    form->setWindowFlag(Qt::WindowStaysOnTopHint, false);
    form->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(JigsawObj.get(), board);
    EXPECT_EQ(steps.count("create JigsawObj"), 1);
    EXPECT_EQ(steps.count("load Templates"), 1);
    EXPECT_TRUE(form->BoardReady);
}

namespace {
QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

// The tune list is written to a new file that replaces the old one whole; a
// second name of the old file keeps the old list.
TEST_F(MainFormTest, TuneListReplacesTheOldFileWhole)
{
    const QString path = UserDataFolder() + QStringLiteral("Tunes.ini");
    const QString otherName = UserDataFolder() + QStringLiteral("Tunes-old.ini");
    QFile::remove(otherName);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("/music/old.mid\n");
    }
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(otherName).constData()), 0);
    showForm();
    form->TuneList = QStringList{QStringLiteral("/music/new.mid")};
    form->setChecked(QStringLiteral("Music"), true);
    form->close();
    EXPECT_EQ(contentsOf(path), "/music/new.mid\n");
    EXPECT_EQ(contentsOf(otherName), "/music/old.mid\n");
    QFile::remove(path);
    QFile::remove(otherName);
}
