// The window's hint hook keeps the timer panel's hint current, and the play
// tick outside play reads the library again when its marker file appears.
#include "MainFormFixture.h"
#include "PlayingFormFixture.h"
#include "SmallJigsaw.h"

#include "app/widgets/Controls.h"
#include "core/OptionsStore.h"
#include "core/UtilFiles.h"
#include "library/Library.h"

#include <QFile>

// The seconds setting picks between the two elapsed-time wordings, and in the third case an alarm
// that is on and has rung replaces them with the expiry text.
TEST_F(PlayingFormTest, TheHintHookRefreshesTheTimerHint)
{
    openJigsaw();
    // Kept so the setting can be put back at the end for the tests that follow.
    const bool savedSeconds = OptionsStore.Bool(TSetting::TimerSeconds);
    const struct {
        bool seconds;
        bool alarmOn;
        bool rung;
        const char* hint;
    } cases[] = {
        {true, false, false, "|Time in hours, minutes and seconds since jigsaw started"},
        {false, false, false, "|Time in hours and minutes since jigsaw started"},
        {true, true, true, "|Time limit has expired!  Reset using Tools menu."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hint);
        OptionsStore.SetBool(TSetting::TimerSeconds, c.seconds);
        JigPlayRecord.AlarmOn = c.alarmOn;
        JigPlayRecord.AlarmRung = c.rung;
        // Each case calls the hook directly rather than waiting for a hover.
        form->ShowHintProc();
        EXPECT_EQ(ControlHint(form->TimerStatus), QString::fromLatin1(c.hint));
    }
    // Clears the alarm, so later tests do not start with it rung.
    JigPlayRecord.AlarmOn = 0;
    JigPlayRecord.AlarmRung = 0;
    OptionsStore.SetBool(TSetting::TimerSeconds, savedSeconds);
}

TEST_F(MainFormTest, TheTickReadsTheLibraryAgainWhenItsMarkerAppears)
{
    const QString library = showWithEmptyLibrary();
    // A jigsaw the library has not seen yet, as an installer leaves it.
    ASSERT_TRUE(MakeSmallJigsaw(*JigsawObj, library + QStringLiteral("Fresh.jsm"), QStringLiteral("Fresh")));
    JigsawObj->Clear();
    JigsawObj->SetMode(jmChoose);
    // Confirms the library lacks the file before the tick, so finding it afterwards proves it was
    // read again.
    ASSERT_EQ(JigFolders->Root()->FindNodeByFileName(QStringLiteral("Fresh.jsm")), nullptr);
    const QString marker = UserDataFolder() + QLatin1String(installMarkerName);
    // An empty marker file is enough; only its presence matters.
    QFile file(marker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The tick runs in choose mode, outside play.
    form->Timer1Timer();
    EXPECT_FALSE(QFile::exists(marker)) << "the library took the marker away";
    EXPECT_NE(JigFolders->Root()->FindNodeByFileName(QStringLiteral("Fresh.jsm")), nullptr)
        << "the library was read again";
}
