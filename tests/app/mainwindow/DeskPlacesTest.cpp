// Thumbnails keep their places on the desk from one run to the next, even
// when the window manager gives the window its final size only after the
// window is shown (the library is laid out on the first, smaller desk).
#include "MainFormFixture.h"

#include "core/Config.h"
#include "engine/JigFileSample.h"
#include "library/Library.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace {

class DeskPlaces : public MainFormTest {
protected:
    const QString storedLines = QStringLiteral("Heron.jsm\u00A60.50000000\u00A60.25000000\u00A63\n"
                                               "Owl.jsm\u00A60.20000000\u00A60.70000000\u00A64\n"
                                               "Wren.jsm\u00A60.75000000\u00A60.50000000\u00A65\n");

    QString nodesFile() const
    {
        QFile nodes(UserDataFolder() + QLatin1String(nodesLayoutName));
        return nodes.open(QIODevice::ReadOnly) ? QString::fromUtf8(nodes.readAll()) : QString();
    }
    void SetUp() override
    {
        QDir(JigsawsFolder()).removeRecursively();
        QDir().mkpath(JigsawsFolder());
        for (const char* name : {"Heron", "Owl", "Wren"})
            writeJigsaw(QString::fromLatin1(name));
        QFile::remove(UserDataFolder() + QLatin1String(foldersLayoutName));
        // Stored places, as fractions of the desk.
        QFile nodes(UserDataFolder() + QLatin1String(nodesLayoutName));
        ASSERT_TRUE(nodes.open(QIODevice::WriteOnly));
        nodes.write(storedLines.toUtf8());
    }

    void TearDown() override
    {
        form.reset();
        QDir(JigsawsFolder()).removeRecursively();
    }

    static void writeJigsaw(const QString& title)
    {
        JigFileSample::Sample s = JigFileSample::makeSample(false);
        s.header.Title.assign(title);
        QFile file(JigsawsFolder() + title + QStringLiteral(".jsm"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(JigFileSample::writeSample(s));
    }

    // One run: the window is shown at its first size, sized again before it
    // is painted (as a window manager does), then the desk is painted.
    // Returns each thumbnail's place, then the window is closed.
    std::vector<QPoint> run(QSize finalSize)
    {
        // One window at a time: the window link belongs to the newest.
        form.reset();
        form = std::make_unique<TMainForm>();
        form->PlaceWindow({40, 30, 900, 600, 0});
        form->show();
        form->resize(finalSize);
        QCoreApplication::processEvents();
        std::vector<QPoint> at;
        for (const char* name : {"Heron.jsm", "Owl.jsm", "Wren.jsm"}) {
            const TJigNode* node = JigFolders->Root()->FindNodeByFileName(QString::fromLatin1(name));
            at.push_back(node ? QPoint(node->Left, node->Top) : QPoint(-1, -1));
        }
        form->close();
        form.reset();
        return at;
    }
};

TEST_F(DeskPlaces, StoredPlacesFallOnTheWindowsFinalDeskAndReadBackAsWritten)
{
    const std::vector<QPoint> first = run(QSize(1200, 820));
    // The places are those of the fractions on the desk the player sees.
    const QSize desk(JigConfig.DeskWidth, JigConfig.DeskHeight);
    ASSERT_GT(desk.width(), 900);
    const struct {
        double x, y;
    } stored[] = {{0.5, 0.25}, {0.2, 0.7}, {0.75, 0.5}};
    for (size_t i = 0; i < first.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(first[i].x(), int(std::nearbyint(stored[i].x * desk.width())));
        EXPECT_EQ(first[i].y(), int(std::nearbyint(stored[i].y * desk.height())));
    }
    // Later runs show them where the first one did: nothing drifts, and the
    // layout file reads back as it was written.
    for (int restart = 0; restart < 3; ++restart) {
        SCOPED_TRACE(restart);
        EXPECT_EQ(run(QSize(1200, 820)), first);
        EXPECT_EQ(nodesFile(), storedLines);
    }
}

TEST_F(DeskPlaces, AResizeByThePlayerKeepsThumbnailsWhereTheyLie)
{
    form->PlaceWindow({40, 30, 1000, 700, 0});
    showForm();
    const TJigNode* heron = JigFolders->Root()->FindNodeByFileName(QStringLiteral("Heron.jsm"));
    ASSERT_NE(heron, nullptr);
    const QPoint before(heron->Left, heron->Top);
    form->resize(1150, 780);
    QCoreApplication::processEvents();
    EXPECT_EQ(QPoint(heron->Left, heron->Top), before);
    // Its stored place is the one it was given, not one taken from the new size.
    EXPECT_EQ(heron->RelX, 0.5);
    EXPECT_EQ(heron->RelY, 0.25);
}

} // namespace
