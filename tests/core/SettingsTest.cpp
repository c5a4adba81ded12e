#include "common/RecordingMainWindow.h"
#include "common/ScopedEnv.h"
#include "core/IniFile.h"
#include "core/OptionsStore.h"
#include "core/SecretStore.h"
#include "core/SettingsTable.h"

#include "BuildInfo.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

namespace {

using S = TSetting;

class SettingsTest : public ::testing::Test {
protected:
    SettingsTest() { setSecretStore(&secrets); }
    ~SettingsTest() override { setSecretStore(nullptr); }

    QString path() const { return dir.filePath(QStringLiteral("Config.ini")); }

    void writeFile(const QByteArray& bytes) const
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    QByteArray fileBytes() const
    {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Reads the file into a fresh store.
    TOptionsStore readStore() const
    {
        TOptionsStore store;
        store.Read(TIniFile(path()));
        return store;
    }

    QTemporaryDir dir;
    TMemorySecretStore secrets;
    RecordingMainWindow window;
};

QString sectionOf(const TSettingDef& def)
{
    return QString::fromLatin1(def.section);
}

} // namespace

TEST(SettingsTable, RowsStandInTheirOrderWithDefaultsInRange)
{
    QSet<QString> keys;
    const char* lastSection = nullptr;
    QStringList sectionOrder;
    for (int i = 0; i < SettingCount; ++i) {
        const TSettingDef& def = SettingsTable()[i];
        EXPECT_EQ(static_cast<int>(def.id), i) << def.key;
        EXPECT_FALSE(keys.contains(sectionOf(def).toLower() + '/' + QString(def.key).toLower())) << def.key;
        keys.insert(sectionOf(def).toLower() + '/' + QString(def.key).toLower());
        if (def.section != lastSection)
            sectionOrder << sectionOf(def);
        lastSection = def.section;
        if (def.type != TSettingType::Text) {
            const int byDefault = DefaultNumber(def);
            EXPECT_TRUE((byDefault >= def.minimum && byDefault <= def.maximum) ||
                        (def.id == S::Left && byDefault == -1))
                << def.key;
        }
    }
    EXPECT_EQ(sectionOrder, QStringList({"History", "Options", "Advanced options", "Picture Folders"}));
}

// Every number of the table at both ends of its range, one step beyond each,
// and text that is no number.
TEST(SettingsTable, EveryNumberIsReadWithinItsRange)
{
    for (const TSettingDef& def : SettingsTable()) {
        if (def.type == TSettingType::Text || def.type == TSettingType::Bool)
            continue;
        const int byDefault = DefaultNumber(def);
        const bool capped = def.outOfRange == TOutOfRange::Clamp;
        EXPECT_EQ(ReadNumber(def, QString::number(def.minimum), true), def.minimum) << def.key;
        EXPECT_EQ(ReadNumber(def, QString::number(def.maximum), true), def.maximum) << def.key;
        EXPECT_EQ(ReadNumber(def, QString::number(qint64(def.minimum) - 1), true),
                  capped ? def.minimum : byDefault)
            << def.key;
        EXPECT_EQ(ReadNumber(def, QString::number(qint64(def.maximum) + 1), true),
                  capped ? def.maximum : byDefault)
            << def.key;
        EXPECT_EQ(ReadNumber(def, QStringLiteral("abc"), true), byDefault) << def.key;
        EXPECT_EQ(ReadNumber(def, QString(), true), byDefault) << def.key;
        EXPECT_EQ(ReadNumber(def, QStringLiteral("1"), false), byDefault) << def.key;
    }
}

TEST_F(SettingsTest, FirstStartWithoutAFileGivesTheDefaultsAndWritesThemInOrder)
{
    TIniFile ini(path());
    TOptionsStore store;
    store.Read(ini);
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    EXPECT_EQ(store.Int(S::OutlinesIndex), 2);
    EXPECT_EQ(store.Int(S::GhostValue), 5);
    EXPECT_EQ(store.Int(S::LoupeRatio), 200);
    EXPECT_EQ(store.Colour(S::BackgroundColor), 0xAA9877u);
    EXPECT_EQ(store.Colour(S::TrayColor), 0xC080FFu);
    EXPECT_EQ(store.Int(S::ToolBarAlign), 1);
    EXPECT_EQ(store.Int(S::BoxBarAlign), 2);
    EXPECT_EQ(store.Int(S::Left), -1);
    EXPECT_EQ(store.Int(S::Width), screen.width() * 90 / 100);
    EXPECT_EQ(store.Int(S::Height), screen.height() * 90 / 100);
    EXPECT_EQ(store.Int(S::WindowState), 2);
    EXPECT_TRUE(store.Bool(S::NewInstall));
    EXPECT_TRUE(store.Bool(S::Ghost));
    EXPECT_FALSE(store.Bool(S::Picture));
    EXPECT_EQ(store.Text(S::CreatorName), "Anonymous");
    EXPECT_TRUE(store.Text(S::SkinFile).endsWith("Skins/misty.jpg"));
    EXPECT_TRUE(store.Text(S::DarkSkinFile).endsWith("Skins/milky (dark).jpg"));
    EXPECT_TRUE(store.Text(S::TextureFile).endsWith("Skins/Textures/cloth001.jpg"));
    EXPECT_EQ(store.CustomColors, QStringList({"123456"}));
    EXPECT_FALSE(store.RecentFiles.BreakVisible());
    EXPECT_FALSE(store.DeveloperModeOn());

    ASSERT_TRUE(store.Write(ini));
    const QString text = QString::fromUtf8(fileBytes());
    const qsizetype history = text.indexOf("[History]");
    const qsizetype options = text.indexOf("[Options]");
    const qsizetype advanced = text.indexOf("[Advanced options]");
    const qsizetype folders = text.indexOf("[Picture Folders]");
    EXPECT_EQ(history, 0);
    EXPECT_LT(options, advanced);
    EXPECT_LT(advanced, folders);
    EXPECT_FALSE(text.contains("[CustomColors]"));
    EXPECT_FALSE(text.contains("123456"));
    EXPECT_TRUE(text.contains("\nNewUpgrade=0\nNewInstallv722=1\nChkDays=10\n"));
    EXPECT_TRUE(text.contains("\nGhost value=5\nLoupeRatio=200\nBackgroundColor=11180151\n"));
    EXPECT_TRUE(text.contains("\nSnapDistance=2\nBKGMethod=0\nTrayColor=12615935\n"));
    EXPECT_TRUE(text.contains("\nPicFolder8=\n"));
    // Keys that are read but never written.
    for (const char* key : {"BDOption", "ScrambleKey", "MailboxAddress", "NewsAddress", "File1", "Title1"})
        EXPECT_FALSE(text.contains(QString("\n%1=").arg(key))) << key;

    // What was written reads back as the same values.
    const TOptionsStore back = readStore();
    for (const TSettingDef& def : SettingsTable()) {
        if (def.write != TWriteRule::Always)
            continue;
        if (def.type == TSettingType::Text)
            EXPECT_EQ(back.Text(def.id), store.Text(def.id)) << def.key;
        else
            EXPECT_EQ(back.Int(def.id), store.Int(def.id)) << def.key;
    }
}

TEST_F(SettingsTest, DamagedValuesReadAsTheirDefaults)
{
    writeFile("[Options]\nGhost value=99\nLoupeRatio=0\nBackgroundColor=-1\nOutlinesIndex=5\n"
              "WindowState=abc\nOpen Style=8\nSound=0off\nToolbar=no\nStatusbar=\nPiece style=0\n"
              "Width=0\n"
              "[Advanced options]\nSnapDistance=7\nBKGMethod=-1\nTrayColor=$FF\nAuto save minutes=0\n"
              "BoxCreate=100\n");
    const TOptionsStore store = readStore();
    EXPECT_EQ(store.Int(S::GhostValue), 10); // capped at its scale
    EXPECT_EQ(store.Int(S::LoupeRatio), 200);
    EXPECT_EQ(store.Colour(S::BackgroundColor), 0xAA9877u);
    EXPECT_EQ(store.Int(S::OutlinesIndex), 2);
    EXPECT_EQ(store.Int(S::WindowState), 2);
    EXPECT_EQ(store.Int(S::OpenStyle), 0);
    EXPECT_FALSE(store.Bool(S::Sound));
    EXPECT_TRUE(store.Bool(S::Toolbar));
    EXPECT_TRUE(store.Bool(S::Statusbar));
    EXPECT_EQ(store.Int(S::PieceStyle), 1);
    EXPECT_EQ(store.Int(S::Width), QGuiApplication::primaryScreen()->geometry().width() * 90 / 100);
    EXPECT_EQ(store.Int(S::SnapDistance), 2);
    EXPECT_EQ(store.Int(S::BKGMethod), 0);
    EXPECT_EQ(store.Colour(S::TrayColor), 0xFFu);
    EXPECT_EQ(store.Int(S::AutoSaveMinutes), 5);
    EXPECT_EQ(store.Int(S::BoxCreate), 1);

    writeFile("[Options]\nGhost value=0\nLoupeRatio=250\nPiece style=7\n");
    const TOptionsStore low = readStore();
    EXPECT_EQ(low.Int(S::PieceStyle), 6); // the last style, mixture
    EXPECT_EQ(low.Int(S::GhostValue), 1);
    EXPECT_EQ(low.Int(S::LoupeRatio), 250); // kept for the lens and the loupe
}

// An older file: entries 2 and 5 stored, a title left without its file, and
// custom colours with lines the dialog never writes.
TEST_F(SettingsTest, HiddenRecentSlotsLoseTheirKeysWhenWritten)
{
    writeFile("[History]\nFile2=/lib/cat.jsm\nTitle2=Cat\nFile5=/lib/dog.jsm\nTitle5=\nTitle7=Ghost\n"
              "[CustomColors]\nColorA=000000\nColorB=FF00FF\nBroken\nA=B=C\n");
    TIniFile ini(path());
    TOptionsStore store;
    store.Read(ini);
    const TRecentFiles& mru = store.RecentFiles;
    EXPECT_TRUE(mru.BreakVisible());
    EXPECT_EQ(mru.Entry(1).Path, "/lib/cat.jsm");
    EXPECT_EQ(mru.Entry(1).Caption, "&2 Cat");
    EXPECT_EQ(mru.Entry(2).Path, "/lib/dog.jsm");
    EXPECT_EQ(mru.Entry(2).Caption, "&5 "); // read without a title: the key number and a blank
    EXPECT_EQ(mru.Entry(2).Hint, "/lib/dog.jsm");
    EXPECT_FALSE(mru.Entry(3).Visible);
    EXPECT_EQ(store.CustomColors,
              QStringList({"ColorA=000000", "ColorB=FF00FF", "Broken", "A=B=C", "123456"}));

    ASSERT_TRUE(store.Write(ini));
    const TIniFile written(path());
    EXPECT_EQ(written.ReadSectionValues("History").mid(0, 4),
              QStringList({"File2=/lib/dog.jsm", "Title2=", "File1=/lib/cat.jsm", "Title1=Cat"}));
    for (const char* gone : {"File5", "Title5", "Title7"})
        EXPECT_FALSE(written.ValueExists("History", gone)) << gone;
    EXPECT_FALSE(fileBytes().contains("123456"));

    const TOptionsStore back = readStore();
    EXPECT_EQ(back.CustomColors, store.CustomColors);
    EXPECT_EQ(back.RecentFiles.Entry(2).Caption, "&2 ");
}

TEST_F(SettingsTest, DeveloperModeAndScramblerKeyComeFromSettings)
{
    struct TCase {
        const char* file;
        bool developer;
        TScrambleKey key;
    };
    const TCase cases[] = {
        {"", false, DefaultScrambleKey},
        {"[Options]\nBDOption=ZQwerlint\n", true, DefaultScrambleKey},
        {"[Options]\nBDOption=zqwerlint\n", false, DefaultScrambleKey},
        {"[Options]\nBDOption=Open\nBDOptionCode=Open\nScrambleKey=1,2,FFFF\n", true, {1, 2, 0xFFFF}},
        {"[Options]\nBDOption=\nBDOptionCode=\nScrambleKey=1,2\n", false, DefaultScrambleKey},
        {"[Options]\nScrambleKey=1,2,10000\n", false, DefaultScrambleKey},
    };
    for (const TCase& c : cases) {
        writeFile(c.file);
        const TOptionsStore store = readStore();
        EXPECT_EQ(store.DeveloperModeOn(), c.developer) << c.file;
        const TScrambleKey key = store.ScrambleKeyRecord();
        EXPECT_EQ(key.Multiplier, c.key.Multiplier) << c.file;
        EXPECT_EQ(key.Addend, c.key.Addend) << c.file;
        EXPECT_EQ(key.Start, c.key.Start) << c.file;
    }
}

TEST_F(SettingsTest, ServerAddressesAreSecureUnlessNamedOtherwise)
{
    // The test environment points the servers at a closed local port; this
    // test reads the settings' own values first.
    const QString webHost = QStringLiteral("https://") + QString::fromUtf8(BuildInfo::WebHost);
    struct Case {
        const char* file;
        const char* variable;
        QString mailbox;
        QString news;
    };
    const Case cases[] = {
        {"", "", webHost, webHost},
        {"[Options]\nMailboxAddress=ftp://elsewhere/\nNewsAddress=http://127.0.0.1:8080/news/\n", "", webHost,
         "http://127.0.0.1:8080/news"},
        {"[Options]\nMailboxAddress=mail.example.org\nNewsAddress=HTTPS://news.example.org//\n", "", webHost,
         "HTTPS://news.example.org"},
        {"[Options]\nMailboxAddress=https://mail.example.org\n", "http://127.0.0.1:9/box/",
         "http://127.0.0.1:9/box", "http://127.0.0.1:9"},
    };
    for (const Case& c : cases) {
        const ScopedEnv mailbox("TESSELLORA_MAILBOX_URL", c.variable);
        const ScopedEnv news("TESSELLORA_NEWS_URL", *c.variable ? "http://127.0.0.1:9" : "");
        writeFile(c.file);
        EXPECT_EQ(readStore().MailboxAddress(), c.mailbox) << c.file;
        EXPECT_EQ(readStore().NewsAddress(), c.news) << c.file;
    }
}

TEST_F(SettingsTest, ThePasswordGoesToTheSecretStoreAndNeverToTheFile)
{
    TIniFile ini(path());
    TOptionsStore store;
    store.Read(ini);
    const TMailBoxIdentity ann{"ann", "Ann Lee", "ann@example.org", "s3cret-pw"};
    store.SetMailboxIdentity(ann);
    EXPECT_EQ(secrets.Passwords.value("ann"), "s3cret-pw");
    ASSERT_TRUE(store.Write(ini));

    const QByteArray bytes = fileBytes();
    EXPECT_FALSE(bytes.contains("s3cret-pw"));
    const TOptionsStore back = readStore();
    const QString stored = ParseIdentHex(back.Text(S::MBoxIdent)).IdentString();
    EXPECT_EQ(stored, "User:ann,Name:Ann Lee,Email:ann@example.org,Pass:");
    TOptionsStore reader = back;
    EXPECT_EQ(reader.MailboxIdentity(), ann);
    EXPECT_TRUE(window.statusText.isEmpty());

    // Another account takes the place of the first in the secret store.
    reader.SetMailboxIdentity({"bob", "", "", "pw2"});
    EXPECT_FALSE(secrets.Passwords.contains("ann"));
    EXPECT_EQ(secrets.Passwords.value("bob"), "pw2");
}

TEST_F(SettingsTest, WithoutASecretStoreThePasswordStaysScrambledAndTheStatusLineSaysSoOnce)
{
    secrets.Available = false;
    TIniFile ini(path());
    TOptionsStore store;
    store.Read(ini);
    const TMailBoxIdentity ann{"ann", "Ann", "a@b.c", "pw-kept"};
    store.SetMailboxIdentity(ann);
    EXPECT_TRUE(window.statusText.contains("password"));
    window.statusText.clear();
    store.SetMailboxIdentity(ann);
    EXPECT_TRUE(window.statusText.isEmpty());
    ASSERT_TRUE(store.Write(ini));
    EXPECT_FALSE(fileBytes().contains("pw-kept"));

    TOptionsStore back = readStore();
    EXPECT_EQ(back.MailboxIdentity(), ann);

    // Once a secret store answers, the password moves there and out of the file.
    secrets.Available = true;
    EXPECT_EQ(back.MailboxIdentity(), ann);
    EXPECT_EQ(secrets.Passwords.value("ann"), "pw-kept");
    EXPECT_EQ(ParseIdentHex(back.Text(S::MBoxIdent)).IdentString(), "User:ann,Name:Ann,Email:a@b.c,Pass:");
}

// A file with every number of the table at one end of its range, or one step
// beyond it, read and written back.
TEST_F(SettingsTest, EveryKeyAtItsBoundariesSurvivesTheFile)
{
    enum class TEnd { Minimum, Maximum, BelowMinimum, AboveMaximum };
    for (const TEnd end : {TEnd::Minimum, TEnd::Maximum, TEnd::BelowMinimum, TEnd::AboveMaximum}) {
        QByteArray file;
        QString lastSection;
        for (const TSettingDef& def : SettingsTable()) {
            if (def.type == TSettingType::Text)
                continue;
            if (sectionOf(def) != lastSection)
                file += "[" + QByteArray(def.section) + "]\n";
            lastSection = sectionOf(def);
            const qint64 value = end == TEnd::Minimum        ? def.minimum
                                 : end == TEnd::Maximum      ? def.maximum
                                 : end == TEnd::BelowMinimum ? qint64(def.minimum) - 1
                                                             : qint64(def.maximum) + 1;
            file += QByteArray(def.key) + "=" + QByteArray::number(value) + "\n";
        }
        writeFile(file);
        TIniFile ini(path());
        TOptionsStore store;
        store.Read(ini);
        ASSERT_TRUE(store.Write(ini));
        const TIniFile written(path());
        for (const TSettingDef& def : SettingsTable()) {
            if (def.type == TSettingType::Text)
                continue;
            const bool capped = def.outOfRange == TOutOfRange::Clamp;
            int expected = DefaultNumber(def);
            if (def.id == S::NewUpgrade)
                expected = 0; // always written as false
            else if (def.type == TSettingType::Bool)
                expected = end == TEnd::Minimum ? 0 : 1; // any first character but "0" is true
            else if (end == TEnd::Minimum || (end == TEnd::BelowMinimum && capped))
                expected = def.minimum;
            else if (end == TEnd::Maximum || (end == TEnd::AboveMaximum && capped))
                expected = def.maximum;
            if (def.id != S::NewUpgrade) {
                EXPECT_EQ(store.Int(def.id), expected) << def.key << " end " << int(end);
            }
            EXPECT_EQ(written.ReadInteger(sectionOf(def), def.key, -12345), expected)
                << def.key << " end " << int(end);
        }
    }
}
