#pragma once

#include "core/MailBoxIdentity.h"
#include "core/RecentFiles.h"
#include "core/SettingsTable.h"
#include "core/Util.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

class TIniFile;

// The values of every setting of "Config.ini" while the game runs. The
// windows and dialogs take their states from it after reading and give them
// back before writing; Read and Write move it to and from the file by the
// settings table's rules.
class TOptionsStore {
public:
    TOptionsStore();

    bool Bool(TSetting id) const { return numbers[index(id)] != 0; }
    int Int(TSetting id) const { return numbers[index(id)]; }
    // A toolkit colour ($00BBGGRR).
    uint32_t Colour(TSetting id) const { return static_cast<uint32_t>(numbers[index(id)]); }
    const QString& Text(TSetting id) const { return texts[index(id)]; }
    void SetBool(TSetting id, bool value) { numbers[index(id)] = value ? 1 : 0; }
    void SetInt(TSetting id, int value) { numbers[index(id)] = value; }
    void SetText(TSetting id, const QString& value) { texts[index(id)] = value; }

    // Every setting at its default, no recent files, no custom colours.
    void ResetToDefaults();
    // Reads every key; missing or unreadable values give the defaults.
    void Read(const TIniFile& ini);
    // Writes every key section by section (History, Options, Advanced
    // options, Picture Folders, CustomColors) as one write of the file; false
    // when the file could not be written.
    bool Write(TIniFile& ini) const;
    // Writes the one setting's value at once (a value that must outlive a
    // crash or the game's end); false when the file could not be written.
    bool WriteNow(TIniFile& ini, TSetting id) const;

    TRecentFiles RecentFiles;
    // The colour dialog's custom colours, one "name=RRGGBB" line each. Reading
    // replaces the list with the section's lines and appends "123456"; only
    // lines with exactly one "=" are written.
    QStringList CustomColors;

    // The mailbox identity, its password from the desktop's secret store.
    // A password found in the file (an older file, or a machine without a
    // secret store) is moved to the secret store when one answers.
    TMailBoxIdentity MailboxIdentity();
    // Keeps the identity: the password in the secret store and "MBoxIdent"
    // with an empty password field; where no secret store answers, the whole
    // identity scrambled in "MBoxIdent", and the status line says so once.
    void SetMailboxIdentity(const TMailBoxIdentity& identity);
    // The base addresses of the mailbox server and of the news file's web
    // server, without a trailing "/" (the protocol paths begin with one);
    // TESSELLORA_MAILBOX_URL and TESSELLORA_NEWS_URL override them. Only
    // http:// and https:// addresses are taken; another gives the default,
    // https:// and the game's web host.
    QString MailboxAddress() const;
    QString NewsAddress() const;

    // The scrambler's key record of the setting "ScrambleKey" (three
    // hexadecimal 16-bit values separated by commas); the built-in record
    // when it is not readable.
    TScrambleKey ScrambleKeyRecord() const;
    // "BDOption" holds the developer code.
    bool DeveloperModeOn() const;

private:
    static int index(TSetting id) { return static_cast<int>(id); }
    bool writeValue(TIniFile& ini, const TSettingDef& def) const;
    // The password moved to the secret store; false where none answered.
    bool KeepPassword(const TMailBoxIdentity& identity);
    void NoteFallback();

    std::array<int, SettingCount> numbers{};
    std::array<QString, SettingCount> texts;
    bool fallbackNoted = false;
};

// The one store of the game's settings, alive for the whole run.
extern TOptionsStore OptionsStore;
