// Saves of a game whose file changes behind it: the jigsaw it was opened
// from, the game saved last or the saved game it was resumed from is
// deleted, moved, cut, made unreadable, or replaced by something that is no
// file or by another jigsaw. Every save still writes the game in play with
// its own picture and mask sheet, and none waits on what took the file's name.
#include "BoardFixture.h"
#include "SaveThreadGate.h"
#include "common/PictureFixtures.h"
#include "common/SpecialFiles.h"
#include "core/SaveFiles.h"
#include "engine/JigFileReader.h"
#include "engine/JigPieceRecords.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int32_t pictureWidth = 160;
constexpr int32_t pictureHeight = 120;
constexpr int32_t wantedPieces = 12;
// Far beyond what any save takes, far below the test run's time-out.
constexpr auto hangBound = std::chrono::seconds(20);
// The generator anywhere but where a cut leaves it.
constexpr uint32_t playSeed = 0x5EED;

enum class TChange : uint8_t {
    Deleted,
    Renamed,
    CutTimeKept,
    Unreadable,
    NamedPipe,
    LinkToZeroDevice,
    Folder,
    OtherJigsawSameSizeAndTime,
    OtherJigsawNewTime,
};

enum class TFileInPlay : uint8_t {
    JigsawBeforeFirstSave,
    SavedGame,
    ResumedGamesFile,
};

struct TRow {
    TChange change;
    TFileInPlay file;
};

std::string changeName(TChange change)
{
    switch (change) {
    case TChange::Deleted:
        return "Deleted";
    case TChange::Renamed:
        return "Renamed";
    case TChange::CutTimeKept:
        return "CutWithItsTimeKept";
    case TChange::Unreadable:
        return "MadeUnreadable";
    case TChange::NamedPipe:
        return "ReplacedByANamedPipe";
    case TChange::LinkToZeroDevice:
        return "ReplacedByALinkToTheZeroDevice";
    case TChange::Folder:
        return "ReplacedByAFolder";
    case TChange::OtherJigsawSameSizeAndTime:
        return "ReplacedByAnotherJigsawOfTheSameSizeAndTime";
    case TChange::OtherJigsawNewTime:
        return "ReplacedByAnotherJigsawWithANewTime";
    }
    return "Unknown";
}

std::string fileName(TFileInPlay file)
{
    switch (file) {
    case TFileInPlay::JigsawBeforeFirstSave:
        return "TheJigsawBeforeTheFirstSave";
    case TFileInPlay::SavedGame:
        return "TheSavedGame";
    case TFileInPlay::ResumedGamesFile:
        return "TheResumedGamesFile";
    }
    return "Unknown";
}

QByteArray maskSheetOf(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    TJigFileReader reader(file);
    TJigHeader header;
    QByteArray mask;
    EXPECT_TRUE(reader.readHeader(header) && reader.readMaskSheet(header, mask)) << path.toStdString();
    return mask;
}

QByteArray name(const QString& path)
{
    return QFile::encodeName(path);
}

struct stat statOf(const QString& path)
{
    struct stat info {};
    EXPECT_EQ(::stat(name(path).constData(), &info), 0) << path.toStdString();
    return info;
}

void setTimes(const QString& path, const struct stat& from)
{
    const timespec times[2] = {from.st_atim, from.st_mtim};
    EXPECT_EQ(::utimensat(AT_FDCWD, name(path).constData(), times, 0), 0);
}

// Writes the bytes over the file in place (the same file, not a new one).
void overwriteInPlace(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Without the capabilities that let root read any file, for this thread
// only, while it lives: a file made unreadable is unreadable to the test too.
class NoReadOverride {
public:
    NoReadOverride()
    {
        if (::syscall(SYS_capget, &header, saved) != 0)
            return;
        __user_cap_data_struct reduced[2];
        std::memcpy(reduced, saved, sizeof reduced);
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        dropped = ::syscall(SYS_capset, &header, reduced) == 0;
    }
    ~NoReadOverride()
    {
        if (dropped)
            ::syscall(SYS_capset, &header, saved);
    }
    NoReadOverride(const NoReadOverride&) = delete;
    NoReadOverride& operator=(const NoReadOverride&) = delete;

private:
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved[2]{};
    bool dropped = false;
};

// Fails the test instead of hanging it when work on this thread does not
// end within the bound: a reader waiting on the named pipe is then freed.
class HangWatch {
public:
    explicit HangWatch(const QString& pipe)
        : watcher([this, pipe = name(pipe)] {
              std::unique_lock lock(mutex);
              if (ended.wait_for(lock, hangBound, [this] { return done; }))
                  return;
              hung = true;
              while (!done) {
                  TouchPipeReader(pipe);
                  ended.wait_for(lock, std::chrono::milliseconds(20), [this] { return done; });
              }
          })
    {
    }
    ~HangWatch() { stop(); }
    HangWatch(const HangWatch&) = delete;
    HangWatch& operator=(const HangWatch&) = delete;

    // Whether the work hung.
    bool stop()
    {
        {
            const std::lock_guard lock(mutex);
            done = true;
        }
        ended.notify_all();
        if (watcher.joinable())
            watcher.join();
        return hung;
    }

private:
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    bool hung = false;
    std::thread watcher;
};

// A game in play from files of its own, and the changes made to them.
class InPlayFiles : public BoardFixture {
protected:
    InPlayFiles() { JigConfig.Rotation = true; }

    QString path(const char* file) const { return folder.filePath(QString::fromLatin1(file)); }

    TJigResult makeJigsaw(const QString& file, const QImage& picture, uint32_t seed)
    {
        jigsaw.SetMode(jmCreate);
        jigsaw.Picture = picture;
        RandSeed = seed;
        jigsaw.NewHeader(wantedPieces, 5, 0, 2);
        JigHeader.PieceCount = TJigsaw::GridForCount(JigHeader, wantedPieces, pictureWidth, pictureHeight);
        return jigsaw.SaveNewJigsaw(file, QStringLiteral("Gradient"), QString(), QString());
    }

    TJigResult open(const QString& file, bool newGame)
    {
        jigsaw.FileDialogValues.ScaleOrig = true;
        jigsaw.SetMode(jmPlay);
        return jigsaw.Load(file, newGame, 0, 0, newGame ? unscaledPercent : 0, 0, -1);
    }

    // Moves, turns and joins the pieces, differently for each round.
    void play(int32_t round)
    {
        const TRect desk = Bounds(0, 0, deskWidth, deskHeight);
        for (size_t k = 0; k < jigsaw.Pieces.size(); ++k) {
            TFormPiece& p = *jigsaw.Pieces[k];
            p.SetPosition(int32_t((37 + round) * k % 700), int32_t((53 + round) * k % 500), desk);
            p.ChunkId = uint32_t(k % 3 + 1);
            p.Joined = k < 4;
            p.RandomKey = uint16_t(1000 * round + k);
        }
        jigsaw.Modified = true;
    }

    std::vector<TPiecePosRec> positions() const
    {
        std::vector<TPiecePosRec> records;
        for (const auto& piece : jigsaw.Pieces)
            records.push_back(PiecePosRecord(*piece));
        return records;
    }

    // The saved game opened again, as any player opens it: the game's own
    // picture and every piece where the player left it.
    void expectTheGameInPlay(const QString& saved, const std::vector<TPiecePosRec>& placed,
                             const QImage& picture)
    {
        {
            const NoReadOverride asAnyPlayer;
            ASSERT_TRUE(open(saved, false)) << window.messages.join(u'\n').toStdString();
        }
        EXPECT_TRUE(jigsaw.Picture == picture) << "another picture was saved";
        const std::vector<TPiecePosRec> resumed = positions();
        ASSERT_EQ(resumed.size(), placed.size());
        EXPECT_EQ(std::memcmp(resumed.data(), placed.data(), placed.size() * sizeof(TPiecePosRec)), 0)
            << "the pieces are not where the player left them";
    }

    // The game in play, and the file of it that the change is made to.
    QString startPlay(TFileInPlay which)
    {
        const QString jsm = path("game.jsm");
        const QString jss = path("game.jss");
        // Another jigsaw of the same picture size: another picture (one that
        // compresses to fewer bytes) and another cut.
        QImage plain(pictureWidth, pictureHeight, QImage::Format_ARGB32);
        plain.fill(Qt::darkCyan);
        EXPECT_TRUE(makeJigsaw(path("other.jsm"), plain, 99));
        EXPECT_TRUE(makeJigsaw(
            jsm,
            PictureFixtures::twoHalves(pictureWidth, pictureHeight, Qt::red, Qt::blue, QImage::Format_ARGB32),
            4711));
        EXPECT_TRUE(open(jsm, true));
        play(1);
        if (which == TFileInPlay::JigsawBeforeFirstSave)
            return jsm;
        EXPECT_TRUE(jigsaw.SaveGame(jss));
        if (which == TFileInPlay::ResumedGamesFile) {
            EXPECT_TRUE(open(jss, false)) << window.messages.join(u'\n').toStdString();
        }
        play(2);
        return jss;
    }

    void change(TChange kind, const QString& file)
    {
        QFile otherFile(path("other.jsm"));
        ASSERT_TRUE(otherFile.open(QIODevice::ReadOnly));
        const QByteArray other = otherFile.readAll();
        const struct stat before = statOf(file);
        const QByteArray at = name(file);
        switch (kind) {
        case TChange::Deleted:
            ASSERT_TRUE(QFile::remove(file));
            break;
        case TChange::Renamed:
            ASSERT_TRUE(QFile::rename(file, file + QStringLiteral(".moved")));
            break;
        case TChange::CutTimeKept:
            ASSERT_EQ(::truncate(at.constData(), before.st_size / 2), 0);
            setTimes(file, before);
            break;
        case TChange::Unreadable:
            ASSERT_EQ(::chmod(at.constData(), 0), 0);
            break;
        case TChange::NamedPipe:
            ASSERT_TRUE(QFile::remove(file));
            ASSERT_EQ(::mkfifo(at.constData(), 0600), 0);
            break;
        case TChange::LinkToZeroDevice:
            ASSERT_TRUE(QFile::remove(file));
            ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), file));
            break;
        case TChange::Folder:
            ASSERT_TRUE(QFile::remove(file));
            ASSERT_EQ(::mkdir(at.constData(), 0700), 0);
            break;
        case TChange::OtherJigsawSameSizeAndTime: {
            // As a copy over it that keeps the time: the same file, rewritten.
            ASSERT_LE(other.size(), qsizetype(before.st_size));
            QByteArray padded = other;
            padded.append(QByteArray(qsizetype(before.st_size) - other.size(), '\0'));
            overwriteInPlace(file, padded);
            setTimes(file, before);
            const struct stat after = statOf(file);
            ASSERT_EQ(after.st_size, before.st_size);
            ASSERT_EQ(after.st_ino, before.st_ino);
            break;
        }
        case TChange::OtherJigsawNewTime: {
            // As a download or a copy would put it: a new file under the name.
            const QString fresh = file + QStringLiteral(".new");
            overwriteInPlace(fresh, other);
            ASSERT_EQ(::rename(name(fresh).constData(), at.constData()), 0);
            struct stat later = before;
            later.st_mtim.tv_sec += 10;
            setTimes(file, later);
            break;
        }
        }
    }
};

class SaveInPlay : public InPlayFiles, public ::testing::WithParamInterface<TRow> {};

} // namespace

// The game's own picture and every piece where the player left it, whatever
// became of the file in play; the save never waits on what took its name.
TEST_P(SaveInPlay, TheSaveWritesTheGameInPlay)
{
    const TRow row = GetParam();
    const QString inPlay = startPlay(row.file);
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<TPiecePosRec> placed = positions();
    const QImage picture = jigsaw.Picture;
    change(row.change, inPlay);
    ASSERT_FALSE(HasFatalFailure());

    const QString saved = path("next.jss");
    RandSeed = playSeed;
    TJigResult result = TJigResult::success();
    {
        const NoReadOverride asAnyPlayer;
        if (row.change == TChange::Unreadable) {
            const int fd = ::open(name(inPlay).constData(), O_RDONLY);
            EXPECT_LT(fd, 0) << "the file is still readable";
            if (fd >= 0)
                ::close(fd);
        }
        HangWatch watch(inPlay);
        result = jigsaw.SaveGame(saved);
        EXPECT_FALSE(watch.stop()) << "the save did not end within " << hangBound.count() << " s";
    }
    ASSERT_TRUE(result) << result.message().toStdString();
    EXPECT_FALSE(jigsaw.HasUnsavedPlay());
    const uint32_t seedAfterSave = RandSeed;

    ASSERT_NO_FATAL_FAILURE(expectTheGameInPlay(saved, placed, picture));
    // The mask sheet is the cut's own.
    jigsaw.ForgetFileShapes();
    ASSERT_TRUE(jigsaw.SaveGame(path("cut.jss")));
    EXPECT_EQ(maskSheetOf(saved), maskSheetOf(path("cut.jss")));
    // The generator is where the save of the file as it was leaves it: the
    // first save after opening moves it as the cut it stands for does (as
    // this cut did), a later one leaves it alone.
    const bool firstSaveAfterOpening = row.file != TFileInPlay::SavedGame;
    EXPECT_EQ(seedAfterSave, firstSaveAfterOpening ? RandSeed : playSeed);
}

std::vector<TRow> everyChangeToEveryFile()
{
    std::vector<TRow> rows;
    for (const TChange change :
         {TChange::Deleted, TChange::Renamed, TChange::CutTimeKept, TChange::Unreadable, TChange::NamedPipe,
          TChange::LinkToZeroDevice, TChange::Folder, TChange::OtherJigsawSameSizeAndTime,
          TChange::OtherJigsawNewTime})
        for (const TFileInPlay file :
             {TFileInPlay::JigsawBeforeFirstSave, TFileInPlay::SavedGame, TFileInPlay::ResumedGamesFile})
            rows.push_back({change, file});
    return rows;
}

INSTANTIATE_TEST_SUITE_P(EveryChangeToEveryFile, SaveInPlay, ::testing::ValuesIn(everyChangeToEveryFile()),
                         [](const ::testing::TestParamInfo<TRow>& info) {
                             return changeName(info.param.change) + "_" + fileName(info.param.file);
                         });

// The saved game's own name taken, as the save's target is in the game: by
// what is no file, the save is refused with the writer's reason, nothing is
// replaced, the game stays in play and is saved once the name is free. A
// file of mode 000 is replaced by one the game can read back.
class SaveOverTakenName : public SaveInPlay {};

TEST_P(SaveOverTakenName, IsRefusedWithItsReasonOrSavedReadable)
{
    const TRow row = GetParam();
    startPlay(row.file);
    ASSERT_FALSE(HasFatalFailure());
    const QString target = path("game.jss");
    if (!QFile::exists(target))
        overwriteInPlace(target, "not yet a game");
    const std::vector<TPiecePosRec> placed = positions();
    const QImage picture = jigsaw.Picture;
    change(row.change, target);
    ASSERT_FALSE(HasFatalFailure());
    struct stat taken {};
    ASSERT_EQ(::lstat(name(target).constData(), &taken), 0);

    TJigResult result = TJigResult::success();
    {
        const NoReadOverride asAnyPlayer;
        HangWatch watch(target);
        result = jigsaw.SaveGame(target);
        EXPECT_FALSE(watch.stop()) << "the save did not end within " << hangBound.count() << " s";
    }
    if (row.change == TChange::Unreadable) {
        ASSERT_TRUE(result) << result.message().toStdString();
        EXPECT_EQ(statOf(target).st_mode & 07777, mode_t(S_IRUSR | S_IWUSR)) << "the owner cannot read it";
    } else {
        ASSERT_FALSE(result) << "the save replaced what took the name";
        const QString kind = row.change == TChange::NamedPipe ? QStringLiteral("a named pipe")
                             : row.change == TChange::Folder  ? QStringLiteral("a folder")
                                                              : QStringLiteral("a device");
        EXPECT_TRUE(
            result.message().startsWith(QStringLiteral("File %1 could not be written. ").arg(target)));
        EXPECT_TRUE(
            result.message().contains(QStringLiteral("is %1, not a file; it is left as it was.").arg(kind)))
            << result.message().toStdString();
        struct stat after {};
        ASSERT_EQ(::lstat(name(target).constData(), &after), 0);
        EXPECT_EQ(after.st_ino, taken.st_ino) << "replaced";
        EXPECT_EQ(after.st_mode, taken.st_mode) << "replaced";
        EXPECT_TRUE(jigsaw.IsPlaying());
        EXPECT_TRUE(jigsaw.HasUnsavedPlay());
        EXPECT_EQ(QDir(folder.path())
                      .entryList(QDir::Files | QDir::Hidden)
                      .filter(QLatin1String(TemporaryFileMark)),
                  QStringList());

        // The name free, the same save writes the game.
        ASSERT_TRUE(row.change == TChange::Folder ? QDir().rmdir(target) : QFile::remove(target));
        result = jigsaw.SaveGame(target);
        ASSERT_TRUE(result) << result.message().toStdString();
    }
    EXPECT_FALSE(jigsaw.HasUnsavedPlay());
    expectTheGameInPlay(target, placed, picture);
}

std::vector<TRow> everyTakenNameOfEveryGame()
{
    std::vector<TRow> rows;
    for (const TChange change :
         {TChange::NamedPipe, TChange::Folder, TChange::LinkToZeroDevice, TChange::Unreadable})
        for (const TFileInPlay file :
             {TFileInPlay::JigsawBeforeFirstSave, TFileInPlay::SavedGame, TFileInPlay::ResumedGamesFile})
            rows.push_back({change, file});
    return rows;
}

INSTANTIATE_TEST_SUITE_P(EveryTakenNameOfEveryGame, SaveOverTakenName,
                         ::testing::ValuesIn(everyTakenNameOfEveryGame()),
                         [](const ::testing::TestParamInfo<TRow>& info) {
                             return changeName(info.param.change) + "_" + fileName(info.param.file);
                         });

// A jigsaw whose stored mask sheet is not the one its cut gives: opening
// holds the cut's, and the first save writes it without cutting again.
TEST_F(SaveInPlay, AStoredMaskSheetUnlikeTheCutsIsNeverWritten)
{
    const QString jsm = path("unlike.jsm");
    ASSERT_TRUE(makeJigsaw(
        jsm,
        PictureFixtures::twoHalves(pictureWidth, pictureHeight, Qt::red, Qt::blue, QImage::Format_ARGB32),
        4711));
    const QByteArray made = maskSheetOf(jsm);
    {
        QFile file(jsm);
        TJigHeader header;
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_EQ(file.read(reinterpret_cast<char*>(&header), sizeof header), qint64(sizeof header));
        ASSERT_TRUE(file.seek(qint64(header.MaskPos) + 7));
        ASSERT_TRUE(file.putChar('\x5A'));
    }
    const QByteArray unlike = maskSheetOf(jsm);
    ASSERT_NE(unlike, made);
    ASSERT_TRUE(open(jsm, true));
    play(1);
    window.controls.remove(QStringLiteral("GenStats"));
    const TJigResult saved = jigsaw.SaveGame(path("first.jss"));
    ASSERT_TRUE(saved) << saved.message().toStdString();
    EXPECT_FALSE(window.controls.contains(QStringLiteral("GenStats"))) << "the first save cut again";
    const QByteArray written = maskSheetOf(path("first.jss"));
    EXPECT_NE(written, unlike);
    jigsaw.ForgetFileShapes();
    ASSERT_TRUE(jigsaw.SaveGame(path("cut.jss")));
    EXPECT_EQ(written, maskSheetOf(path("cut.jss")));
}

// The jigsaw in play rewritten in place, keeping its size and time, while
// two saves of the game wait on the save thread: neither writes the other
// jigsaw's mask sheet, and the file holds the game as the later one took it.
TEST_F(SaveInPlay, AFileRewrittenWhileSavesWaitIsNotWritten)
{
    const QString inPlay = startPlay(TFileInPlay::JigsawBeforeFirstSave);
    ASSERT_FALSE(HasFatalFailure());
    const QString saved = path("next.jss");
    std::vector<TJigResult> results;
    const auto note = [&results](const TJigResult& result) { results.push_back(result); };
    std::vector<TPiecePosRec> placed;
    {
        SaveGate gate(jigsaw, [](const TJigResult&) {});
        ASSERT_TRUE(jigsaw.StartSaveGame(saved, note));
        play(2);
        placed = positions();
        ASSERT_TRUE(jigsaw.StartSaveGame(saved, note));
        change(TChange::OtherJigsawSameSizeAndTime, inPlay);
        ASSERT_FALSE(HasFatalFailure());
        RandSeed = playSeed;
        gate.release();
        jigsaw.WaitForSaves();
    }
    ASSERT_EQ(results.size(), 2u);
    EXPECT_TRUE(results[0] && results[1]) << window.messages.join(u'\n').toStdString();
    EXPECT_EQ(RandSeed, playSeed) << "the cut for the file moved the generator";
    EXPECT_FALSE(jigsaw.HasUnsavedPlay());
    ASSERT_TRUE(open(saved, false)) << window.messages.join(u'\n').toStdString();
    const std::vector<TPiecePosRec> resumed = positions();
    ASSERT_EQ(resumed.size(), placed.size());
    EXPECT_EQ(std::memcmp(resumed.data(), placed.data(), placed.size() * sizeof(TPiecePosRec)), 0);
    jigsaw.ForgetFileShapes();
    ASSERT_TRUE(jigsaw.SaveGame(path("cut.jss")));
    EXPECT_EQ(maskSheetOf(saved), maskSheetOf(path("cut.jss")));
}

// A new piece size cuts the game's own picture, kept from opening, whatever
// took the name of the file in play; nothing waits on a named pipe there.
TEST_F(SaveInPlay, ANewPieceSizeKeepsTheGamesOwnPicture)
{
    for (const TChange kind : {TChange::NamedPipe, TChange::OtherJigsawNewTime}) {
        SCOPED_TRACE(changeName(kind));
        const QString inPlay = startPlay(TFileInPlay::SavedGame);
        ASSERT_FALSE(HasFatalFailure());
        const QImage picture = jigsaw.Picture;
        change(kind, inPlay);
        ASSERT_FALSE(HasFatalFailure());
        HangWatch watch(inPlay);
        const TJigResult smaller = jigsaw.Rescale(80, inPlay);
        const TJigResult back = jigsaw.Rescale(unscaledPercent, inPlay);
        EXPECT_FALSE(watch.stop()) << "the new piece size did not end within " << hangBound.count() << " s";
        ASSERT_TRUE(smaller) << smaller.message().toStdString();
        ASSERT_TRUE(back) << back.message().toStdString();
        EXPECT_TRUE(jigsaw.Picture == picture) << "another picture was cut";
        QFile::remove(inPlay);
        QFile::remove(path("game.jsm"));
    }
}

// A save left to a later save of the same file (the file in play rewritten
// under it, or its own write refused) leaves the game unsaved when that one
// fails too, whatever made it unsaved: closing then saves again and asks.
// The first save that is written clears the mark.
TEST_F(SaveInPlay, ASaveLeftToALaterOneThatFailsKeepsTheGameUnsaved)
{
    const struct {
        const char* name;
        bool fileInPlayRewritten;
        bool piecesMoved; // else only the clock ran
    } rows[] = {
        {"pieces moved, the file in play rewritten", true, true},
        {"the clock ran, the file in play rewritten", true, false},
        {"pieces moved, the file in play as it was", false, true},
        {"the clock ran, the file in play as it was", false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString inPlay = startPlay(TFileInPlay::JigsawBeforeFirstSave);
        ASSERT_FALSE(HasFatalFailure());
        jigsaw.MarkSaved();
        if (row.piecesMoved)
            play(2);
        else
            JigHeader.SecondsPlayed += 5;
        ASSERT_TRUE(jigsaw.HasUnsavedPlay());
        const QString saved = path("next.jss");
        const QByteArray savedName = name(saved);
        std::vector<TJigResult> results;
        const auto note = [&results](const TJigResult& result) { results.push_back(result); };
        {
            SaveGate gate(jigsaw, [](const TJigResult&) {});
            ASSERT_TRUE(jigsaw.StartSaveGame(saved, note));
            // Nothing played between: the later save holds nothing unsaved of its own.
            ASSERT_TRUE(jigsaw.StartSaveGame(saved, note));
            if (row.fileInPlayRewritten)
                change(TChange::OtherJigsawSameSizeAndTime, inPlay);
            ASSERT_FALSE(HasFatalFailure());
            // A folder took the saved game's name: every write of it is refused.
            ASSERT_EQ(::mkdir(savedName.constData(), 0700), 0);
            gate.release();
            jigsaw.WaitForSaves();
        }
        ASSERT_EQ(results.size(), 2u);
        EXPECT_FALSE(results[1]) << "the later save was written over a folder";
        EXPECT_TRUE(jigsaw.HasUnsavedPlay()) << "the game is marked saved, and closing would not save it";

        ASSERT_EQ(::rmdir(savedName.constData()), 0);
        const TJigResult written = jigsaw.SaveGame(saved);
        EXPECT_TRUE(written) << written.message().toStdString();
        EXPECT_FALSE(jigsaw.HasUnsavedPlay());
        for (const char* file : {"next.jss", "game.jsm", "other.jsm"})
            QFile::remove(path(file));
    }
}

namespace {

// Every cut of the file shapes while it lives, with the thread it ran on.
class CutLog {
public:
    CutLog()
    {
        TJigsaw::AtFileShapesCut = [this] {
            const std::lock_guard lock(mutex);
            threads.push_back(std::this_thread::get_id());
        };
    }
    ~CutLog() { TJigsaw::AtFileShapesCut = {}; }
    CutLog(const CutLog&) = delete;
    CutLog& operator=(const CutLog&) = delete;

    std::vector<std::thread::id> cuts() const
    {
        const std::lock_guard lock(mutex);
        return threads;
    }

private:
    mutable std::mutex mutex;
    std::vector<std::thread::id> threads;
};

// The board stands as the game's one board while this lives, for code that
// reaches the board in play through JigsawObj.
class AsTheGamesBoard {
public:
    explicit AsTheGamesBoard(TJigsaw& board) : previous(JigsawObj.release()) { JigsawObj.reset(&board); }
    ~AsTheGamesBoard()
    {
        (void)JigsawObj.release();
        JigsawObj.reset(previous);
    }
    AsTheGamesBoard(const AsTheGamesBoard&) = delete;
    AsTheGamesBoard& operator=(const AsTheGamesBoard&) = delete;

private:
    TJigsaw* previous;
};

// What happens between the start of play and the save watched.
enum class TBefore : uint8_t {
    Nothing,
    // The game's own edit of the details rewrites both files' headers.
    HeaderRewrite,
    // A save of the same file is written, and not yet finished here.
    AnotherSaveWritten,
    Touched,
    ModeChanged,
    NewLink,
};

struct TCutRow {
    const char* name;
    TFileInPlay file;
    TBefore before;
};

constexpr auto fileClockTick = std::chrono::milliseconds(20);

// Waits without running the event loop (so that no save is finished here)
// until the file's identity is other than it was.
bool waitForNewIdentity(const QString& file, const std::optional<TFileIdentity>& was)
{
    const auto until = std::chrono::steady_clock::now() + hangBound;
    while (std::chrono::steady_clock::now() < until) {
        if (const std::optional<TFileIdentity> now = RegularFileIdentity(file); now && now != was)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

class SaveCut : public InPlayFiles {
protected:
    void happen(TBefore before, const QString& inPlay)
    {
        // The file system's clock moves in ticks of a few milliseconds: a
        // change in the tick the file was written in could keep its times.
        std::this_thread::sleep_for(fileClockTick);
        const QByteArray at = name(inPlay);
        switch (before) {
        case TBefore::Nothing:
            break;
        case TBefore::HeaderRewrite: {
            const AsTheGamesBoard board(jigsaw);
            const QString saved = path("game.jss");
            const TJigResult edited =
                TJigsaw::EditDetails(path("game.jsm"), QFile::exists(saved) ? saved : QString(),
                                     [](QString& title, QString&, QString&) {
                                         title = QStringLiteral("Edited");
                                         return true;
                                     });
            ASSERT_TRUE(edited) << edited.message().toStdString();
            break;
        }
        case TBefore::AnotherSaveWritten: {
            const std::optional<TFileIdentity> was = RegularFileIdentity(inPlay);
            ASSERT_TRUE(jigsaw.StartSaveGame(inPlay, {}));
            ASSERT_TRUE(waitForNewIdentity(inPlay, was));
            ASSERT_FALSE(TSaveThreadAccess::idle(jigsaw)) << "the save before was finished already";
            play(3);
            break;
        }
        case TBefore::Touched:
            ASSERT_EQ(::utimensat(AT_FDCWD, at.constData(), nullptr, 0), 0);
            break;
        case TBefore::ModeChanged:
            ASSERT_EQ(::chmod(at.constData(), 0640), 0);
            break;
        case TBefore::NewLink: {
            QString link = inPlay + QStringLiteral(".link");
            while (QFile::exists(link))
                link += QStringLiteral("+");
            ASSERT_EQ(::link(at.constData(), name(link).constData()), 0);
            break;
        }
        }
    }

    // The saved game written in the background as the game does, and waited for.
    void saveAndWait()
    {
        std::vector<TJigResult> results;
        ASSERT_TRUE(
            jigsaw.StartSaveGame(path("game.jss"), [&](const TJigResult& r) { results.push_back(r); }));
        jigsaw.WaitForSaves();
        ASSERT_FALSE(results.empty());
        for (const TJigResult& result : results)
            EXPECT_TRUE(result) << result.message().toStdString();
    }

    // The cuts made by the time the save after what happens is written.
    std::vector<std::thread::id> cutsBySaveAfter(TBefore before, const QString& inPlay, const CutLog& log)
    {
        happen(before, inPlay);
        if (HasFatalFailure())
            return {};
        saveAndWait();
        return log.cuts();
    }

    // The mask sheet the saved game holds is the one a cut of its own gives.
    void expectTheCutsMaskSheet()
    {
        jigsaw.ForgetFileShapes();
        ASSERT_TRUE(jigsaw.SaveGame(path("cut.jss")));
        EXPECT_EQ(maskSheetOf(path("game.jss")), maskSheetOf(path("cut.jss")));
    }
};

class QuietSave : public SaveCut, public ::testing::WithParamInterface<TCutRow> {};
class SaveAfterAChange : public SaveCut, public ::testing::WithParamInterface<TCutRow> {};

std::string rowName(const ::testing::TestParamInfo<TCutRow>& info)
{
    return info.param.name;
}

} // namespace

// Saves that follow the game's own files read the mask sheet where it is
// kept: none cuts it again (each cut holds the save about half a second at
// 10,000 pieces).
TEST_P(QuietSave, DoesNotCutTheMaskSheetAgain)
{
    const TCutRow row = GetParam();
    const QString inPlay = startPlay(row.file);
    ASSERT_FALSE(HasFatalFailure());
    {
        const CutLog log;
        EXPECT_TRUE(cutsBySaveAfter(row.before, inPlay, log).empty()) << "the save cut the mask sheet again";
        ASSERT_FALSE(HasFatalFailure());
    }
    EXPECT_FALSE(jigsaw.HasUnsavedPlay());
    expectTheCutsMaskSheet();
}

INSTANTIATE_TEST_SUITE_P(
    OfTheGamesOwnFiles, QuietSave,
    ::testing::Values(
        TCutRow{"FirstSaveAfterOpening", TFileInPlay::JigsawBeforeFirstSave, TBefore::Nothing},
        TCutRow{"FirstSaveAfterResuming", TFileInPlay::ResumedGamesFile, TBefore::Nothing},
        TCutRow{"SecondSave", TFileInPlay::SavedGame, TBefore::Nothing},
        TCutRow{"ASaveAfterAnotherOfTheSameFile", TFileInPlay::SavedGame, TBefore::AnotherSaveWritten},
        TCutRow{"AfterTheHeaderRewriteBeforeTheFirstSave", TFileInPlay::JigsawBeforeFirstSave,
                TBefore::HeaderRewrite},
        TCutRow{"AfterTheHeaderRewriteOfTheSavedGame", TFileInPlay::SavedGame, TBefore::HeaderRewrite}),
    rowName);

// A file in play that changed since it was recorded (only its times, mode
// or links) is not read: the save cuts the mask sheet again, once, on the
// save thread; the file it writes is recorded, so the next save does not
// cut. A cut for a changed file leaves the game's generator where it was.
TEST_P(SaveAfterAChange, CutsOnlyOnTheSaveThread)
{
    const TCutRow row = GetParam();
    const QString inPlay = startPlay(row.file);
    ASSERT_FALSE(HasFatalFailure());
    {
        const CutLog log;
        std::vector<std::thread::id> cuts = cutsBySaveAfter(row.before, inPlay, log);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(cuts.size(), 1u);
        EXPECT_NE(cuts[0], std::this_thread::get_id()) << "the game's thread cut the mask sheet";
        play(4);
        saveAndWait();
        EXPECT_EQ(log.cuts().size(), 1u) << "the save after cut again";

        const uint32_t seed = RandSeed;
        cuts = cutsBySaveAfter(row.before, path("game.jss"), log);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(cuts.size(), 2u);
        EXPECT_NE(cuts[1], std::this_thread::get_id()) << "the game's thread cut the mask sheet";
        EXPECT_EQ(RandSeed, seed) << "the cut moved the game's generator";
    }
    expectTheCutsMaskSheet();
}

INSTANTIATE_TEST_SUITE_P(
    OfTheFileInPlay, SaveAfterAChange,
    ::testing::Values(TCutRow{"TheJigsawTouched", TFileInPlay::JigsawBeforeFirstSave, TBefore::Touched},
                      TCutRow{"TheSavedGameTouched", TFileInPlay::SavedGame, TBefore::Touched},
                      TCutRow{"TheJigsawsModeChanged", TFileInPlay::JigsawBeforeFirstSave,
                              TBefore::ModeChanged},
                      TCutRow{"ANewLinkToTheResumedGame", TFileInPlay::ResumedGamesFile, TBefore::NewLink}),
    rowName);
