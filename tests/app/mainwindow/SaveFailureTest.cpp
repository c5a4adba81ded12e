// A game that cannot be saved is never left: every command that leaves play
// stops when the save fails, and the player can free space and go again.
// Also the start after a settings file too large to read, and the tune list.
#include "MainFormFixture.h"
#include "SmallJigsaw.h"

#include "common/FileSizeLimit.h"
#include "common/PeakMemory.h"
#include "common/SpecialFiles.h"

#include "core/IniFile.h"
#include "core/OptionsStore.h"
#include "engine/Jigsaw.h"
#include "library/Library.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <sys/stat.h>

namespace {

// Far below a saved game: every save fails as on a full disk.
constexpr rlim_t FullDiskBytes = 64;

class SaveFailure : public MainFormTest {
protected:
    SaveFailure() { library = showWithEmptyLibrary(); }

    void makeJigsaw(const QString& name, const QString& title)
    {
        ASSERT_TRUE(MakeSmallJigsaw(*JigsawObj, library + name, title));
        JigsawObj->Clear();
        JigsawObj->SetMode(jmChoose);
    }
    void selectAndPlay(const QString& name)
    {
        TJigNode* node = JigFolders->Root()->FindNodeByFileName(name);
        ASSERT_NE(node, nullptr);
        for (const auto& n : JigFolders->Root()->Nodes)
            n->Selected = false;
        node->Selected = true;
        JigFolders->CurrentNode = node;
        form->PlayBtnClick();
        ASSERT_TRUE(JigsawObj->IsPlaying()) << messages.join('\n').toStdString();
    }
    // Presses the left button on a piece of the board: the player holds it
    // until the button is let go.
    QPoint pickUpAPiece()
    {
        TBox* board = JigsawObj->Board();
        for (const auto& piece : JigsawObj->Pieces)
            for (int32_t y = piece->Y + piece->Height / 3; y < piece->Y + piece->Height; ++y)
                for (int32_t x = piece->X + piece->Width / 3; x < piece->X + piece->Width; ++x)
                    if (board->PieceAt(x, y, true) == piece.get() && JigsawObj->TrayAt(x, y) == board &&
                        form->PaintBox1->rect().contains(x, y)) {
                        QTest::mousePress(form->PaintBox1, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
                        return {x, y};
                    }
        return {-1, -1};
    }
    // Runs the window's events for the while, as the player waits.
    static void runEventsFor(int milliseconds)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < milliseconds)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    bool failedSaveReported() const
    {
        return std::any_of(messages.cbegin(), messages.cend(), [](const QString& m) {
            return m.contains(QStringLiteral("could not be written"));
        });
    }

    QString library;
};

} // namespace

TEST_F(SaveFailure, EveryWayOutOfPlayStopsWhenTheGameCannotBeSaved)
{
    makeJigsaw(QStringLiteral("cyan.jsm"), QStringLiteral("Cyan"));
    makeJigsaw(QStringLiteral("plum.jsm"), QStringLiteral("Plum"));
    ReloadLibrary(true);
    struct TCase {
        const char* name;
        std::function<void()> leave;
    };
    const std::vector<TCase> cases{
        {"the back arrow",
         [&] { QTest::mouseClick(form->Control(QStringLiteral("SpeedBack")), Qt::LeftButton); }},
        {"File > Open",
         [&] {
             form->OpenItemClick();
             QCoreApplication::processEvents();
         }},
        {"a recent file",
         [&] {
             form->AddToMru(library + "plum.jsm", QStringLiteral("Plum"));
             form->MRU1Click(1);
         }},
        {"Play, which would open the jigsaw afresh", [&] { form->PlayBtnClick(); }},
        {"closing the window, not quitting without saving",
         [&] {
             answer = QMessageBox::No;
             bool canClose = true;
             form->FormCloseQuery(canClose);
             EXPECT_FALSE(canClose);
             answer = QMessageBox::Ok;
         }},
    };
    for (const TCase& c : cases) {
        selectAndPlay(QStringLiteral("cyan.jsm"));
        const QString playing = form->OpenJigsawPath;
        JigsawObj->Modified = true;
        messages.clear();
        {
            const FileSizeLimit fullDisk(FullDiskBytes);
            ASSERT_TRUE(fullDisk.active());
            // The save each way out makes returns once its file is written
            // or has failed: checked here before a way out acts on the answer
            // of a save still being written.
            const TJigResult saved = JigFolders->SaveCurrentGame();
            ASSERT_FALSE(saved) << c.name << ": the save returned before its write ended";
            ASSERT_TRUE(JigsawObj->Modified) << c.name << ": the save returned before its write ended";
            ASSERT_TRUE(saved.message().contains(QStringLiteral("could not be written"))) << c.name;
            c.leave();
        }
        EXPECT_TRUE(JigsawObj->IsPlaying()) << c.name;
        EXPECT_EQ(form->OpenJigsawPath, playing) << c.name;
        EXPECT_TRUE(JigsawObj->Modified) << c.name;
        EXPECT_TRUE(failedSaveReported()) << c.name << ": " << messages.join('\n').toStdString();
        EXPECT_FALSE(QFileInfo::exists(library + "cyan.jss")) << c.name;

        // Space is back: going back saves the game and leaves play.
        messages.clear();
        form->BackBtnClick();
        EXPECT_TRUE(JigsawObj->IsChoosing()) << c.name;
        EXPECT_TRUE(QFileInfo::exists(library + "cyan.jss")) << c.name;
        EXPECT_TRUE(messages.isEmpty()) << c.name << ": " << messages.join('\n').toStdString();
        QFile::remove(library + "cyan.jss");
        ReloadLibrary(true);
    }
}

// A save the writer refuses shows the writer's reason, not a full disk's:
// here what took the saved game's name. The game stays in play, and going
// back once the name is free saves it.
TEST_F(SaveFailure, ARefusedSaveShowsTheWritersReason)
{
    makeJigsaw(QStringLiteral("cyan.jsm"), QStringLiteral("Cyan"));
    ReloadLibrary(true);
    const QString game = library + "cyan.jss";
    const struct {
        const char* kind;
        std::function<bool()> take;
        std::function<bool()> free;
    } cases[] = {
        {"a named pipe", [&] { return ::mkfifo(QFile::encodeName(game).constData(), 0600) == 0; },
         [&] { return QFile::remove(game); }},
        {"a folder", [&] { return QDir().mkdir(game); }, [&] { return QDir().rmdir(game); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        selectAndPlay(QStringLiteral("cyan.jsm"));
        JigsawObj->Modified = true;
        messages.clear();
        ASSERT_TRUE(c.take());
        form->BackBtnClick();
        EXPECT_TRUE(JigsawObj->IsPlaying());
        EXPECT_TRUE(JigsawObj->Modified);
        ASSERT_EQ(messages.size(), 1) << messages.join('\n').toStdString();
        EXPECT_TRUE(messages[0].startsWith(QStringLiteral("File %1 could not be written. ").arg(game)));
        EXPECT_TRUE(messages[0].contains(QStringLiteral("is %1, not a file").arg(QLatin1String(c.kind))))
            << messages[0].toStdString();

        ASSERT_TRUE(c.free());
        messages.clear();
        form->BackBtnClick();
        EXPECT_TRUE(JigsawObj->IsChoosing());
        EXPECT_TRUE(TJigsaw::IsValidJigsaw(game));
        EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
        QFile::remove(game);
        ReloadLibrary(true);
    }
}

// The saves made while play goes on (the auto-save, minimising) are written
// on the save thread; one that fails shows its message when it is known, and
// the game stays in play and unsaved, as a failed save always leaves it.
TEST_F(SaveFailure, ASaveWrittenWhilePlayGoesOnReportsItsFailure)
{
    makeJigsaw(QStringLiteral("cyan.jsm"), QStringLiteral("Cyan"));
    ReloadLibrary(true);
    const bool autoSave = OptionsStore.Bool(TSetting::AutoSave);
    const int32_t autoSaveMinutes = OptionsStore.Int(TSetting::AutoSaveMinutes);
    OptionsStore.SetBool(TSetting::AutoSave, true);
    OptionsStore.SetInt(TSetting::AutoSaveMinutes, 1);
    struct TCase {
        const char* name;
        std::function<void()> save;
    };
    uint32_t second = 60;
    const std::vector<TCase> cases{
        {"minimising", [&] { form->HideFloatingForms(); }},
        {"the auto-save",
         [&] {
             JigHeader.SecondsPlayed = second;
             second += 60;
             form->Timer1Timer();
         }},
        // The failure becomes known inside Back's own save, which reports for both.
        {"the auto-save, then Back",
         [&] {
             JigHeader.SecondsPlayed = second;
             second += 60;
             form->Timer1Timer();
             form->BackBtnClick();
         }},
    };
    for (const TCase& c : cases) {
        selectAndPlay(QStringLiteral("cyan.jsm"));
        JigsawObj->Modified = true;
        messages.clear();
        {
            const FileSizeLimit fullDisk(FullDiskBytes);
            ASSERT_TRUE(fullDisk.active());
            c.save();
            JigsawObj->WaitForSaves();
            QCoreApplication::processEvents();
        }
        EXPECT_TRUE(JigsawObj->IsPlaying()) << c.name;
        EXPECT_TRUE(JigsawObj->Modified) << c.name;
        EXPECT_EQ(messages.size(), 1) << c.name << ": " << messages.join('\n').toStdString();
        EXPECT_TRUE(failedSaveReported()) << c.name;
        EXPECT_FALSE(QFileInfo::exists(library + "cyan.jss")) << c.name;

        // With space the same save writes the game, and closing the window
        // while it is written waits for it.
        messages.clear();
        c.save();
        bool canClose = false;
        form->FormCloseQuery(canClose);
        EXPECT_TRUE(canClose) << c.name;
        EXPECT_TRUE(messages.isEmpty()) << c.name << ": " << messages.join('\n').toStdString();
        EXPECT_TRUE(TJigsaw::IsValidJigsaw(library + "cyan.jss")) << c.name;
        form->BackBtnClick();
        ASSERT_TRUE(JigsawObj->IsChoosing()) << c.name;
        QFile::remove(library + "cyan.jss");
        ReloadLibrary(true);
    }
    OptionsStore.SetBool(TSetting::AutoSave, autoSave);
    OptionsStore.SetInt(TSetting::AutoSaveMinutes, autoSaveMinutes);
}

// A background save's failure that becomes known while the player holds a
// piece shows no box in the drag: it is shown once the piece is put down,
// and never when Back, which puts the piece down, saved the game meanwhile.
TEST_F(SaveFailure, ABackgroundFailureWaitsForTheHeldPieceAndBackSavingDropsIt)
{
    makeJigsaw(QStringLiteral("cyan.jsm"), QStringLiteral("Cyan"));
    ReloadLibrary(true);
    // Several of the window's retries to show the box pass meanwhile.
    constexpr int whileHeldMs = 400;
    constexpr int shownWithinMs = 10000;
    const struct {
        const char* name;
        bool backSaves; // else the piece is put down
    } cases[] = {{"the piece put down", false}, {"Back saving the game", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        selectAndPlay(QStringLiteral("cyan.jsm"));
        form->FormResize();
        QCoreApplication::processEvents();
        JigsawObj->Modified = true;
        messages.clear();
        const QPoint held = pickUpAPiece();
        ASSERT_GE(held.x(), 0) << "no piece to hold";
        ASSERT_FALSE(JigsawObj->CanFreeBoxes()) << "the piece is not held";
        {
            const FileSizeLimit fullDisk(FullDiskBytes);
            ASSERT_TRUE(fullDisk.active());
            // Minimising writes the game on the save thread; it fails.
            form->HideFloatingForms();
            JigsawObj->WaitForSaves();
        }
        runEventsFor(whileHeldMs);
        EXPECT_TRUE(messages.isEmpty()) << "shown in the drag: " << messages.join('\n').toStdString();
        EXPECT_TRUE(JigsawObj->Modified);
        EXPECT_FALSE(JigsawObj->CanFreeBoxes());

        if (c.backSaves) {
            form->BackBtnClick();
            ASSERT_TRUE(JigsawObj->IsChoosing());
            EXPECT_TRUE(TJigsaw::IsValidJigsaw(library + "cyan.jss"));
            runEventsFor(whileHeldMs);
            EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
        } else {
            // Let go a little way off: a click without a move would carry the piece on.
            QTest::mouseRelease(form->PaintBox1, Qt::LeftButton, Qt::NoModifier, held + QPoint(6, 4));
            ASSERT_TRUE(JigsawObj->CanFreeBoxes());
            QElapsedTimer clock;
            clock.start();
            while (messages.isEmpty() && clock.elapsed() < shownWithinMs)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            runEventsFor(whileHeldMs);
            EXPECT_EQ(messages.size(), 1) << messages.join('\n').toStdString();
            EXPECT_TRUE(failedSaveReported());
            form->BackBtnClick();
            ASSERT_TRUE(JigsawObj->IsChoosing());
        }
        QFile::remove(library + "cyan.jss");
        ReloadLibrary(true);
    }
}

TEST_F(SaveFailure, ClosingAsksAndQuitsWithoutSavingOnlyWhenTheAnswerIsYes)
{
    makeJigsaw(QStringLiteral("cyan.jsm"), QStringLiteral("Cyan"));
    ReloadLibrary(true);
    selectAndPlay(QStringLiteral("cyan.jsm"));
    JigsawObj->Modified = true;
    answer = QMessageBox::Yes;
    bool canClose = false;
    {
        const FileSizeLimit fullDisk(FullDiskBytes);
        form->FormCloseQuery(canClose);
    }
    EXPECT_TRUE(canClose);
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.last().contains(QStringLiteral("Quit without saving?")));
    // Closing then tries no second save and shows no second message.
    EXPECT_FALSE(JigsawObj->Modified);

    // A game that saves closes without a question.
    messages.clear();
    JigsawObj->Modified = true;
    canClose = false;
    form->FormCloseQuery(canClose);
    EXPECT_TRUE(canClose);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    EXPECT_TRUE(QFileInfo::exists(library + "cyan.jss"));
}

TEST(SettingsTooLarge, AreKeptAsideAndThePlayerIsToldOnce)
{
    QStringList messages;
    SetMessageAnswerer([&](const QString& text, QMessageBox::Icon, QMessageBox::StandardButtons) {
        messages << text;
        return QMessageBox::Ok;
    });
    const QString config = UserDataFolder() + QStringLiteral("Config.ini");
    QFile::remove(config + QStringLiteral(".too-large"));
    {
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("[Options]\nCreator name=Ann\n[History]\nIdsRead=");
        file.write(QByteArray(TIniFile::MaxIniFileBytes, '1'));
        file.write("\n");
    }
    const qint64 bigSize = QFileInfo(config).size();
    for (int start = 0; start < 2; ++start) {
        Startup = std::make_unique<TStartup>();
        auto form = std::make_unique<TMainForm>();
        CreateStartupForms(form.get());
        form->show();
        QCoreApplication::processEvents();
        form.reset();
        Startup.reset();
    }
    const QString told = TMainForm::SettingsResetMessage(config + QStringLiteral(".too-large"));
    EXPECT_EQ(messages.count(told), 1) << messages.join('\n').toStdString();
    EXPECT_EQ(QFileInfo(config + QStringLiteral(".too-large")).size(), bigSize);
    EXPECT_LT(QFileInfo(config).size(), TIniFile::MaxIniFileBytes);
    SetMessageAnswerer({});
    QFile::remove(config + QStringLiteral(".too-large"));
    QFile::remove(config);
}

TEST(TuneList, AFileOfOneEndlessLineIsReadOnlyUpToTheSettingsCap)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Tunes.ini"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QByteArray chunk(1 << 20, 'm');
        for (int i = 0; i < 100; ++i)
            file.write(chunk);
    }
    const PeakMemoryRise memory;
    const QStringList tunes = TMainForm::ReadTuneList(path);
    EXPECT_TRUE(tunes.isEmpty());
    EXPECT_LT(memory.bytes(), HostileInputMemoryBytes);

    // An ordinary list reads as before.
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("/music/a.mid\r\n/music/b.mid\n");
    }
    EXPECT_EQ(TMainForm::ReadTuneList(path), QStringList({"/music/a.mid", "/music/b.mid"}));
}

// A tune list that is no file reads as empty at once: a named pipe would
// keep its reader waiting for a writer, a device would never end.
TEST(TuneList, AListThatIsNoFileReadsAsEmpty)
{
    QTemporaryDir dir;
    const std::vector<TNotAFile> cases = MakeNotAFiles(dir.path(), QStringLiteral("Tunes.ini"));
    // The pipe is the first case; it is watched while every case is read.
    PipeReaderWatch watch(cases.front().path);
    for (const TNotAFile& c : cases) {
        SCOPED_TRACE(c.kind);
        const QStringList tunes = TMainForm::ReadTuneList(c.path);
        EXPECT_FALSE(watch.readerOpened()) << "the pipe was opened";
        EXPECT_TRUE(tunes.isEmpty());
    }
}
