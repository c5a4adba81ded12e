// The main window's side of the event sounds: the player's life, the sound
// switch, the sound list and the window link playing events.
#include "MainFormFixture.h"
#include "common/FakeSoundDevice.h"
#include "core/Config.h"
#include "core/Sounds.h"
#include "core/UtilFiles.h"
#include "engine/Jigsaw.h"

#include <QAction>
#include <QFile>
#include <QTest>
#include <QToolButton>

namespace {

// Compared verbatim with what the window shows when sound is switched on without a device.
const QString noDevice =
    QStringLiteral("No sound device was detected on your computer. The sound option has been disabled.");

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    // An unreadable or missing file gives an empty array, which differs from any expected content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // Truncate makes shorter contents replace the old file entirely. A failed open ends only this
    // helper.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The window with its player on a recording fake device.
class MainSoundsTest : public MainFormTest {
protected:
    // Replaces GameSounds with a player on a fake device that shares `fake`, so the test reads the
    // recorded calls and sets the play state through that shared object.
    void useFakeDevice(bool available = true)
    {
        fake->deviceAvailable = available;
        GameSounds = std::make_unique<TSounds>(std::make_unique<FakeSoundDevice>(fake));
    }
    // Shared so that it outlives the device the player owns.
    std::shared_ptr<FakeSoundState> fake = std::make_shared<FakeSoundState>();
};

TEST_F(MainSoundsTest, TheWindowLinkPlaysEachEventInterruptingOnlyWhenAsked)
{
    showForm();
    useFakeDevice();
    ASSERT_TRUE(JigConfig.Sound);
    GameSounds->Events = {"1", "2", "3", "4", "5", "9"};
    // Whatever event number reaches the link plays its line.
    for (int event = 1; event <= TSounds::EventCount; ++event) {
        fake->calls.clear();
        // Reset before each event, so none counts as still playing.
        fake->state = AL::Stopped;
        form->playSoundEvent(event, false);
        EXPECT_EQ(fake->count("play"), 1) << event;
    }
    // While a sound plays only an interrupting one starts.
    fake->calls.clear();
    // The last play left the state as the fake set it, so a non-interrupting event is skipped
    // while an interrupting one stops the sound first.
    form->playSoundEvent(4, false);
    EXPECT_EQ(fake->count("play"), 0);
    form->playSoundEvent(2, true);
    EXPECT_EQ(fake->calls.first(), "stop");
    EXPECT_EQ(fake->count("play"), 1);
    // Events outside the list play nothing.
    fake->calls.clear();
    fake->state = AL::Stopped;
    form->playSoundEvent(0, true);
    // Numbering starts at 1, so 0 is below the first entry and 7 is past the sixth.
    form->playSoundEvent(7, true);
    EXPECT_EQ(fake->count("play"), 0);
}

TEST_F(MainSoundsTest, SwitchingSoundOnWithoutADeviceSaysSoAndStaysOff)
{
    showForm();
    useFakeDevice(false);
    auto* button = qobject_cast<QToolButton*>(form->Control(QStringLiteral("SpeedSound")));
    QAction* sound = form->Action(QStringLiteral("Sound"));
    // Sound starts on, so the first trigger switches it off, which raises no message.
    sound->trigger(); // off
    EXPECT_TRUE(messages.isEmpty());
    sound->trigger(); // on, but there is no device
    // One message, and the action, the button and the configuration all end up off.
    EXPECT_EQ(messages, QStringList{noDevice});
    EXPECT_FALSE(sound->isChecked());
    EXPECT_FALSE(button->isChecked());
    EXPECT_FALSE(JigConfig.Sound);
}

TEST_F(MainSoundsTest, SwitchingSoundOnPlaysTheJoinSound)
{
    showForm();
    useFakeDevice();
    GameSounds->Events = {"10", "2", "3", "4", "5", "6"};
    QAction* sound = form->Action(QStringLiteral("Sound"));
    sound->trigger(); // off
    EXPECT_EQ(fake->count("play"), 0);
    // Switching on plays exactly one sound.
    sound->trigger(); // on
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(JigConfig.Sound);
    EXPECT_EQ(fake->count("play"), 1);
}

TEST_F(MainSoundsTest, TheSoundListIsReadAtTheFirstShowingAndWrittenAtClosing)
{
    const QString path = UserDataFolder() + QStringLiteral("Sounds.ini");
    // Six lines with CRLF endings.
    writeFile(path, "6\r\n5\r\n4\r\n3\r\n2\r\n0\r\n");
    showForm();
    EXPECT_EQ(GameSounds->Events, (QStringList{"6", "5", "4", "3", "2", "0"}));
    GameSounds->Events[5] = QStringLiteral("12");
    form->close();
    // Written back with plain LF endings, including the changed sixth entry.
    EXPECT_EQ(fileBytes(path), QByteArray("6\n5\n4\n3\n2\n12\n"));
    QFile::remove(path);
}

TEST_F(MainSoundsTest, AMessageOfASoundWaitsForTheDragToEnd)
{
    showForm();
    useFakeDevice();
    GameSounds->Events[0] = UserDataFolder() + QStringLiteral("not a sound.wav");
    // A text file in place of the first event's sound, so the player fails to read it.
    writeFile(GameSounds->Events[0], "plain text, not a WAVE file at all, but long enough");
    JigsawObj->DragState = dsDragPieces;
    form->playSoundEvent(1, false);
    // While pieces are dragged, several passes of the event loop deliver no message.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(messages.isEmpty());
    JigsawObj->DragState = dsIdle;
    // However long a busy machine takes to deliver it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !messages.isEmpty(); }, 30000));
    EXPECT_EQ(
        messages,
        QStringList{QStringLiteral("Unable to read WAVE format of file %1").arg(GameSounds->Events[0])});
    QFile::remove(GameSounds->Events[0]);
}

// Run by the test StartsWithoutASoundDevice, in a process of its own whose
// OpenAL is given a driver that does not exist.
class NoSoundDeviceTest : public MainFormTest {};

// The DISABLED_ prefix keeps gtest from running this by default. Without a device, Sound and its
// button are unchecked and both music controls are disabled.
TEST_F(NoSoundDeviceTest, DISABLED_SoundIsSwitchedOffWithTheMessage)
{
    showForm();
    ASSERT_FALSE(GameSounds->DeviceOK);
    EXPECT_EQ(messages, QStringList{noDevice});
    EXPECT_FALSE(form->isChecked(QStringLiteral("Sound")));
    EXPECT_FALSE(form->isChecked(QStringLiteral("SpeedSound")));
    EXPECT_FALSE(JigConfig.Sound);
    EXPECT_FALSE(form->isEnabled(QStringLiteral("Music")));
    EXPECT_FALSE(form->isEnabled(QStringLiteral("SpeedMusic")));
}

TEST_F(NoSoundDeviceTest, DISABLED_NothingIsSaidWhenSoundWasAlreadyOff)
{
    // The old window goes before the file is written, so the new window reads Sound=0.
    form.reset();
    writeFile(UserDataFolder() + QStringLiteral("Config.ini"), "[Options]\nSound=0\n");
    form = std::make_unique<TMainForm>();
    showForm();
    ASSERT_FALSE(GameSounds->DeviceOK);
    // Sound was already off, so the missing device is not reported.
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_FALSE(form->isChecked(QStringLiteral("Sound")));
    EXPECT_FALSE(JigConfig.Sound);
}

} // namespace
