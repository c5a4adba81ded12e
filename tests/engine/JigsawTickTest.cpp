// The play tick driven second by second with a fake clock, and the texts
// that describe a jigsaw.
#include "engine/Jigsaw.h"

#include "JigFileSample.h"
#include "common/FakeSoundDevice.h"
#include "common/RecordingMainWindow.h"
#include "common/SaveWriteHook.h"
#include "core/OptionsStore.h"
#include "core/Sounds.h"
#include "core/Util.h"
#include "engine/JigFileReader.h"
#include "engine/JigHeader.h"
#include "engine/Piece.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <cstring>

#include <QDate>
#include <QLocale>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using S = TSetting;

// The window of play: captions, hints, sounds and dialogs recorded; the
// clock runs while `active` is set.
class TickWindow : public RecordingMainWindow {
public:
    // Keeps the latest caption for each control name, since a later call for the same name
    // replaces the earlier one, so tests read only what the panel shows at the end.
    QHash<QString, QString> captions;
    // Keeps the latest hint for each control name; each call is also logged in events, so a test
    // can tell a hint was sent again even when its text did not change.
    QHash<QString, QString> hints;
    // Holds hints, sounds and dialogs in the order they came, as "hint <name>", "sound <event>
    // <interrupt as 1 or 0>" and "dialog <name>"; tests filter these by prefix, e.g. "sound 3 1".
    QStringList events;
    QString timerText;
    bool timerAlarm = false;
    // Returned by playClockRunning; tests clear it to stop the play clock, as while a message box
    // is open, and leave the ticks running.
    bool active = true;
    bool demo = false;
    // Runs while a dialog is open, as the ticks under a modal dialog do.
    std::function<void()> underDialog;

    void setCaption(const QString& name, const QString& text) override { captions[name] = text; }
    void setHint(const QString& name, const QString& hint) override
    {
        hints[name] = hint;
        events << QStringLiteral("hint %1").arg(name);
    }
    void showTimerCaption(const QString& text, bool alarmOn) override
    {
        timerText = text;
        timerAlarm = alarmOn;
    }
    void playSoundEvent(int event, bool interrupt) override
    {
        events << QStringLiteral("sound %1 %2").arg(event).arg(interrupt);
    }
    void showPlayDialog(const QString& name) override
    {
        events << QStringLiteral("dialog %1").arg(name);
        // Runs the test's ticks inside the call that opened the dialog, before the tick that
        // opened it has returned, so tests can check that nested ticks do not announce the same
        // thing twice.
        if (underDialog)
            underDialog();
    }
    bool playClockRunning() const override { return active; }
    bool demoRunning() const override { return demo; }
};

// Each test starts in play mode with a 100-piece header, an empty play record and fixed options,
// and gets every shared global back when it ends.
class JigsawTick : public ::testing::Test {
protected:
    JigsawTick()
    {
        // With the timer and count panels checked, each tick writes them; AllowCheating lets the
        // Shift mouse hints be checked.
        for (const char* item : {"ShowTimer", "ShowNum", "AllowCheating"})
            window.controls[item].checked = true;
        JigHeader = TJigHeader();
        JigPlayRecord = TJigPlayRecord();
        // 100 pieces make the percentages easy to read: 50 solved is "50% complete".
        JigHeader.PieceCount = 100;
        jigsaw.Mode = jmPlay;
        // Five minutes of auto-save make a period of 300 play seconds, which the auto-save tests
        // count in ticks.
        OptionsStore.SetBool(S::TimerSeconds, true);
        OptionsStore.SetBool(S::AutoSave, true);
        OptionsStore.SetInt(S::AutoSaveMinutes, 5);
        OptionsStore.SetBool(S::ZoomDone, true);
    }
    // Puts back the header, play record and options copied before the constructor changed them, so
    // no test sees another's settings.
    ~JigsawTick() override
    {
        jigsaw.Mode = jmChoose;
        JigHeader = savedHeader;
        JigPlayRecord = savedPlay;
        OptionsStore = savedOptions;
    }

    // n ticks of the one-second timer.
    void tick(int n = 1)
    {
        // Each call is one second of the timer; whether the play clock advances is left to Tick,
        // the window's active flag and the header.
        for (int i = 0; i < n; ++i)
            jigsaw.Tick();
    }
    // Pieces in the given chunks.
    void makePieces(std::initializer_list<uint32_t> chunks)
    {
        for (const uint32_t chunk : chunks) {
            // One piece per listed chunk id; giving two pieces the same id puts them in one chunk.
            auto piece = std::make_unique<TFormPiece>();
            piece->ChunkId = chunk;
            jigsaw.Pieces.push_back(std::move(piece));
        }
    }

    // These copies are declared before window and jigsaw and are built before the constructor body
    // runs, so they hold the globals as they were before this fixture reset them.
    const TJigHeader savedHeader = JigHeader;
    const TJigPlayRecord savedPlay = JigPlayRecord;
    const TOptionsStore savedOptions = OptionsStore;
    TickWindow window;
    TJigsaw jigsaw;
};

// Builds the expected timer text by joining its fields with the separator the current locale uses
// between hours and minutes.
QString joined(std::initializer_list<const char*> parts)
{
    QStringList list;
    for (const char* p : parts)
        list << QString::fromLatin1(p);
    // Takes the first character of the short time format that is neither a letter nor a space,
    // e.g. ':' from "HH:mm"; if there is none, ':' is used.
    const QChar sep = [] {
        for (const QChar c : QLocale().timeFormat(QLocale::ShortFormat))
            if (!c.isLetter() && !c.isSpace())
                return c;
        return QChar(QLatin1Char(':'));
    }();
    return list.join(sep);
}

TEST_F(JigsawTick, TimerCaptions)
{
    struct Case {
        uint32_t played;
        bool alarmOn, countDown, rung;
        uint32_t alarmTime;
        bool seconds;
        QString expected;
    };
    // Worked cases: 3725 s is 1 h 2 min 5 s; 360000 s is 100 hours; a countdown of 600 s with 100
    // played leaves 500 s, shown as 00:08 or 00:08:20; UINT32_MAX s is 1193046 h 28 min 15 s. An
    // alarm that is on adds a trailing space, and a rung count-up alarm shows its 600 s limit
    // (00:10) even though 700 s are played.
    const Case cases[] = {
        {3725, false, false, false, 0, true, joined({"01", "02", "05"})},
        {3725, false, false, false, 0, false, joined({"01", "02"})},
        {360000, false, false, false, 0, false, joined({"100", "00"})},
        {100, true, true, false, 600, false, joined({"00", "08"}) + " "},
        {100, true, true, false, 600, true, joined({"00", "08", "20"}) + " "},
        {700, true, false, true, 600, false, joined({"00", "10"}) + " "},
        {0, false, false, false, 0, true, joined({"00", "00", "00"})},
        {UINT32_MAX, false, false, false, 0, true, joined({"1193046", "28", "15"})},
    };
    // Each case builds its own header and play record, so TimerCaption is tested only on the
    // values given and not on the globals.
    for (const Case& c : cases) {
        TJigHeader h;
        h.SecondsPlayed = c.played;
        TJigPlayRecord p;
        p.AlarmOn = c.alarmOn;
        p.CountDown = c.countDown;
        p.AlarmRung = c.rung;
        p.AlarmTime = c.alarmTime;
        EXPECT_EQ(TJigsaw::TimerCaption(h, p, c.seconds), c.expected) << c.played;
    }
}

TEST_F(JigsawTick, StatusPanelsShowProgressAndTheHintOncePerChange)
{
    JigHeader.SolvedCount = 0;
    // The first tick shows the caption and hint for 0 of 100 with a rate of 0.0, and the timer
    // shows 00:00:00 even though SecondsPlayed is already 1 afterwards.
    tick();
    EXPECT_EQ(window.captions.value("SolvedStatus"), "Solved 0 of 100");
    EXPECT_EQ(window.hints.value("SolvedStatus"),
              QStringLiteral("|Jigsaw is 0% complete, %1 pieces solved per minute")
                  .arg(QLocale().toString(0.0, 'f', 1)));
    EXPECT_EQ(window.timerText, joined({"00", "00", "00"}));
    EXPECT_EQ(JigHeader.SecondsPlayed, 1u);

    window.events.clear();
    tick();
    // The solved hint is resent only when the solved count changes between ticks.
    EXPECT_FALSE(window.events.contains("hint SolvedStatus")) << "same count, no new hint";

    JigHeader.SolvedCount = 50;
    // The next tick brings the clock to 600 s, which is 10 minutes, and 50 pieces over 10 minutes
    // is 5.0 per minute.
    JigHeader.SecondsPlayed = 599;
    tick();
    EXPECT_EQ(window.hints.value("SolvedStatus"),
              QStringLiteral("|Jigsaw is 50% complete, %1 pieces solved per minute")
                  .arg(QLocale().toString(5.0, 'f', 1)));

    // Opening a jigsaw shows the hint again at the first tick, whatever the count.
    window.events.clear();
    // After this, the next tick treats the count as not yet shown and sends the hint even though
    // the count is still 50.
    jigsaw.ResetShownSolved();
    tick();
    EXPECT_TRUE(window.events.contains("hint SolvedStatus"));

    // Panels switched off are left alone.
    window.controls["ShowNum"].checked = false;
    // With both panels unchecked, the tick writes neither the solved caption nor the timer text.
    window.controls["ShowTimer"].checked = false;
    window.captions.clear();
    window.timerText.clear();
    tick();
    EXPECT_TRUE(window.captions.isEmpty());
    EXPECT_TRUE(window.timerText.isEmpty());
}

TEST_F(JigsawTick, ClockStandsStillWhileInactiveAndOnceComplete)
{
    // While the window reports its clock stopped, ticks add no play time.
    window.active = false;
    tick(3);
    EXPECT_EQ(JigHeader.SecondsPlayed, 0u);
    window.active = true;
    tick(3);
    EXPECT_EQ(JigHeader.SecondsPlayed, 3u);
    // A completed jigsaw keeps its time: three more ticks leave it at 3.
    JigHeader.Completed = 1;
    tick(3);
    EXPECT_EQ(JigHeader.SecondsPlayed, 3u);
}

TEST_F(JigsawTick, AlarmRingsOnceEvenWhenTicksRunUnderItsDialog)
{
    // A 5-second countdown alarm, so it becomes due within the ten ticks.
    JigPlayRecord.AlarmOn = 1;
    JigPlayRecord.CountDown = 1;
    JigPlayRecord.AlarmTime = 5;
    // Each dialog the alarm opens runs three more ticks before it returns, which would ring a
    // second time if the rung state were not set first.
    window.underDialog = [this] { tick(3); };
    tick(10);
    // Exactly one sound and one hard-luck dialog, in spite of the nested ticks.
    EXPECT_EQ(window.events.filter("sound").join(','), "sound 3 1");
    EXPECT_EQ(window.events.filter("dialog").join(','), "dialog THardLuckDlg");
    EXPECT_TRUE(JigPlayRecord.AlarmRung);
    EXPECT_FALSE(JigPlayRecord.AlarmOn);
    // An invalidate with an all-zero rectangle is expected on the timer paint box once the alarm
    // has rung.
    EXPECT_TRUE(window.calls.contains("invalidate TimPaintBox 0 0 0 0"));
}

TEST_F(JigsawTick, AutoSaveAtEveryPeriodOfPlayTimeWhenChanged)
{
    QList<uint32_t> savedAt;
    // Records the play time at each auto-save instead of writing a file.
    jigsaw.SaveCurrentGame = [&] {
        savedAt << JigHeader.SecondsPlayed;
        return TJigResult::success();
    };
    jigsaw.Modified = true;
    // The save comes when a tick finds 300 s played and is recorded as 300, so it takes the 301st
    // tick from zero.
    tick(301);
    EXPECT_EQ(savedAt, QList<uint32_t>{300});
    // 600 more ticks reach 901 s and pass the due points 600 and 900.
    tick(600);
    EXPECT_EQ(savedAt, (QList<uint32_t>{300, 600, 900}));

    // Unchanged games and a switched-off auto-save are not saved.
    savedAt.clear();
    // 300 ticks with no change pass a due point without saving; another 300 with auto-save off do
    // the same.
    jigsaw.Modified = false;
    tick(300);
    jigsaw.Modified = true;
    OptionsStore.SetBool(S::AutoSave, false);
    tick(300);
    EXPECT_TRUE(savedAt.isEmpty());
}

TEST_F(JigsawTick, FailedAutoSaveIsReportedOncePerPlaySecond)
{
    // Every attempt fails with the same message, so the test can count attempts.
    int attempts = 0;
    jigsaw.SaveCurrentGame = [&] {
        ++attempts;
        return TJigResult::failure(QStringLiteral("disk full"));
    };
    jigsaw.Modified = true;
    JigHeader.SecondsPlayed = 300;
    // The message box is open: the clock stands and the ticks go on under it.
    window.active = false;
    // The failed save's message comes back as the result of the tick that tried it.
    EXPECT_EQ(jigsaw.Tick().message(), "disk full");
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(jigsaw.Tick().ok());
    EXPECT_EQ(attempts, 1);
    // Five minutes of play later it is tried again.
    window.active = true;
    // These 300 ticks bring the clock from 300 to 600 s; the retry comes only on the next tick,
    // which finds 600 before adding its second.
    tick(300);
    EXPECT_EQ(attempts, 1);
    tick();
    EXPECT_EQ(attempts, 2);
}

TEST_F(JigsawTick, CompletionIsAnnouncedOnceWhenEveryPieceIsInOneChunk)
{
    // Three pieces all in chunk 7, that is one chunk holding every piece.
    makePieces({7, 7, 7});
    jigsaw.AllJoined = true;
    // Each dialog runs two more ticks while it is open; they must not start a second announcement.
    window.underDialog = [this] { tick(2); };
    tick(3);
    EXPECT_TRUE(JigHeader.Completed);
    // One sound, then the congratulations, then the zoom dialog, which the ZoomDone option set by
    // the fixture allows.
    EXPECT_EQ(window.events.filter(QRegularExpression("sound|dialog")).join(','),
              "sound 2 1,dialog TCongratsDlg,dialog TZoomForm");

    // Two chunks that together hold every piece are no completion.
    JigHeader.Completed = 0;
    // With chunks 7 and 8 the tick finds more than one chunk, clears AllJoined and announces
    // nothing.
    window.events.clear();
    jigsaw.Pieces.clear();
    makePieces({7, 7, 8});
    jigsaw.AllJoined = true;
    tick();
    EXPECT_FALSE(JigHeader.Completed);
    EXPECT_FALSE(jigsaw.AllJoined);
    EXPECT_TRUE(window.events.filter("sound").isEmpty());

    // A demonstration plays the sound only.
    jigsaw.Pieces.clear();
    makePieces({1, 1});
    // With a demonstration running, completion plays the sound and opens no dialog.
    window.demo = true;
    jigsaw.AllJoined = true;
    tick();
    EXPECT_EQ(window.events.filter(QRegularExpression("sound|dialog")).join(','), "sound 2 1");
}

// The tick puts back the blocks the player has played, in play only.
TEST_F(JigsawTick, RefillsTheSoundPlayer)
{
    // Writes a short WAV file into a temporary directory that is deleted at the end of the test.
    QTemporaryDir dir;
    const QString file = dir.filePath("long.wav");
    {
        // 8-bit mono, 50 blocks of samples: longer than the first fill.
        const uint32_t dataBytes = 50 * TOpenAL::TransferBytes;
        // The length 40 is needed because the literal contains NUL bytes, so the array would
        // otherwise stop at the first of them; the four size bytes of the data chunk follow.
        QByteArray wave("RIFF\0\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x40\x1f\0\0\x01\0\x08\0data",
                        40);
        // Appends the data size least significant byte first, as the WAV format stores it.
        for (int shift = 0; shift < 32; shift += 8)
            wave.append(char((dataBytes >> shift) & 0xFF));
        // Fills the samples with 0x80, the silent level of 8-bit unsigned PCM.
        wave.append(QByteArray(dataBytes, '\x80'));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(wave);
    }
    auto fake = std::make_shared<FakeSoundState>();
    TSounds sounds(std::make_unique<FakeSoundDevice>(fake));
    // Playing the file fills every buffer of the queue, which the next assertion checks.
    OpenALPlayer->PlayWave(file, false);
    ASSERT_EQ(fake->queue.size(), size_t(TOpenAL::BufferCount));
    // Marks two buffers as played, so there are two for the tick to unqueue and refill.
    fake->play(2);
    jigsaw.Mode = jmChoose;
    // Outside play mode the tick leaves the played buffers in place.
    tick();
    EXPECT_EQ(fake->count("unqueue"), 0);
    jigsaw.Mode = jmPlay;
    tick();
    // Back in play mode, one tick takes back both played buffers and queues new data, so the queue
    // is full again.
    EXPECT_EQ(fake->count("unqueue"), 2);
    EXPECT_EQ(fake->queue.size(), size_t(TOpenAL::BufferCount));
}

TEST_F(JigsawTick, MouseHintsByModifierKeys)
{
    // With Alt as the action key, the Alt cases reach the rotation hints.
    ActionKey = ActionKeyAlt;
    struct Case {
        Qt::KeyboardModifiers keys;
        bool cheating, rotation, ghost;
        const char* expected;
    };
    // Shift needs cheating; Alt needs rotation; Shift with Alt needs both cheating and the ghost
    // picture, and cheating is checked first, as the last Shift-and-Alt case shows; Ctrl or no key
    // clears the text.
    const Case cases[] = {
        {Qt::ShiftModifier, true, false, false, "Mouse: Left=Fetch neighbor, Right=Show neighbor"},
        {Qt::ShiftModifier, false, false, false, "Cheating is currently disabled in the Options menu"},
        {Qt::AltModifier, true, true, false, "Mouse: Left=Rotate left, Right=Rotate right"},
        {Qt::AltModifier, true, false, false, "Rotation is currently disabled in the Options menu"},
        {Qt::ShiftModifier | Qt::AltModifier, true, false, true,
         "Mouse: Left=Solve piece onto ghost, Right=Flash solution"},
        {Qt::ShiftModifier | Qt::AltModifier, true, false, false,
         "Enable the background ghost to use these shortcuts"},
        {Qt::ShiftModifier | Qt::AltModifier, false, false, true,
         "Cheating is currently disabled in the Options menu"},
        {Qt::ControlModifier, true, true, true, ""},
        {Qt::NoModifier, true, true, true, ""},
    };
    for (const Case& c : cases) {
        window.controls["AllowCheating"].checked = c.cheating;
        window.controls["Rotation"].checked = c.rotation;
        window.controls["Ghostpicture"].checked = c.ghost;
        // The status text is reset before each case, so an empty expectation shows that the call
        // wrote an empty text and did not just leave the old one.
        window.statusText = QStringLiteral("old");
        jigsaw.ShowMouseHint(c.keys);
        EXPECT_EQ(window.statusText, QString::fromLatin1(c.expected)) << int(c.keys);
    }
    // The rubber band names the key that includes or omits chunks.
    jigsaw.DragState = dsBand;
    // During a rubber-band drag the hint names Ctrl as the action key, and with BandInclude off it
    // offers to omit chunks.
    OptionsStore.SetBool(S::ActionKeyIsCtrl, true);
    OptionsStore.SetBool(S::BandInclude, false);
    jigsaw.ShowMouseHint(Qt::NoModifier);
    EXPECT_EQ(window.statusText, "Press Ctrl to omit chunks");
    jigsaw.DragState = dsIdle;
    // Outside play nothing is written.
    jigsaw.Mode = jmChoose;
    // The text is reset before the call, so its staying "old" proves nothing was written outside
    // play.
    window.statusText = QStringLiteral("old");
    jigsaw.ShowMouseHint(Qt::ShiftModifier);
    EXPECT_EQ(window.statusText, "old");
}

TEST_F(JigsawTick, TimerHintFollowsTheLimit)
{
    struct Case {
        bool seconds, alarmOn, countDown, rung;
        const char* expected;
    };
    // The seconds option picks between the two "since started" texts; a rung alarm that does not
    // count down gives the expiry text, an alarm that counts down and has not rung gives the
    // "before alarm" text, and an alarm that is off or has not rung gives the plain one.
    const Case cases[] = {
        {true, false, false, false, "|Time in hours, minutes and seconds since jigsaw started"},
        {false, false, true, true, "|Time in hours and minutes since jigsaw started"},
        {false, true, false, true, "|Time limit has expired!  Reset using Tools menu."},
        {false, true, true, false, "|Time in hours and minutes before alarm"},
        {true, true, false, false, "|Time in hours, minutes and seconds since jigsaw started"},
    };
    for (const Case& c : cases) {
        OptionsStore.SetBool(S::TimerSeconds, c.seconds);
        JigPlayRecord.AlarmOn = c.alarmOn;
        JigPlayRecord.CountDown = c.countDown;
        JigPlayRecord.AlarmRung = c.rung;
        jigsaw.UpdateTimerHint();
        EXPECT_EQ(window.hints.value("TimerStatus"), QString::fromLatin1(c.expected));
    }
}

TEST(JigsawTexts, DescribeTheJigsaw)
{
    TJigHeader h;
    h.PieceCount = 24;
    h.Cols = 6;
    h.Rows = 4;
    h.PicWidth = 480;
    h.PicHeight = 320;
    h.SolvedCount = 10;
    // 125 s reads as 2 minutes and 5 seconds in the congratulations text.
    h.SecondsPlayed = 125;
    EXPECT_EQ(TJigsaw::SizeText(h), "24 pieces 6x4 (480x320)");
    EXPECT_EQ(TJigsaw::SolvedText(h), "You have solved 10 out of 24 pieces");
    EXPECT_EQ(TJigsaw::CongratulationsText(h),
              "You solved all 24 pieces in 2 minutes and 5 seconds without cheating!");
    h.CheatCount = 1;
    // One cheat reads "once" and more read as a number of times; an auto-solve replaces either
    // text.
    EXPECT_EQ(TJigsaw::CheatingText(h), " by cheating once!");
    h.CheatCount = 7;
    EXPECT_EQ(TJigsaw::CheatingText(h), " by cheating 7 times!");
    h.AutoSolved = 1;
    EXPECT_EQ(TJigsaw::CheatingText(h), ". You used Auto-solve!");

    // The number is the leading digits after an optional 'v' or 'V', with the part after the dot
    // ignored; text without digits gives 0.
    EXPECT_EQ(TJigsaw::VersionNumber("v7.41"), 7);
    EXPECT_EQ(TJigsaw::VersionNumber("V12.5"), 12);
    EXPECT_EQ(TJigsaw::VersionNumber("none"), 0);
    EXPECT_EQ(TJigsaw::VersionNumber("3"), 3);

    h.Version = 3;
    h.VersionText.assign("v4.10");
    // Only this pair gives a suffix: header version 3 with text for version 4; text for version 2,
    // or header version 5 or 2, gives none.
    EXPECT_EQ(TJigsaw::VersionSuffix(h), " (as v2)");
    h.VersionText.assign("v2.0");
    EXPECT_EQ(TJigsaw::VersionSuffix(h), "");
    h.Version = 5;
    h.VersionText.assign("v4.10");
    EXPECT_EQ(TJigsaw::VersionSuffix(h), "");
    h.Version = 2;
    EXPECT_EQ(TJigsaw::VersionSuffix(h), "");

    h.Version = 3;
    h.Created = 2; // 1 January 1900
    // The version text still reads v4.10, so the line says "version 4" and ends with the " (as
    // v2)" suffix after two spaces.
    EXPECT_EQ(TJigsaw::CreatedText(h), QStringLiteral("Created %1 by version 4  (as v2)")
                                           .arg(QLocale().toString(QDate(1900, 1, 1), QLocale::ShortFormat)));

    EXPECT_EQ(TJigsaw::DifficultyCaption(pdDefault), "");
    EXPECT_EQ(TJigsaw::DifficultyCaption(pdHard), "(Hard setting)");
    EXPECT_EQ(TJigsaw::DifficultyPieces(pdMedium), 100);
    EXPECT_EQ(TJigsaw::DifficultyPieces(pdCustom), 0);
    // A difficulty outside the known values gives 0 pieces, as custom does.
    EXPECT_EQ(TJigsaw::DifficultyPieces(9), 0);
}

TEST(JigsawTexts, DetailsAreCutToTheirStoredBytesOnCharacterBoundaries)
{
    TJigHeader h;
    // 40 two-byte characters are 80 bytes: 32 of them fit the 64 bytes.
    const QString title = QString(40, QChar(0x00E9));
    // A three-byte character straddling byte 64 is dropped whole.
    const QString creator = QString(63, QLatin1Char('a')) + QChar(0x20AC);
    // 600 two-byte characters are 1200 bytes, well over the 1024-byte field.
    const QString description = QString(600, QChar(0x00E9));
    TJigsaw::SetHeaderDetails(h, title, creator, description);
    EXPECT_EQ(h.Title.toQString(), QString(32, QChar(0x00E9)));
    EXPECT_EQ(h.Creator.toQString(), QString(63, QLatin1Char('a')));
    const QByteArray stored = QByteArray(h.Description);
    EXPECT_LE(stored.size(), 1024);
    // 511 of them are 1022 bytes; the test expects that many, so 512, which would fill all 1024
    // bytes, are not stored.
    EXPECT_EQ(QString::fromUtf8(stored), QString(511, QChar(0x00E9)));
}

} // namespace

namespace {

// Returns the file's path, or an empty string when the file cannot be opened or is written short,
// which callers assert against.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

TEST(JigsawDetails, EditWritesEachFilesOwnHeaderAndStopsWhenOneCannotBeRead)
{
    using namespace JigFileSample;
    RecordingMainWindow window;
    QTemporaryDir dir;
    // The saved-game sample is given a different seed from the jigsaw, so the test can show that
    // each file keeps its own header.
    Sample jigsaw = makeSample(false);
    jigsaw.header.Title.assign(QStringLiteral("Old"));
    jigsaw.header.Seed = 1111;
    Sample game = makeSample(true);
    game.header.Title.assign(QStringLiteral("Old"));
    game.header.Seed = 2222; // a field only the saved game's header has
    const QString path = writeFile(dir, "a.jsm", writeSample(jigsaw));
    const QString savedPath = writeFile(dir, "a.jss", writeSample(game));
    ASSERT_FALSE(path.isEmpty());
    ASSERT_FALSE(savedPath.isEmpty());
    // Everything after the saved game's header, kept so the test can show the edit rewrote only
    // the header.
    const QByteArray gameTail = [&] {
        QFile f(savedPath);
        f.open(QIODevice::ReadOnly);
        return f.readAll().mid(jigHeaderSizeBytes);
    }();
    // A copy of the global header, compared byte for byte after the edit.
    const TJigHeader before = JigHeader;

    // The dialog sees the title from the file and returns the new details; returning true accepts
    // them.
    const auto answer = [](QString& title, QString& creator, QString& description) {
        EXPECT_EQ(title, "Old");
        title = QStringLiteral("New title");
        creator = QStringLiteral("Ann");
        description = QStringLiteral("A day at the sea");
        return true;
    };
    bool edited = false;
    ASSERT_TRUE(TJigsaw::EditDetails(path, savedPath, answer, &edited).ok());
    EXPECT_TRUE(edited);
    // Editing files on disk must not change the header of the jigsaw currently loaded.
    EXPECT_EQ(std::memcmp(&JigHeader, &before, sizeof before), 0) << "the jigsaw in hand is untouched";

    TJigHeader h;
    ASSERT_TRUE(TJigsaw::ReadHeader(path, h));
    EXPECT_EQ(h.Title.toQString(), "New title");
    EXPECT_EQ(h.Creator.toQString(), "Ann");
    EXPECT_EQ(h.Seed, 1111u);
    ASSERT_TRUE(TJigsaw::ReadHeader(savedPath, h));
    EXPECT_EQ(h.Title.toQString(), "New title");
    EXPECT_EQ(JigDescriptionText(h), "A day at the sea");
    EXPECT_EQ(h.Seed, 2222u) << "the saved game keeps its own header";
    QFile f(savedPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The bytes after the header are unchanged.
    EXPECT_EQ(f.readAll().mid(jigHeaderSizeBytes), gameTail);
    f.close();

    // A declined dialog writes nothing; an unreadable header stops before the dialog.
    bool asked = false;
    // The callback declines, so edited is cleared and the call still succeeds.
    ASSERT_TRUE(TJigsaw::EditDetails(
                    path, QString(), [&](QString&, QString&, QString&) { return false; }, &edited)
                    .ok());
    EXPECT_FALSE(edited);
    // 100 bytes of 'x' cannot be read as a header, so the edit fails before the dialog is shown.
    const QString broken = writeFile(dir, "b.jsm", QByteArray(100, 'x'));
    const TJigResult r = TJigsaw::EditDetails(broken, QString(), [&](QString&, QString&, QString&) {
        asked = true;
        return true;
    });
    EXPECT_FALSE(r.ok());
    EXPECT_FALSE(asked);
    // A saved game that cannot be read stops before the jigsaw is written.
    const TJigResult r2 = TJigsaw::EditDetails(path, broken, [](QString& t, QString&, QString&) {
        t = QStringLiteral("Other");
        return true;
    });
    // The broken saved game makes the call fail, and the jigsaw's title stays "New title", so the
    // jigsaw file was not rewritten either.
    EXPECT_FALSE(r2.ok());
    ASSERT_TRUE(TJigsaw::ReadHeader(path, h));
    EXPECT_EQ(h.Title.toQString(), "New title");
}

TEST_F(JigsawTick, TimeLimitTakenFromTheDialog)
{
    // 500 s played against a 600 s countdown leaves 100 s; the alarm rings on the 101st tick, the
    // first to find 600 s played.
    JigHeader.SecondsPlayed = 500;
    jigsaw.SetTimeLimit(true, true, 600);
    EXPECT_TRUE(jigsaw.Modified);
    EXPECT_FALSE(JigPlayRecord.AlarmRung);
    tick(101);
    EXPECT_TRUE(JigPlayRecord.AlarmRung);
    EXPECT_EQ(window.events.filter("dialog").size(), 1);
    // A new limit of 300 s is already behind the 601 s played, so the alarm is marked as rung
    // right away.
    jigsaw.SetTimeLimit(true, false, 300);
    EXPECT_TRUE(JigPlayRecord.AlarmRung) << "a limit already passed counts as rung";
}

// Leaving play and closing wait for the game's save with the window's timers
// running: the ticks that come inside the wait change nothing (no clock, no
// status panel or hint, no auto-save though one is due), and the first tick
// after it goes on.
TEST_F(JigsawTick, TicksWhileASaveIsWaitedForChangeNothing)
{
    using namespace JigFileSample;
    QTemporaryDir dir;
    const QString game = writeFile(dir, "game.jss", writeSample(makeSample(true)));
    ASSERT_FALSE(game.isEmpty());
    // The paint box is given a size before the game is loaded and played.
    window.controls["PaintBox1"].size = QSize(800, 600);
    jigsaw.SetMode(jmPlay);
    const TJigResult loaded = jigsaw.Load(game, false, 0, 0, 0, 0, -1);
    ASSERT_TRUE(loaded) << loaded.message().toStdString();
    int autoSaves = 0;
    jigsaw.SaveCurrentGame = [&autoSaves] {
        ++autoSaves;
        return TJigResult::success();
    };

    // The gate holds the save thread so the test can tick while the save is still being waited
    // for.
    SaveWriteGate gate;
    int finished = 0;
    ASSERT_TRUE(jigsaw.StartSaveGame(dir.filePath("saved.jss"), [&finished](const TJigResult& saved) {
        EXPECT_TRUE(saved) << saved.message().toStdString();
        ++finished;
    }));
    // Played on since the save started, up to a due auto-save.
    jigsaw.Modified = true;
    JigHeader.SecondsPlayed = 300;
    window.captions.clear();
    window.hints.clear();
    window.timerText.clear();
    window.events.clear();
    bool ticksInsideTheWait = false;
    // Runs from the event loop that WaitForSaves pumps, so these ticks come while the wait is
    // still going on.
    QTimer::singleShot(0, [&] {
        // The save thread may not have reached the gate when the wait's first pump runs.
        ticksInsideTheWait = jigsaw.WaitingForSaves() && gate.waitUntilHeld() && gate.held() == 1;
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(jigsaw.Tick());
        // Opening the gate lets the save finish, and with it the wait.
        gate.open();
    });
    jigsaw.WaitForSaves();
    ASSERT_TRUE(ticksInsideTheWait) << "the ticks did not come while the save was waited for";
    EXPECT_EQ(finished, 1);
    // The ticks during the wait added no time and wrote no caption, hint or timer text.
    EXPECT_EQ(JigHeader.SecondsPlayed, 300u);
    EXPECT_TRUE(window.captions.isEmpty()) << window.captions.keys().join(',').toStdString();
    EXPECT_TRUE(window.hints.isEmpty()) << window.hints.keys().join(',').toStdString();
    EXPECT_TRUE(window.timerText.isEmpty()) << window.timerText.toStdString();
    EXPECT_EQ(autoSaves, 0);

    // The first tick after the wait finds 300 s and a changed game, saves once and moves the clock
    // to 301.
    tick();
    EXPECT_EQ(autoSaves, 1);
    EXPECT_EQ(JigHeader.SecondsPlayed, 301u);
    EXPECT_TRUE(window.hints.contains("SolvedStatus"));
    EXPECT_FALSE(window.timerText.isEmpty());
}

} // namespace

namespace {

TEST(JigsawPlaySettings, FromTheHeaderAndTheChooseMenu)
{
    RecordingMainWindow window;
    TJigHeader h;
    h.PieceCount = 24;
    h.Difficulty = 0;
    h.Scale = 100;
    h.Style = 3;
    h.FunAmount = 2;
    h.SolvedCount = 5;
    h.PicWidth = 480;
    h.PicHeight = 320;
    window.controls["PrefScale"].tag = 2;
    window.controls["PrefDifficulty"].tag = pdEasy;
    window.controls["PrefStyle"].tag = 5;
    window.controls["PrefFun"].tag = 3;

    // Keeping the header's settings takes pieces, style, fun amount and solved count from the
    // header; the expected scale of 30 comes from the PrefScale tag of 2.
    const TJigsaw::TPlaySettings kept = TJigsaw::GetPlaySettings(h, true, 77);
    EXPECT_EQ(kept.Pieces, 24);
    EXPECT_EQ(kept.Scale, 30);
    EXPECT_EQ(kept.Style, 3);
    EXPECT_EQ(kept.FunAmount, 2);
    EXPECT_EQ(kept.SolvedCount, 5);

    // GridForCount is given a copy of h, and never h itself, to work out the expected piece
    // counts.
    TJigHeader grid = h;
    const TJigsaw::TPlaySettings chosen = TJigsaw::GetPlaySettings(h, false, 77);
    // With the menu's easy difficulty, the expected count is the grid for 35 pieces on the 480x320
    // picture.
    EXPECT_EQ(chosen.Pieces, TJigsaw::GridForCount(grid, 35, 480, 320));
    EXPECT_EQ(chosen.Difficulty, pdEasy);
    EXPECT_EQ(chosen.Style, 5);
    EXPECT_EQ(chosen.FunAmount, 3);

    window.controls["PrefScale"].tag = 4;
    window.controls["PrefFun"].tag = 0;
    window.controls["PrefDifficulty"].tag = pdDefault;
    const TJigsaw::TPlaySettings custom = TJigsaw::GetPlaySettings(h, false, 77);
    // A PrefScale tag of 4 takes the scale passed in, 77; a fun tag of 0 gives -1; the default
    // difficulty keeps the header's 24 pieces for the grid.
    EXPECT_EQ(custom.Scale, 77);
    EXPECT_EQ(custom.FunAmount, -1);
    EXPECT_EQ(custom.Pieces, TJigsaw::GridForCount(grid, 24, 480, 320));
}

} // namespace
