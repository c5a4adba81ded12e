/*
 * Tests platform helpers: the resources and data folders with their environment overrides, the
 * pictures and photos folders, reading the desktop picture setting, dark-mode detection from the
 * application palette, and the system version checks. ScopedEnv and ScopedPalette change
 * process-wide state for one test and restore it when they go out of scope.
 */
#include "core/platforms.h"
#include "BuildInfo.h"
#include "common/RecordingMainWindow.h"
#include "common/ScopedEnv.h"
#include "core/Util.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPalette>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Sets the application palette for one test.
class ScopedPalette {
public:
    // Saves the whole current palette before changing only the window and window-text colours, so
    // the destructor can put everything back.
    ScopedPalette(const QColor& window, const QColor& text) : old(QGuiApplication::palette())
    {
        QPalette palette = old;
        palette.setColor(QPalette::Window, window);
        palette.setColor(QPalette::WindowText, text);
        QGuiApplication::setPalette(palette);
    }
    ~ScopedPalette() { QGuiApplication::setPalette(old); }

private:
    QPalette old;
};

} // namespace

TEST(ResourcesFolder, OverrideComesFirst)
{
    QTemporaryDir temp;
    // An existing folder named in the variable wins and comes back with a trailing slash.
    const ScopedEnv resources(ResourcesVariable, temp.path().toUtf8());
    EXPECT_EQ(GetResourcesDir(), temp.path() + u'/');
}

TEST(ResourcesFolder, MissingOverrideRaises)
{
    QTemporaryDir temp;
    const ScopedEnv resources(ResourcesVariable, (temp.path() + "/missing").toUtf8());
    try {
        GetResourcesDir();
        FAIL() << "no error for a missing resources folder";
    } catch (const ExceptPlatform& e) {
        // The message has to match word for word.
        EXPECT_STREQ(e.what(), "Unable to find application bundle resource path, please reinstall");
    }
}

TEST(ResourcesFolder, BuildTreeRunUsesTheSourceTree)
{
    // An empty variable counts as unset, so the build's source resources folder is used.
    const ScopedEnv resources(ResourcesVariable, QByteArray());
    EXPECT_EQ(GetResourcesDir(), QString::fromUtf8(BuildInfo::SourceResources) + u'/');
}

TEST(DataFolder, DefaultIsTheTitleInTheApplicationDataFolder)
{
    QTemporaryDir temp;
    const ScopedEnv data(DataVariable, QByteArray());
    // With the data variable empty, XDG_DATA_HOME decides the application data folder, and
    // MakeUserDataFolder creates the application's title folder below it.
    const ScopedEnv xdg("XDG_DATA_HOME", temp.path().toUtf8());
    EXPECT_EQ(GetAppSupportDir(), temp.path() + u'/');
    EXPECT_EQ(MakeUserDataFolder(), temp.path() + "/Tessellora/");
    EXPECT_TRUE(QFileInfo(temp.path() + "/Tessellora").isDir());
}

TEST(DataFolder, OverrideIsCreatedWithItsParents)
{
    QTemporaryDir temp;
    const QString nested = temp.path() + "/one/two";
    // Both missing levels of the nested path must be created.
    const ScopedEnv data(DataVariable, nested.toUtf8());
    EXPECT_EQ(MakeUserDataFolder(), nested + u'/');
    EXPECT_TRUE(QFileInfo(nested).isDir());
}

TEST(PicturesFolder, PhotosFallBackToPicturesWithoutAHint)
{
    // The recording window collects messages, and none may appear when photos fall back to the
    // pictures folder.
    RecordingMainWindow window;
    const QString pictures = GetPicturesDir();
    EXPECT_TRUE(pictures.endsWith(u'/'));
    EXPECT_EQ(GetPhotosDir(), pictures);
    EXPECT_EQ(PhotosFolder(), pictures);
    EXPECT_TRUE(window.messages.isEmpty());
}

TEST(DesktopPicture, SettingValueBecomesALocalPath)
{
    const struct {
        const char* setting;
        const char* path;
    } cases[] = {
        {"'file:///usr/share/backgrounds/adwaita-l.jpg'\n", "/usr/share/backgrounds/adwaita-l.jpg"},
        {"'file:///home/ann/My%20Pictures/sea.png'", "/home/ann/My Pictures/sea.png"},
        {"\"file:///home/ann/ann's.jpg\"\n", "/home/ann/ann's.jpg"},
        {"'/home/ann/plain.jpg'", "/home/ann/plain.jpg"},
        {"''\n", ""},
        {"", ""},
        {"'https://example.com/remote.jpg'", ""},
        {"'none'", ""},
    };
    // Quotes of either kind and a trailing newline are stripped and percent escapes are decoded,
    // while a quoted plain path is kept as is. Empty values, non-file URLs and 'none' give an
    // empty path.
    for (const auto& c : cases)
        EXPECT_EQ(DesktopPictureFromSetting(QString::fromUtf8(c.setting)), QString::fromUtf8(c.path))
            << c.setting;
}

TEST(DesktopPicture, ReadsWithoutFailing)
{
    // Whatever this machine's desktop is, the answer is a local path or nothing.
    const QString picture = DesktopPictureFile();
    EXPECT_TRUE(picture.isEmpty() || picture.startsWith(u'/')) << picture.toStdString();
}

TEST(Appearance, DarkWhenTheWindowIsDarkerThanItsText)
{
    {
        // The palette counts as dark when its window colour is darker than its text, and
        // DarkModeOn agrees with IsDarkMode here.
        const ScopedPalette dark(QColor(30, 30, 30), QColor(230, 230, 230));
        EXPECT_TRUE(IsDarkMode());
        EXPECT_TRUE(DarkModeOn());
    }
    {
        const ScopedPalette light(QColor(240, 240, 240), QColor(10, 10, 10));
        EXPECT_FALSE(IsDarkMode());
    }
}

TEST(SystemVersion, DarkModeAsANewerSystemButNotMacOS14)
{
    // The older version check answers yes, and both checks for 14 answer no.
    EXPECT_TRUE(IsMacOS1014OrLater());
    EXPECT_FALSE(IsMacOS14OrLater());
    EXPECT_FALSE(OnMacOS14OrLater());
}
