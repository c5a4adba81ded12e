// The play tick: once a second the status panels, auto-save, the play time
// with its alarm, completion and the sound refill; also the status line's mouse hints and the
// timer panel's hint.

#include "core/MainWindowLink.h"
#include "core/OptionsStore.h"
#include "core/Sounds.h"
#include "core/Util.h"
#include "engine/JigHeader.h"
#include "engine/Jigsaw.h"

#include <QLocale>

namespace {

using S = TSetting;

constexpr int soundFinishJigsaw = 2;
constexpr int soundCountdownTimer = 3;
constexpr int32_t secondsPerMinute = 60;
constexpr int32_t secondsPerHour = 3600;

const QString solvedStatusName = QStringLiteral("SolvedStatus");
const QString timerStatusName = QStringLiteral("TimerStatus");
const QString timPaintBoxName = QStringLiteral("TimPaintBox");

// The locale's time separator: the first character of its short time
// format that is no letter.
QChar timeSeparator()
{
    // The separator is computed once and kept for the life of the process, so later locale changes
    // are not seen. For example, "HH:mm" gives ':' and "h.mm AP" gives '.'. A format made only of
    // letters and spaces falls back to ':'.
    static const QChar separator = [] {
        for (const QChar c : QLocale().timeFormat(QLocale::ShortFormat))
            if (!c.isLetter() && !c.isSpace())
                return c;
        return QChar(QLatin1Char(':'));
    }();
    return separator;
}

QString twoDigits(int64_t n)
{
    // Values below 10 get a leading zero. Larger ones keep all their digits, so 100 hours stays
    // "100".
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

QString TJigsaw::TimerCaption(const TJigHeader& header, const TJigPlayRecord& play, bool withSeconds)
{
    // Signed 64 bits: a count-down past its limit stays readable, never wraps.
    int64_t t = header.SecondsPlayed;
    // With an alarm on, the value shown depends on two things. Once the alarm has rung, the shown
    // time freezes at the alarm time, so a count-down then shows 00:00. Otherwise a count-down
    // shows the time left. For example, an alarm at 600 with 90 seconds played gives 510, shown as
    // "00:08" or "00:08:30".
    if (play.AlarmOn) {
        if (play.AlarmRung)
            t = play.AlarmTime;
        if (play.CountDown)
            t = int64_t(play.AlarmTime) - t;
    }
    const bool negative = t < 0;
    if (negative)
        t = -t;
    const QChar sep = timeSeparator();
    // Hours are not wrapped at 24. Minutes come from the remainder within the hour.
    QString text = (negative ? QStringLiteral("-") : QString()) + twoDigits(t / secondsPerHour) + sep +
                   twoDigits(t % secondsPerHour / secondsPerMinute);
    if (withSeconds)
        text += sep + twoDigits(t % secondsPerMinute);
    // The trailing space is added only while an alarm is on.
    if (play.AlarmOn)
        text += QLatin1Char(' ');
    return text;
}

QString TJigsaw::ProgressHint(const TJigHeader& header)
{
    // Integer division truncates, so 1 of 3 pieces gives 33%. A jigsaw with no pieces reports 0%.
    const int32_t percent = header.PieceCount > 0 ? header.SolvedCount * 100 / header.PieceCount : 0;
    // Adding one second avoids dividing by zero at the start. For example, 30 pieces solved in 59
    // seconds gives 30 * 60 / 60 = 30.0 per minute.
    const double rate = header.SolvedCount * 60.0 / (double(header.SecondsPlayed) + 1.0);
    return QStringLiteral("|Jigsaw is %1% complete, %2 pieces solved per minute")
        .arg(percent)
        .arg(QLocale().toString(rate, 'f', 1));
}

bool TJigsaw::IsTimeRunning() const
{
    return mainWindow().playClockRunning();
}

bool TJigsaw::IsAutoSaveDue() const
{
    // Auto-save is due only when the option is on and whole minutes played have reached the
    // configured period. For example, 299 seconds against 5 minutes is not yet due.
    return OptionsStore.Bool(S::AutoSave) &&
           int64_t(JigHeader.SecondsPlayed / secondsPerMinute) >= OptionsStore.Int(S::AutoSaveMinutes);
}

TJigResult TJigsaw::Tick()
{
    // Leaving play waits for its save: nothing in play moves meanwhile.
    if (!IsPlaying() || WaitingForSaves())
        return TJigResult::success();
    // The panels show the current second and the auto-save check runs before CountPlayTime adds
    // one. A save therefore lands on the exact multiple of its period. Only the auto-save result
    // is returned to the caller.
    GhostHold();
    ShowSolvedStatus();
    ShowTimerStatus();
    TJigResult saved = AutoSaveIfDue();
    CountPlayTime();
    AnnounceCompletion();
    if (OpenALPlayer)
        OpenALPlayer->Refill();
    return saved;
}

void TJigsaw::ShowSolvedStatus()
{
    MainWindowLink& window = mainWindow();
    if (!window.isChecked(QStringLiteral("ShowNum")))
        return;
    window.setCaption(solvedStatusName,
                      QStringLiteral("Solved %1 of %2").arg(JigHeader.SolvedCount).arg(JigHeader.PieceCount));
    // The progress hint is rebuilt only when the solved count changes. Its rate is not refreshed
    // on every tick.
    if (JigHeader.SolvedCount != LastShownSolved) {
        window.setHint(solvedStatusName, ProgressHint(JigHeader));
        LastShownSolved = JigHeader.SolvedCount;
    }
}

void TJigsaw::ShowTimerStatus()
{
    MainWindowLink& window = mainWindow();
    if (!window.isChecked(QStringLiteral("ShowTimer")))
        return;
    window.showTimerCaption(TimerCaption(JigHeader, JigPlayRecord, OptionsStore.Bool(S::TimerSeconds)),
                            JigPlayRecord.AlarmOn != 0);
}

TJigResult TJigsaw::AutoSaveIfDue()
{
    // A configured period of zero or less becomes one minute, which keeps the modulo below from
    // dividing by zero. For example, 5 minutes gives 300, so saves are attempted at 300, 600 and
    // so on.
    const int64_t period = int64_t(std::max(1, OptionsStore.Int(S::AutoSaveMinutes))) * secondsPerMinute;
    const int64_t second = JigHeader.SecondsPlayed;
    if (!Modified || !IsAutoSaveDue() || second % period != 0 || !SaveCurrentGame)
        return TJigResult::success();
    // The clock stands still while a failure's message is shown and the tick
    // runs again under it: one attempt per play second, never a second box.
    if (second == AutoSaveAttemptSecond)
        return TJigResult::success();
    // The second is recorded before saving, so a failed save is not retried until the next period.
    AutoSaveAttemptSecond = second;
    return SaveCurrentGame();
}

void TJigsaw::CountPlayTime()
{
    // A completed jigsaw or a stopped clock neither counts time nor rings the alarm.
    if (JigHeader.Completed || !IsTimeRunning())
        return;
    // The alarm is compared before the increment. It rings when the played time reaches exactly
    // AlarmTime.
    if (JigPlayRecord.AlarmOn && !JigPlayRecord.AlarmRung &&
        JigHeader.SecondsPlayed == JigPlayRecord.AlarmTime) {
        // Set before the dialog: the ticks under it must not ring again.
        JigPlayRecord.AlarmRung = 1;
        MainWindowLink& window = mainWindow();
        window.invalidateRect(timPaintBoxName, QRect());
        window.playSoundEvent(soundCountdownTimer, true);
        window.showPlayDialog(QStringLiteral("THardLuckDlg"));
        // After the dialog the alarm is off. TimerCaption then shows the plain played time again,
        // and the alarm cannot ring a second time.
        JigPlayRecord.AlarmOn = 0;
    }
    // The count stops at UINT32_MAX instead of wrapping back to zero.
    if (JigHeader.SecondsPlayed < UINT32_MAX)
        ++JigHeader.SecondsPlayed;
}

void TJigsaw::AnnounceCompletion()
{
    if (!AllJoined)
        return;
    // Cleared first: the ticks under the dialogs must not announce again.
    AllJoined = false;
    // Completion needs every piece to share the first piece's ChunkId. A mismatch returns quietly,
    // and since the flag is already cleared, nothing is checked again until it is set once more.
    if (Pieces.empty())
        return;
    const uint32_t first = Pieces.front()->ChunkId;
    for (const auto& piece : Pieces)
        if (piece->ChunkId != first)
            return;
    JigHeader.Completed = 1;
    MainWindowLink& window = mainWindow();
    window.playSoundEvent(soundFinishJigsaw, true);
    // During a demo the jigsaw is still marked completed and the sound plays, but no dialog is
    // shown.
    if (window.demoRunning())
        return;
    window.showPlayDialog(QStringLiteral("TCongratsDlg"));
    if (OptionsStore.Bool(S::ZoomDone))
        window.showPlayDialog(QStringLiteral("TZoomForm"));
}

void TJigsaw::ShowMouseHint(Qt::KeyboardModifiers shift)
{
    if (!IsPlaying())
        return;
    MainWindowLink& window = mainWindow();
    const Qt::KeyboardModifiers actionKey =
        ActionKey == ActionKeyCtrl ? Qt::ControlModifier : Qt::AltModifier;
    // Only Shift, Ctrl, Alt and Meta take part, and each comparison needs an exact match. A
    // combination such as Shift+Meta matches nothing, leaves the text empty and clears the status
    // line.
    const Qt::KeyboardModifiers keys =
        shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool cheating = window.isChecked(QStringLiteral("AllowCheating"));
    const QString cheatingOff = QStringLiteral("Cheating is currently disabled in the Options menu");
    QString text;
    if (keys == Qt::ShiftModifier) {
        text = cheating ? QStringLiteral("Mouse: Left=Fetch neighbor, Right=Show neighbor") : cheatingOff;
    } else if (keys == actionKey) {
        const bool altRight = window.altRight();
        if (window.isChecked(QStringLiteral("Rotation")))
            text = altRight ? QStringLiteral("Mouse: Left=Rotate left, Right=Popup menu")
                            : QStringLiteral("Mouse: Left=Rotate left, Right=Rotate right");
        else
            text = altRight ? QStringLiteral("Mouse: Right=Popup menu")
                            : QStringLiteral("Rotation is currently disabled in the Options menu");
    } else if (keys == (Qt::ShiftModifier | actionKey)) {
        if (!cheating)
            text = cheatingOff;
        else if (window.isChecked(QStringLiteral("Ghostpicture")))
            text = QStringLiteral("Mouse: Left=Solve piece onto ghost, Right=Flash solution");
        else
            text = QStringLiteral("Enable the background ghost to use these shortcuts");
    }
    // While a rubber band is being dragged, its hint replaces any modifier hint.
    if (DragState == dsBand) {
        const QString key =
            OptionsStore.Bool(S::ActionKeyIsCtrl) ? QStringLiteral("Ctrl") : QStringLiteral("Alt");
        text = OptionsStore.Bool(S::BandInclude) ? QStringLiteral("Press %1 to include chunks").arg(key)
                                                 : QStringLiteral("Press %1 to omit chunks").arg(key);
    }
    window.setStatusText(text);
    // The key that includes or omits chunks may have changed: the band's
    // pieces are marked again at once.
    if (DragState == dsBand && HitBox)
        HitBox->SelectInRect(BoardBitmap.get(), RubberBand.GetRect());
}

void TJigsaw::UpdateTimerHint()
{
    const QString unit = OptionsStore.Bool(S::TimerSeconds) ? QStringLiteral("hours, minutes and seconds")
                                                            : QStringLiteral("hours and minutes");
    QString hint = QStringLiteral("|Time in %1 since jigsaw started").arg(unit);
    if (JigPlayRecord.AlarmOn) {
        // A rung alarm outranks a count-down in the hint. An alarm that has not rung and is not
        // counting down keeps the plain "since started" wording.
        if (JigPlayRecord.AlarmRung)
            hint = QStringLiteral("|Time limit has expired!  Reset using Tools menu.");
        else if (JigPlayRecord.CountDown)
            hint = QStringLiteral("|Time in %1 before alarm").arg(unit);
    }
    mainWindow().setHint(timerStatusName, hint);
}

void TJigsaw::SetTimeLimit(bool enabled, bool countDown, uint32_t alarmTime)
{
    // Changing the limit marks the game modified, so auto-save and saving pick it up.
    Modified = true;
    JigPlayRecord.AlarmOn = enabled;
    JigPlayRecord.CountDown = countDown;
    JigPlayRecord.AlarmTime = alarmTime;
    // A limit at or below the time already played counts as rung, so CountPlayTime never rings for
    // it. For example, 700 seconds played with a limit of 600 gives rung.
    JigPlayRecord.AlarmRung = alarmTime <= JigHeader.SecondsPlayed;
}

TJigsaw::TPlaySettings TJigsaw::GetPlaySettings(const TJigHeader& header, bool keep, int32_t customScale)
{
    // The picture sizes of the Choose menu's items Default, Small, Medium, Large.
    constexpr int32_t scales[] = {40, 20, 30, 50};
    constexpr int32_t customScaleItem = 4;
    // The fun amounts of the Choose menu's items; -1 keeps the jigsaw's own.
    constexpr int32_t funAmounts[] = {-1, 0, 1, 3, 6, 10};
    MainWindowLink& window = mainWindow();

    TPlaySettings s{header.PieceCount,     header.Difficulty, header.Scale,
                    int32_t(header.Style), header.FunAmount,  header.SolvedCount};
    const int32_t scaleItem = window.tag(QStringLiteral("PrefScale"));
    // Scale menu tags 0 to 3 use the table and tag 4 uses the custom scale. Any other tag keeps
    // the jigsaw's own scale.
    if (scaleItem == customScaleItem)
        s.Scale = customScale;
    else if (scaleItem >= 0 && scaleItem < int32_t(std::size(scales)))
        s.Scale = scales[scaleItem];
    // With keep set, only the scale follows the menu. Pieces, difficulty, style and fun stay as
    // stored.
    if (keep)
        return s;
    const int32_t d = window.tag(QStringLiteral("PrefDifficulty"));
    if (d >= pdEasy && d <= pdHard)
        s.Pieces = DifficultyPieces(d);
    else if (d == pdCustom)
        s.Pieces = OptionsStore.Int(S::CustomNumber);
    // GridForCount works on a copy, so the caller's header stays unchanged. It fits the requested
    // count to the picture size, and the count it returns replaces the one requested. A difficulty
    // outside the known settings asks for the stored piece count.
    TJigHeader grid = header;
    s.Pieces = GridForCount(grid, s.Pieces, header.PicWidth, header.PicHeight);
    s.Difficulty = d;
    s.Style = window.tag(QStringLiteral("PrefStyle"));
    const int32_t fun = window.tag(QStringLiteral("PrefFun"));
    // A fun tag outside 0 to 5 falls back to -1, which keeps the jigsaw's own amount.
    s.FunAmount = fun >= 0 && fun < int32_t(std::size(funAmounts)) ? funAmounts[fun] : -1;
    return s;
}
