/*
 * Keeps every setting as a number or a text, indexed by setting id and laid out by the settings
 * table. Read resets everything to its default and then overlays what the settings file holds;
 * Write puts the values back under each setting's write rule inside one batch. The mailbox
 * identity's password goes to the secret store where one answers; otherwise it stays scrambled in
 * the settings text, and a status notice says so once until the next reset. Server addresses are
 * taken from an environment variable first, then the file, then the default.
 */
#include "core/OptionsStore.h"

#include "core/IniFile.h"
#include "core/MainWindowLink.h"
#include "core/SecretStore.h"

TOptionsStore OptionsStore;

namespace {

// The line the colour dialog's list always ends with; it has no "=" and is never written.
constexpr char CustomColorsEnd[] = "123456";
constexpr char PasswordFallbackNotice[] =
    "No password store answered: the mailbox password is kept scrambled in the settings file.";

QString section(const TSettingDef& def)
{
    return QString::fromLatin1(def.section);
}

QString key(const TSettingDef& def)
{
    return QString::fromLatin1(def.key);
}

// An http:// or https:// address without its trailing "/", so that the
// protocol's paths (each beginning with "/") are appended as they stand;
// empty for anything else.
QString baseAddress(const QString& text)
{
    QString address = text.trimmed();
    if (!address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive) &&
        !address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive))
        return QString();
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    return address;
}

// An environment value that is not an http(s) address is skipped rather than hiding the stored
// one; when the default is not one either, the result is empty.
QString addressSetting(const char* environmentName, const QString& stored, const TSettingDef& def)
{
    const QString fromEnvironment = baseAddress(qEnvironmentVariable(environmentName));
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const QString fromFile = baseAddress(stored);
    return fromFile.isEmpty() ? baseAddress(DefaultText(def)) : fromFile;
}

} // namespace

TOptionsStore::TOptionsStore()
{
    // The machine-dependent defaults (screen, resources folder) are taken
    // when the settings are read, once the application exists.
    for (const TSettingDef& def : SettingsTable()) {
        // These are the table's raw defaults; ResetToDefaults later replaces them with DefaultText
        // and DefaultNumber.
        numbers[index(def.id)] = def.defaultNumber;
        texts[index(def.id)] = def.defaultText ? QString::fromUtf8(def.defaultText) : QString();
    }
}

void TOptionsStore::ResetToDefaults()
{
    for (const TSettingDef& def : SettingsTable()) {
        if (def.type == TSettingType::Text)
            texts[index(def.id)] = DefaultText(def);
        else
            numbers[index(def.id)] = DefaultNumber(def);
    }
    RecentFiles = TRecentFiles();
    CustomColors.clear();
    fallbackNoted = false;
}

void TOptionsStore::Read(const TIniFile& ini)
{
    // Resetting first means a text setting the file lacks keeps its default instead of a value
    // from an earlier read.
    ResetToDefaults();
    RecentFiles.Read(ini);
    for (const TSettingDef& def : SettingsTable()) {
        const bool present = ini.ValueExists(section(def), key(def));
        if (def.type == TSettingType::Text) {
            if (present)
                texts[index(def.id)] = ini.ReadString(section(def), key(def), QString());
        } else {
            // A missing key reaches ReadNumber as an empty string with present set to false, so
            // ReadNumber alone chooses the value.
            numbers[index(def.id)] =
                ReadNumber(def, ini.ReadString(section(def), key(def), QString()), present);
        }
    }
    CustomColors = ini.ReadSectionValues(QString::fromLatin1(SectionCustomColors));
    // The end marker is appended after every read; Write skips it because it does not split into a
    // key and a value.
    CustomColors << QString::fromLatin1(CustomColorsEnd);
}

bool TOptionsStore::writeValue(TIniFile& ini, const TSettingDef& def) const
{
    if (def.type == TSettingType::Text)
        return ini.WriteString(section(def), key(def), texts[index(def.id)]);
    if (def.type == TSettingType::Bool)
        return ini.WriteBool(section(def), key(def), numbers[index(def.id)] != 0);
    return ini.WriteInteger(section(def), key(def), numbers[index(def.id)]);
}

bool TOptionsStore::WriteNow(TIniFile& ini, TSetting id) const
{
    return writeValue(ini, SettingDef(id));
}

bool TOptionsStore::Write(TIniFile& ini) const
{
    // The batch's Commit result is the only result returned; the results of the separate writes
    // are ignored.
    TIniFile::TBatch batch(ini);
    RecentFiles.Write(ini);
    for (const TSettingDef& def : SettingsTable()) {
        switch (def.write) {
        case TWriteRule::Never:
            break;
        // Written as false whatever value is held.
        case TWriteRule::AlwaysFalse:
            ini.WriteBool(section(def), key(def), false);
            break;
        case TWriteRule::Always:
            writeValue(ini, def);
            break;
        }
    }
    const QString colours = QString::fromLatin1(SectionCustomColors);
    for (const QString& line : CustomColors) {
        QStringList parts;
        SplitString(line, QStringLiteral("="), parts);
        // Only lines that split into exactly two parts are written.
        if (parts.size() == 2)
            ini.WriteString(colours, parts[0], parts[1]);
    }
    return batch.Commit();
}

void TOptionsStore::NoteFallback()
{
    if (fallbackNoted)
        return;
    fallbackNoted = true;
    mainWindow().setStatusText(QString::fromLatin1(PasswordFallbackNotice));
}

bool TOptionsStore::KeepPassword(const TMailBoxIdentity& identity)
{
    // With no identity or no password there is nothing to store, which counts as success.
    if (!identity.HasIdent() || identity.Password.isEmpty())
        return true;
    return secretStore().WritePassword(identity.User, identity.Password) == TSecretStore::TResult::Ok;
}

TMailBoxIdentity TOptionsStore::MailboxIdentity()
{
    const QString& stored = Text(TSetting::MBoxIdent);
    TMailBoxIdentity identity = ParseIdentHex(stored);
    if (!identity.HasIdent())
        return identity;
    // On success the settings text is rewritten without the password; either way the caller still
    // gets the password.
    if (!identity.Password.isEmpty()) {
        // A password kept in the file goes to the secret store once one answers.
        TMailBoxIdentity withoutPassword = identity;
        withoutPassword.Password.clear();
        if (KeepPassword(identity))
            SetText(TSetting::MBoxIdent, FormatIdentHex(withoutPassword));
        else
            NoteFallback();
        return identity;
    }
    QString password;
    // Only an unavailable store raises the notice; any other failure leaves the password empty
    // without one.
    const TSecretStore::TResult result = secretStore().ReadPassword(identity.User, password);
    if (result == TSecretStore::TResult::Ok)
        identity.Password = password;
    else if (result == TSecretStore::TResult::Unavailable)
        NoteFallback();
    return identity;
}

void TOptionsStore::SetMailboxIdentity(const TMailBoxIdentity& identity)
{
    const TMailBoxIdentity previous = ParseIdentHex(Text(TSetting::MBoxIdent));
    // Switching users removes the previous user's password from the secret store.
    if (!previous.User.isEmpty() && previous.User != identity.User)
        secretStore().DeletePassword(previous.User);
    if (KeepPassword(identity)) {
        TMailBoxIdentity withoutPassword = identity;
        withoutPassword.Password.clear();
        SetText(TSetting::MBoxIdent, FormatIdentHex(withoutPassword));
        return;
    }
    // Fallback: the password stays in the settings text together with the rest of the identity.
    SetText(TSetting::MBoxIdent, FormatIdentHex(identity));
    NoteFallback();
}

QString TOptionsStore::MailboxAddress() const
{
    return addressSetting("TESSELLORA_MAILBOX_URL", Text(TSetting::MailboxAddress),
                          SettingDef(TSetting::MailboxAddress));
}

QString TOptionsStore::NewsAddress() const
{
    return addressSetting("TESSELLORA_NEWS_URL", Text(TSetting::NewsAddress),
                          SettingDef(TSetting::NewsAddress));
}

TScrambleKey TOptionsStore::ScrambleKeyRecord() const
{
    // Expects three comma-separated hexadecimal numbers, each at most 0xFFFF. Example: "1A, ff,0"
    // gives {0x1A, 0xFF, 0}, while two parts or "10000" give the default key.
    const QStringList parts = Text(TSetting::ScrambleKeyText).split(QLatin1Char(','));
    if (parts.size() != 3)
        return DefaultScrambleKey;
    std::array<uint16_t, 3> values{};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        const uint value = parts[i].trimmed().toUInt(&ok, 16);
        if (!ok || value > 0xFFFF)
            return DefaultScrambleKey;
        values[i] = static_cast<uint16_t>(value);
    }
    return {values[0], values[1], values[2]};
}

bool TOptionsStore::DeveloperModeOn() const
{
    const QString& code = Text(TSetting::DeveloperCode);
    // An empty developer code keeps the mode off, even when both texts are empty.
    return !code.isEmpty() && Text(TSetting::BDOption) == code;
}
