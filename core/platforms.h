#pragma once

#include <QString>

#include <chrono>
#include <stdexcept>

// The operating-system services the game needs: where its resources and the
// player's folders are, the desktop picture, the appearance and the system
// version. Nothing here is cached except where noted.

// Raised when the game's resources cannot be located.
class ExceptPlatform : public std::runtime_error {
public:
    explicit ExceptPlatform(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// Resources folder override, checked first.
inline constexpr const char* ResourcesVariable = "TESSELLORA_RESOURCES";
// Data folder override: names the whole per-user data folder.
inline constexpr const char* DataVariable = "TESSELLORA_DATA";
// How long the desktop's settings tool may take to answer.
inline constexpr std::chrono::milliseconds DesktopSettingTimeout{2000};

// The path with a "/" at its end, added when missing.
QString WithTrailingSlash(const QString& path);

// The resources folder with a trailing "/": TESSELLORA_RESOURCES when set,
// else the installed resources folder found relative to the executable's
// folder, else the source tree's bundle, only for a run from the build tree.
QString GetResourcesDir();
// The user's application-data folder with a trailing "/".
QString GetAppSupportDir();
// The user's pictures folder with a trailing "/".
QString GetPicturesDir();
// The photo library inside the pictures folder, else the pictures folder.
QString GetPhotosDir();
// The desktop picture's path; empty when the desktop has none or tells none.
QString GetDesktopPicture();
// The path named by the desktop's picture setting as its settings tool prints
// it (a quoted file URI or path); empty when it names no local file.
QString DesktopPictureFromSetting(const QString& setting);
bool IsMacOS1014OrLater();
bool IsMacOS14OrLater();
// Whether the dark appearance is in use: the palette's window colour is
// darker than its text colour.
bool IsDarkMode();
