// A game the system ends stores what closing its window stores: a signal
// sent to the running program (from outside, to a process of its own), the
// session's end, and the event loop ending before the window closed.
#include "MainFormFixture.h"
#include "SmallJigsaw.h"

#include "app/Application.h"
#include "app/dialogs/SolveDlg.h"
#include "app/widgets/GameDialog.h"
#include "common/FileSizeLimit.h"
#include "core/DataFolderLock.h"
#include "core/IniFile.h"
#include "core/UtilFiles.h"
#include "core/platforms.h"
#include "engine/JigHeader.h"
#include "engine/Jigsaw.h"
#include "library/Library.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QFileInfo>
#include <QProcess>
#include <QSessionManager>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>

namespace {

// The child process plays in the data folder this names (the parent's).
constexpr char ChildDataVariable[] = "TESSELLORA_SYSTEM_END_DATA";
// What the child does before it says it is ready: "held" keeps a piece held,
// "box" keeps a message box open, "solving" starts the auto-solve at its
// slowest, "stuck" keeps the main thread from coming back for a minute.
constexpr char ChildRowVariable[] = "TESSELLORA_SYSTEM_END_ROW";
const QString JigsawName = QStringLiteral("Timed.jsm");

// A point of the board where the piece is the topmost; (-1, -1) when none.
QPoint grabPoint(const TFormPiece& p)
{
    TBox* board = JigsawObj->Board();
    for (int32_t y = p.Y; y < p.Y + p.Height; ++y)
        for (int32_t x = p.X; x < p.X + p.Width; ++x)
            if (board->PieceAt(x, y, true) == &p && JigsawObj->TrayAt(x, y) == board)
                return {x, y};
    return {-1, -1};
}

// A piece of the board the mouse can take, after skip such pieces.
TFormPiece* pieceToTake(int skip)
{
    for (const auto& piece : JigsawObj->Pieces)
        if (piece->Box == 0 && grabPoint(*piece).x() >= 0 && skip-- == 0)
            return piece.get();
    return nullptr;
}

void moveMouse(QWidget* box, QPoint to)
{
    QCursor::setPos(box->mapToGlobal(to));
    QTest::mouseMove(box, to);
}

// Takes the piece and moves it by (37, 23); lets it go when drop is set.
void dragPiece(TMainForm& form, TFormPiece& piece, bool drop)
{
    const QPoint from = grabPoint(piece);
    const QPoint to = from + QPoint(37, 23);
    QTest::mousePress(form.PaintBox1, Qt::LeftButton, Qt::NoModifier, from);
    moveMouse(form.PaintBox1, (from + to) / 2);
    moveMouse(form.PaintBox1, to);
    if (drop)
        QTest::mouseRelease(form.PaintBox1, Qt::LeftButton, Qt::NoModifier, to);
}

// The jigsaw opened as a double click opens it, a piece moved and the
// ghost picture switched off.
void openAndPlay(TMainForm& form)
{
    TJigNode* node = JigFolders->Root()->FindNodeByFileName(JigsawName);
    ASSERT_NE(node, nullptr);
    JigFolders->SelectNode(JigFolders->Root(), node, true);
    form.OpenSelected(false);
    TFormPiece* piece = pieceToTake(0);
    ASSERT_NE(piece, nullptr);
    dragPiece(form, *piece, true);
    form.Action(QStringLiteral("Ghostpicture"))->trigger();
}

void say(const QString& line)
{
    std::printf("%s\n", qUtf8Printable(line));
    std::fflush(stdout);
}

// The child's play once the window is up: the jigsaw opened as a double click
// opens it, a piece moved, the ghost picture switched off, then the row's state.
void playUntilEnded(TMainForm& form, const QByteArray& row)
{
    TJigNode* node = JigFolders ? JigFolders->Root()->FindNodeByFileName(JigsawName) : nullptr;
    if (!node) {
        say(QStringLiteral("no jigsaw"));
        return;
    }
    JigFolders->SelectNode(JigFolders->Root(), node, true);
    form.OpenSelected(false);
    TFormPiece* moved = JigsawObj->IsPlaying() ? pieceToTake(0) : nullptr;
    if (!moved) {
        say(QStringLiteral("not playing"));
        return;
    }
    dragPiece(form, *moved, true);
    form.Action(QStringLiteral("Ghostpicture"))->trigger();
    const QString ready = QStringLiteral("ready %1 %2 %3").arg(moved->Index).arg(moved->X).arg(moved->Y);
    if (row == "held") {
        if (TFormPiece* held = pieceToTake(1))
            dragPiece(form, *held, false);
    }
    // Said from the event loop: the signal finds the game waiting for the player.
    QTimer::singleShot(0, &form, [ready, row] {
        if (row == "stuck") {
            say(ready);
            QThread::sleep(60);
            return;
        }
        if (row == "solving") {
            QTimer::singleShot(0, [ready] { say(ready); });
            SolveDlg->SetSpeed(1);
            MainForm->SolveClick();
            return;
        }
        if (row != "box") {
            say(ready);
            return;
        }
        QTimer::singleShot(0, [ready] { say(ready); });
        ShowMessage(QStringLiteral("A box the player has not closed."));
    });
}

class SystemEnd : public MainFormTest {
protected:
    QString library;

    SystemEnd()
    {
        library = showWithEmptyLibrary();
        EXPECT_TRUE(MakeSmallJigsaw(*JigsawObj, library + JigsawName, QStringLiteral("Timed")));
        form.reset();
        Startup.reset();
    }
    ~SystemEnd() override
    {
        form.reset();
        Startup.reset();
        DataFolderLock.reset();
    }

    // A start that installs nothing, with the pieces on the board (no tray).
    static void writeStartingSettings()
    {
        QFile config(UserDataFolder() + QStringLiteral("Config.ini"));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
        config.write("[History]\nNewInstallv722=0\n[Advanced options]\nBoxCreate=0\n");
    }

    // The program started here, the jigsaw opened as a double click opens it.
    void startAndPlay()
    {
        writeStartingSettings();
        form = StartProgram();
        ASSERT_NE(form, nullptr);
        TJigNode* node = JigFolders->Root()->FindNodeByFileName(JigsawName);
        ASSERT_NE(node, nullptr);
        JigFolders->SelectNode(JigFolders->Root(), node, true);
        form->OpenSelected(false);
        ASSERT_TRUE(JigsawObj->IsPlaying());
    }

    // What a child process gave: its "ready" line, its output and how it ended.
    struct ChildRun {
        QString ready;
        QString out;
        int exitCode = -1;
        bool finished = false;
    };

    // The game in a process of its own, played by playUntilEnded, then sent
    // the signals, the second one secondAfterMs after the first when given.
    ChildRun playInAnotherProcessAndSignal(const QByteArray& row, int signal, int secondAfterMs = -1)
    {
        // The child takes the data folder's lock; its own temporary folder is made in ours.
        DataFolderLock.reset();
        const QTemporaryDir childTemp;
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(ChildDataVariable), UserDataFolder());
        env.insert(QString::fromLatin1(ChildRowVariable), QString::fromLatin1(row));
        env.insert(QStringLiteral("TMPDIR"), childTemp.path());
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_also_run_disabled_tests"),
                     QStringLiteral("--gtest_filter=SystemEndChild.DISABLED_PlaysUntilEnded")});
        ChildRun run;
        QString& out = run.out;
        // Generous bounds: a start on a busy machine, never a measure of speed.
        constexpr int ChildWaitMs = 120000;
        const auto readyAt = [&out] { return out.indexOf(QLatin1String("ready ")); };
        while ((readyAt() < 0 || !out.mid(readyAt()).contains(u'\n')) && child.waitForReadyRead(ChildWaitMs))
            out += QString::fromUtf8(child.readAllStandardOutput());
        const qsizetype at = readyAt();
        run.ready = at < 0 ? QString() : out.mid(at).section(u'\n', 0, 0);
        if (at >= 0) {
            const auto pid = static_cast<pid_t>(child.processId());
            ::kill(pid, signal);
            if (secondAfterMs >= 0) {
                QThread::msleep(secondAfterMs);
                ::kill(pid, signal);
            }
        }
        // The stuck row's child sleeps longer than this: ending within it is ending at once.
        constexpr int EndWaitMs = 30000;
        run.finished = child.waitForFinished(EndWaitMs);
        if (!run.finished) {
            child.kill();
            child.waitForFinished();
        }
        run.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
        out += QString::fromUtf8(child.readAllStandardOutput());
        out += QStringLiteral("\n--- standard error\n") + QString::fromUtf8(child.readAllStandardError());
        return run;
    }

    static bool lockLeft()
    {
        return QFileInfo::exists(UserDataFolder() + QString::fromLatin1(TDataFolderLock::LockFileName));
    }
};

struct SignalRow {
    const char* name;
    const char* row;
    int signal;
};

} // namespace

// The child of the rows below: the whole program, as its main runs it.
TEST(SystemEndChild, DISABLED_PlaysUntilEnded)
{
    const QByteArray folder = qgetenv(ChildDataVariable);
    if (folder.isEmpty())
        GTEST_SKIP() << "started by the SystemEnd tests";
    // Before anything asks for the data folder.
    qputenv("TESSELLORA_DATA", folder);
    ASSERT_EQ(UserDataFolder(), WithTrailingSlash(QString::fromUtf8(folder)));
    TMainForm::InstallOnFirstTick = false;
    const QByteArray row = qgetenv(ChildRowVariable);
    const int status = RunGame([&row](TMainForm& form) { playUntilEnded(form, row); });
    say(QStringLiteral("ended %1").arg(status));
}

// A signal while the game is in play, whatever it waits for: the program
// ends with 128 + the signal's number, having saved the game and the
// settings as closing the window does and let go of the data folder; the
// next start resumes the game where it was, with the settings of that run.
TEST_F(SystemEnd, ASignalDuringPlaySavesTheGameAndTheSettings)
{
    const SignalRow rows[] = {
        {"SIGTERM after a piece was put down", "", SIGTERM},
        {"SIGINT with a message box open", "box", SIGINT},
        {"SIGHUP while a piece is held", "held", SIGHUP},
    };
    for (const SignalRow& r : rows) {
        SCOPED_TRACE(r.name);
        QFile::remove(SavedGamePathOf(library + JigsawName));
        writeStartingSettings();
        const ChildRun run = playInAnotherProcessAndSignal(r.row, r.signal);
        const QString& ready = run.ready;
        ASSERT_FALSE(ready.isEmpty()) << run.out.toStdString();
        EXPECT_TRUE(run.out.contains(QStringLiteral("ended %1").arg(128 + r.signal)))
            << run.out.toStdString();
        EXPECT_FALSE(lockLeft());

        messages.clear();
        form = StartProgram();
        ASSERT_NE(form, nullptr);
        EXPECT_FALSE(form->Action(QStringLiteral("Ghostpicture"))->isChecked()) << "the setting holds";
        // The last game is the one selected on the opening screen.
        ASSERT_NE(JigFolders->CurrentNode, nullptr);
        EXPECT_EQ(QFileInfo(JigFolders->CurrentNode->GetPath()).fileName(), JigsawName);
        form->OpenSelected(false);
        ASSERT_TRUE(JigsawObj->IsPlaying());
        EXPECT_TRUE(form->Resumed);
        const QStringList fields = ready.split(u' ');
        ASSERT_EQ(fields.size(), 4);
        const auto& pieces = JigsawObj->Pieces;
        const auto moved = std::find_if(pieces.begin(), pieces.end(),
                                        [&](const auto& p) { return p->Index == fields[1].toInt(); });
        ASSERT_NE(moved, pieces.end());
        EXPECT_EQ(QStringLiteral("%1 %2").arg((*moved)->X).arg((*moved)->Y), fields[2] + u' ' + fields[3])
            << "the piece is where it was put down";
        EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
        form.reset();
        Startup.reset();
        DataFolderLock.reset();
    }
}

// The event loop ending before the window closed (a quit from elsewhere,
// the session's end): the program closes the window after the loop, saving
// the game and the settings as closing it does, and asks nothing.
TEST_F(SystemEnd, TheEventLoopEndingBeforeTheWindowClosedSavesAsClosingDoes)
{
    writeStartingSettings();
    const int status = RunGame([](TMainForm& form) {
        ASSERT_NO_FATAL_FAILURE(openAndPlay(form));
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    });
    const bool endedWithoutQuestions = EndingWithoutQuestions();
    StopEndingWithoutQuestions();
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(endedWithoutQuestions);
    EXPECT_EQ(MainForm, nullptr);
    EXPECT_TRUE(QFileInfo::exists(SavedGamePathOf(library + JigsawName)));
    const TIniFile written(UserDataFolder() + QStringLiteral("Config.ini"));
    EXPECT_EQ(written.ReadString(QStringLiteral("Options"), QStringLiteral("Ghost"), QString()), "0");
    EXPECT_FALSE(QFileInfo::exists(UserDataFolder() + QString::fromLatin1(TDataFolderLock::LockFileName)));
}

// A signal during an auto-solve stops it after its step: the end does not
// wait for the whole jigsaw, and the game is saved where the solve stopped.
TEST_F(SystemEnd, ASignalStopsAnAutoSolve)
{
    writeStartingSettings();
    const ChildRun run = playInAnotherProcessAndSignal("solving", SIGTERM);
    ASSERT_FALSE(run.ready.isEmpty()) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("ended 143"))) << run.out.toStdString();
    TJigHeader header;
    ASSERT_TRUE(ReadLibraryHeader(SavedGamePathOf(library + JigsawName), header));
    EXPECT_LT(header.SolvedCount, header.PieceCount);
}

// A second signal while the first one's end cannot run (here the main
// thread does not come back for a minute) ends the process at once, with
// the same status, and lets go of the data folder.
TEST_F(SystemEnd, ASecondSignalEndsTheProcessAtOnce)
{
    writeStartingSettings();
    const ChildRun run = playInAnotherProcessAndSignal("stuck", SIGTERM, 200);
    ASSERT_FALSE(run.ready.isEmpty()) << run.out.toStdString();
    EXPECT_TRUE(run.finished) << run.out.toStdString();
    EXPECT_EQ(run.exitCode, 143) << run.out.toStdString();
    EXPECT_FALSE(run.out.contains(QLatin1String("ended"))) << run.out.toStdString();
    EXPECT_FALSE(lockLeft());
}

// The session's end saves without asking and play goes on; a save that
// fails is logged, not shown, and the game stays in play, unsaved.
TEST_F(SystemEnd, TheSessionsEndSavesWithoutAskingAndPlayGoesOn)
{
    ASSERT_NO_FATAL_FAILURE(startAndPlay());
    const QString saved = SavedGamePathOf(library + JigsawName);
    {
        JigsawObj->Modified = true;
        const FileSizeLimit fullDisk(1024);
        ASSERT_TRUE(fullDisk.active());
        form->SaveForSessionEnd();
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    EXPECT_TRUE(JigsawObj->IsPlaying());
    EXPECT_TRUE(JigsawObj->Modified);
    EXPECT_FALSE(QFileInfo::exists(saved));

    TFormPiece* piece = pieceToTake(0);
    ASSERT_NE(piece, nullptr);
    dragPiece(*form, *piece, true);
    form->Action(QStringLiteral("Ghostpicture"))->trigger();
    form->SaveForSessionEnd();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    EXPECT_TRUE(JigsawObj->IsPlaying());
    EXPECT_FALSE(JigsawObj->Modified);
    EXPECT_TRUE(QFileInfo::exists(saved));
    const TIniFile written(UserDataFolder() + QStringLiteral("Config.ini"));
    EXPECT_EQ(written.ReadString(QStringLiteral("Options"), QStringLiteral("Ghost"), QString()), "0");
}

// Ending without anybody to ask, closing the window never asks "Quit
// without saving?": the failure goes to the log and the window closes.
TEST_F(SystemEnd, ClosingWithoutQuestionsNeverAsksToQuitWithoutSaving)
{
    ASSERT_NO_FATAL_FAILURE(startAndPlay());
    JigsawObj->Modified = true;
    EndWithoutQuestions();
    bool canClose = false;
    {
        const FileSizeLimit fullDisk(1024);
        ASSERT_TRUE(fullDisk.active());
        form->FormCloseQuery(canClose);
    }
    StopEndingWithoutQuestions();
    EXPECT_TRUE(canClose);
    EXPECT_FALSE(JigsawObj->Modified) << "closing does not try again";
}

namespace {

// Runs ask while a watch closes any modal window that shows and counts it,
// so a question that was shown fails the test instead of holding it.
template <typename Ask> int countShownWhile(Ask ask)
{
    int shown = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&shown] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            ++shown;
            modal->close();
        }
    });
    watch.start(20);
    ask();
    return shown;
}

struct QuestionRow {
    const char* question;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton answer;
};

} // namespace

// The session manager asks the game to save through the application's
// signal, as the desktop's session management emits it: the game in play
// and the settings are written, nothing is asked and play goes on.
TEST_F(SystemEnd, TheSessionManagersRequestSavesThroughItsSignal)
{
    writeStartingSettings();
    const QString saved = SavedGamePathOf(library + JigsawName);
    bool savedAtRequest = false;
    bool playingAfter = false;
    QString ghostAtRequest;
    const int status = RunGame([&](TMainForm& form) {
        ASSERT_NO_FATAL_FAILURE(openAndPlay(form));
        auto* manager = qApp->findChild<QSessionManager*>();
        ASSERT_NE(manager, nullptr);
        emit qApp->commitDataRequest(*manager);
        savedAtRequest = QFileInfo::exists(saved);
        const TIniFile written(UserDataFolder() + QStringLiteral("Config.ini"));
        ghostAtRequest = written.ReadString(QStringLiteral("Options"), QStringLiteral("Ghost"), QString());
        playingAfter = JigsawObj->IsPlaying() && !JigsawObj->Modified;
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    });
    StopEndingWithoutQuestions();
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(savedAtRequest);
    EXPECT_EQ(ghostAtRequest, "0");
    EXPECT_TRUE(playingAfter);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

// While the game ends without anybody to ask, each kind of question the
// game asks gets the answer that changes nothing, and none is shown: a
// question whose OK does something ("delete these jigsaws?") is cancelled.
TEST_F(SystemEnd, EachKindOfQuestionGetsTheAnswerThatChangesNothing)
{
    const QuestionRow rows[] = {
        {"a message", QMessageBox::Ok, QMessageBox::Ok},
        {"delete the jigsaws, the folder or the tray", QMessageBox::Ok | QMessageBox::Cancel,
         QMessageBox::Cancel},
        {"open the jigsaw just made, quit without saving", QMessageBox::Yes | QMessageBox::No,
         QMessageBox::No},
        {"delete a mailbox or a buddy", QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Cancel},
        {"a tray's pieces", QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No | QMessageBox::Cancel,
         QMessageBox::Cancel},
        {"the disarrange question", QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
         QMessageBox::Cancel},
        {"an exception: ignore it or close", QMessageBox::Ok | QMessageBox::Abort, QMessageBox::Ok},
    };
    EndWithoutQuestions();
    for (const QuestionRow& r : rows) {
        SCOPED_TRACE(r.question);
        QMessageBox::StandardButton answer = QMessageBox::NoButton;
        const int shown = countShownWhile(
            [&] { answer = MessageDlg(QString::fromLatin1(r.question), QMessageBox::Question, r.buttons); });
        EXPECT_EQ(answer, r.answer);
        EXPECT_EQ(shown, 0);
    }
    // A dialog (a file, a colour, the game's own) is cancelled unseen.
    QDialog dialog;
    int result = QDialog::Accepted;
    const int shown = countShownWhile([&] { result = ExecDialog(dialog); });
    StopEndingWithoutQuestions();
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(shown, 0);
}

// Between the signal and the end of the event loop, work that goes on
// (a loop that pumps events, then asks) gets its answer unseen.
TEST_F(SystemEnd, NothingIsAskedBetweenASignalAndTheEndOfTheLoop)
{
    writeStartingSettings();
    QMessageBox::StandardButton answer = QMessageBox::NoButton;
    int shown = -1;
    bool signalRead = false;
    const int status = RunGame([&](TMainForm&) {
        QTimer::singleShot(0, [&] {
            std::raise(SIGTERM);
            signalRead = QTest::qWaitFor([] { return EndingWithoutQuestions(); }, 10000);
            shown = countShownWhile([&] {
                answer = MessageDlg(QStringLiteral("Quit without saving?"), QMessageBox::Warning,
                                    QMessageBox::Yes | QMessageBox::No);
            });
        });
    });
    StopEndingWithoutQuestions();
    EXPECT_TRUE(signalRead);
    EXPECT_EQ(status, 128 + SIGTERM);
    EXPECT_EQ(answer, QMessageBox::No);
    EXPECT_EQ(shown, 0);
    EXPECT_FALSE(lockLeft());
}

// A hang-up or an interrupt the game was started to ignore (nohup, a
// shell's background) stays ignored while it plays and after; SIGTERM is
// always the game's own.
TEST(SystemEndSignals, AnInheritedIgnoreStaysAndTerminationIsHandled)
{
    const int endSignals[] = {SIGHUP, SIGINT, SIGTERM};
    for (const int signal : endSignals)
        std::signal(signal, SIG_IGN);
    const auto disposition = [](int signal) {
        struct sigaction action = {};
        ::sigaction(signal, nullptr, &action);
        return action.sa_handler;
    };
    {
        TSystemEnd end(UserDataFolder() + QString::fromLatin1(TDataFolderLock::LockFileName));
        EXPECT_EQ(disposition(SIGHUP), SIG_IGN);
        EXPECT_EQ(disposition(SIGINT), SIG_IGN);
        EXPECT_NE(disposition(SIGTERM), SIG_IGN);
        std::raise(SIGHUP);
        QCoreApplication::processEvents();
        EXPECT_EQ(TSystemEnd::Signal(), 0);
    }
    for (const int signal : endSignals) {
        EXPECT_EQ(disposition(signal), SIG_IGN) << "put back as found: " << signal;
        std::signal(signal, SIG_DFL);
    }
}

// A library that ends the process with exit() while the game plays (the
// toolkit does when its display goes away): the process ends with that
// status, the sounds freed and the data folder let go, and nothing of the
// game is left to static destruction.
TEST_F(SystemEnd, AnExitFromALibraryDuringPlayEndsCleanly)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    writeStartingSettings();
    // The process of the statement takes the data folder.
    DataFolderLock.reset();
    constexpr int LibraryStatus = 7;
    const auto playThenExit = [] {
        RunGame([](TMainForm& form) {
            openAndPlay(form);
            QTimer::singleShot(0, [] { std::exit(LibraryStatus); });
        });
    };
    EXPECT_EXIT(playThenExit(), ::testing::ExitedWithCode(LibraryStatus), "");
    EXPECT_FALSE(lockLeft());
}
