/*
 * Tests the settings table and TOptionsStore, which reads Config.ini through TIniFile and writes
 * it back. The table holds one row per setting with its section, key, type and write rule, and
 * ReadNumber turns raw text into a number in range or the default. A store is filled by Read,
 * queried with Int, Bool, Colour and Text, and saved with Write. Values are checked after reading
 * and again after the written file is reread.
 */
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
    // The global store is set in the constructor body and cleared in the destructor body, so it
    // points at secrets only while that member exists: members are built before the body runs and
    // destroyed after the destructor's body.
    SettingsTest() { setSecretStore(&secrets); }
    ~SettingsTest() override { setSecretStore(nullptr); }

    // Each test gets its own QTemporaryDir, so every test starts without a Config.ini.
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
        // A new TIniFile is made on each call, so no ini object from the test body is reused.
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

// The defaults of the settings file's numbers and switches, as the game
// documents them (positions and sizes of windows as laid out).
struct TDefaultCase {
    S id;
    int value;
};
// Each pair is checked against DefaultNumber and against ReadNumber of a missing key, and the Bool
// rows among them also drive the switch checks.
constexpr TDefaultCase documentedDefaults[] = {
    {S::NewInstall, 1},
    {S::ChkDays, 10},
    {S::ChkIndex, 2},
    {S::LastChk, 0},
    {S::ChkDaysJBox, 2},
    {S::ChkIndexJBox, 1},
    {S::LastChkJBox, 0},
    {S::NumJigsJBox, 0},
    {S::Toolbar, 1},
    {S::Statusbar, 1},
    {S::Traybar, 1},
    {S::Picture, 0},
    {S::Loupe, 0},
    {S::Ghost, 1},
    {S::Shadows, 1},
    {S::AutoOutline, 0},
    {S::AntiAlias, 1},
    {S::SortByShape, 1},
    {S::SortByColor, 1},
    {S::Rotation, 0},
    {S::ShowNum, 1},
    {S::ShowTimer, 1},
    {S::AllowCheating, 1},
    {S::Sound, 1},
    {S::Music, 0},
    {S::AltRight, 0},
    {S::UseRecycleBin, 1},
    {S::TipBeginner, 1},
    {S::EmailGift, 0},
    {S::MysteryMode, 0},
    {S::JigPanelOpen, 0},
    {S::Left, -1},
    {S::WindowState, 2},
    {S::GhostValue, 5},
    {S::LoupeRatio, 200},
    {S::BackgroundColor, 0xAA9877},
    {S::ToolBarAlign, 1},
    {S::BoxBarAlign, 2},
    {S::SolveX, 67},
    {S::SolveY, 237},
    {S::SolveSpeed, 5},
    {S::OverlayX, 16},
    {S::OverlayY, 200},
    {S::OverlayWidth, 168},
    {S::OverlayHeight, 127},
    {S::LoupeX, 269},
    {S::LoupeY, 204},
    {S::LoupeWidth, 239},
    {S::LoupeHeight, 203},
    {S::LensX, 50},
    {S::LensY, 50},
    {S::NodeSizerPos, 5},
    {S::FolderSizerPos, 6},
    {S::PieceStyle, 1},
    {S::OutlinesIndex, 2},
    {S::OpenDifficulty, 0},
    {S::OpenSize, 0},
    {S::OpenStyle, 0},
    {S::OpenFunPieces, 2},
    {S::CustomNumber, 50},
    {S::CustomSize, 100},
    {S::CustomSizeArea, 0},
    {S::CustomOriginalScaling, 0},
    {S::CtrlPanelX, -1},
    {S::CtrlPanelY, -1},
    {S::ChooseToolbarOn, 0},
    {S::ChooseToolbarX, 100},
    {S::ChooseToolbarY, 100},
    {S::BKGJigsaw, 1},
    {S::TimerSeconds, 1},
    {S::PriGradient, 1},
    {S::BoxExplode, 1},
    {S::BoxGradient, 1},
    {S::BoxMatchBG, 1},
    {S::BoxHidden, 0},
    {S::ZoomDone, 1},
    {S::ZoomStretch, 1},
    {S::ScaleBoard, 1},
    {S::ScaleTray, 0},
    {S::BandEnclose, 0},
    {S::BandHighlight, 1},
    {S::BandInclude, 1},
    {S::LeftHold, 1},
    {S::WheelHold, 1},
    {S::WheelRotate, 1},
    {S::WheelClockwise, 1},
    {S::ActionKeyIsCtrl, 0},
    {S::TipDisplay, 1},
    {S::PrintClear, 1},
    {S::BoxCreate, 1},
    {S::SnapDistance, 2},
    {S::BKGMethod, 0},
    {S::TrayColor, 0xC080FF},
    {S::TipNumber, 0},
    {S::AutoSave, 1},
    {S::AutoSaveMinutes, 5},
    {S::SkinsEnabled, 1},
    {S::TexturesEnabled, 1},
    {S::BigMenuIcons, 1},
    {S::BigPopupIcons, 0},
    {S::ChooseBar, 0},
    {S::MagLens, 1},
};

// The ranges that the game's choices give the numbers: the items of a radio
// group or menu, a track bar's or spin edit's ends, a window state.
struct TRangeCase {
    S id;
    int minimum;
    int maximum;
};
// These ranges are used twice: by ReadNumber directly, and by writing each end, and one step
// beyond it, into a file that a store reads and writes back.
constexpr TRangeCase documentedRanges[] = {
    {S::ChkIndex, 0, 2},    {S::WindowState, 0, 3}, {S::GhostValue, 1, 10},      {S::ToolBarAlign, 0, 4},
    {S::BoxBarAlign, 0, 4}, {S::SolveSpeed, 1, 10}, {S::OutlinesIndex, 0, 4},    {S::SnapDistance, 0, 4},
    {S::BKGMethod, 0, 2},   {S::BoxCreate, 0, 99},  {S::AutoSaveMinutes, 1, 99},
};

} // namespace

TEST(SettingsTable, RowsStandInTheirOrderWithTheDocumentedDefaults)
{
    QSet<QString> keys;
    const char* lastSection = nullptr;
    QStringList sectionOrder;
    // The loop checks three rules: a row's id equals its index, no section and key pair repeats
    // when compared case-insensitively, and the rows of one section stand together.
    for (int i = 0; i < SettingCount; ++i) {
        const TSettingDef& def = SettingsTable()[i];
        EXPECT_EQ(static_cast<int>(def.id), i) << def.key;
        EXPECT_FALSE(keys.contains(sectionOf(def).toLower() + '/' + QString(def.key).toLower())) << def.key;
        keys.insert(sectionOf(def).toLower() + '/' + QString(def.key).toLower());
        // This compares pointers, not text. A new name is recorded whenever the pointer changes,
        // so the rows of a section must share one pointer and sit in one run; otherwise the name
        // appears twice and the order check fails.
        if (def.section != lastSection)
            sectionOrder << sectionOf(def);
        lastSection = def.section;
    }
    EXPECT_EQ(sectionOrder, QStringList({"History", "Options", "Advanced options", "Picture Folders"}));
    for (const TDefaultCase& c : documentedDefaults) {
        const TSettingDef& def = SettingDef(c.id);
        EXPECT_EQ(DefaultNumber(def), c.value) << def.key;
        // A missing key reads as the default.
        EXPECT_EQ(ReadNumber(def, QString(), false), c.value) << def.key;
    }
}

// The ends of each range read as they are, one step beyond them never, and
// text that is no number reads as the default.
TEST(SettingsTable, NumbersAreReadWithinTheDocumentedRanges)
{
    for (const TRangeCase& c : documentedRanges) {
        const TSettingDef& def = SettingDef(c.id);
        SCOPED_TRACE(def.key);
        EXPECT_EQ(ReadNumber(def, QString::number(c.minimum), true), c.minimum);
        EXPECT_EQ(ReadNumber(def, QString::number(c.maximum), true), c.maximum);
        // A value out of range may be clamped or replaced by the default; this only asks that the
        // result falls inside the range.
        for (const int beyond : {c.minimum - 1, c.maximum + 1}) {
            const int read = ReadNumber(def, QString::number(beyond), true);
            EXPECT_GE(read, c.minimum) << beyond;
            EXPECT_LE(read, c.maximum) << beyond;
        }
        EXPECT_EQ(ReadNumber(def, QStringLiteral("abc"), true), DefaultNumber(def));
    }
    // A switch is off when its value starts with "0" and on for anything else.
    for (const TDefaultCase& c : documentedDefaults) {
        const TSettingDef& def = SettingDef(c.id);
        // Only Bool rows are checked. The value read is 0 or 1, never the raw number, so "2" reads
        // as 1.
        if (def.type != TSettingType::Bool)
            continue;
        EXPECT_EQ(ReadNumber(def, QStringLiteral("0"), true), 0) << def.key;
        EXPECT_EQ(ReadNumber(def, QStringLiteral("0n"), true), 0) << def.key;
        EXPECT_EQ(ReadNumber(def, QStringLiteral("2"), true), 1) << def.key;
    }
}

TEST_F(SettingsTest, FirstStartWithoutAFileGivesTheDefaultsAndWritesThemInOrder)
{
    TIniFile ini(path());
    TOptionsStore store;
    store.Read(ini);
    // Width and Height default to 90% of the primary screen, using integer division: a 1920 by
    // 1080 screen gives 1728 by 972.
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
    // The default custom colour 123456 lives only in the store and is never written.
    EXPECT_FALSE(text.contains("[CustomColors]"));
    EXPECT_FALSE(text.contains("123456"));
    // Keys use the file's own spellings, such as "Ghost value" for GhostValue. Colours are written
    // in decimal: 0xAA9877 is 11180151 and 0xC080FF is 12615935.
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
        // Only rows whose write rule is Always are compared: Text rows as text, the rest as
        // integers.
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
    // The bad values cover numbers out of range, text that is no number, an empty value and hex
    // with a $ prefix.
    writeFile("[Options]\nGhost value=99\nLoupeRatio=0\nBackgroundColor=-1\nOutlinesIndex=5\n"
              "WindowState=abc\nOpen Style=8\nSound=0off\nToolbar=no\nStatusbar=\nPiece style=0\n"
              "Width=0\n"
              "[Advanced options]\nSnapDistance=7\nBKGMethod=-1\nTrayColor=$FF\nAuto save minutes=0\n"
              "BoxCreate=100\n");
    const TOptionsStore store = readStore();
    // Bad values are not all handled alike. GhostValue is clamped (99 reads as 10, and 0 as 1
    // further down), while OutlinesIndex 5, SnapDistance 7 and BoxCreate 100 fall back to their
    // defaults.
    EXPECT_EQ(store.Int(S::GhostValue), 10); // capped at its scale
    EXPECT_EQ(store.Int(S::LoupeRatio), 200);
    EXPECT_EQ(store.Colour(S::BackgroundColor), 0xAA9877u);
    EXPECT_EQ(store.Int(S::OutlinesIndex), 2);
    EXPECT_EQ(store.Int(S::WindowState), 2);
    EXPECT_EQ(store.Int(S::OpenStyle), 0);
    // Switches follow the leading-zero rule: "0off" is off, while "no" and an empty value read as
    // on.
    EXPECT_FALSE(store.Bool(S::Sound));
    EXPECT_TRUE(store.Bool(S::Toolbar));
    EXPECT_TRUE(store.Bool(S::Statusbar));
    EXPECT_EQ(store.Int(S::PieceStyle), 1);
    EXPECT_EQ(store.Int(S::Width), QGuiApplication::primaryScreen()->geometry().width() * 90 / 100);
    EXPECT_EQ(store.Int(S::SnapDistance), 2);
    EXPECT_EQ(store.Int(S::BKGMethod), 0);
    // "$FF" is read as hex 255 and kept, whereas -1 for BackgroundColor falls back to the default.
    EXPECT_EQ(store.Colour(S::TrayColor), 0xFFu);
    EXPECT_EQ(store.Int(S::AutoSaveMinutes), 5);
    EXPECT_EQ(store.Int(S::BoxCreate), 1);

    writeFile("[Options]\nGhost value=0\nLoupeRatio=250\nPiece style=7\n");
    const TOptionsStore low = readStore();
    // Piece style 7 is clamped to 6. LoupeRatio 250 stays as it is, whereas 0 earlier read as 200.
    EXPECT_EQ(low.Int(S::PieceStyle), 6); // the last style, mixture
    EXPECT_EQ(low.Int(S::GhostValue), 1);
    EXPECT_EQ(low.Int(S::LoupeRatio), 250); // kept for the lens and the loupe
}

// An older file: entries 2 and 5 stored, a title left without its file, and
// custom colours with lines the dialog never writes.
TEST_F(SettingsTest, HiddenRecentSlotsLoseTheirKeysWhenWritten)
{
    // File entries 2 and 5 become visible entries 1 and 2. Title7 has no File7 and adds no entry.
    // The CustomColors lines are kept raw, malformed ones included.
    writeFile("[History]\nFile2=/lib/cat.jsm\nTitle2=Cat\nFile5=/lib/dog.jsm\nTitle5=\nTitle7=Ghost\n"
              "[CustomColors]\nColorA=000000\nColorB=FF00FF\nBroken\nA=B=C\n");
    TIniFile ini(path());
    TOptionsStore store;
    store.Read(ini);
    const TRecentFiles& mru = store.RecentFiles;
    EXPECT_TRUE(mru.BreakVisible());
    EXPECT_EQ(mru.Entry(1).Path, "/lib/cat.jsm");
    // Until the file is written, a caption keeps the key's number: File2's entry shows &2 at
    // position 1.
    EXPECT_EQ(mru.Entry(1).Caption, "&2 Cat");
    EXPECT_EQ(mru.Entry(2).Path, "/lib/dog.jsm");
    EXPECT_EQ(mru.Entry(2).Caption, "&5 "); // read without a title: the key number and a blank
    EXPECT_EQ(mru.Entry(2).Hint, "/lib/dog.jsm");
    EXPECT_FALSE(mru.Entry(3).Visible);
    EXPECT_EQ(store.CustomColors,
              QStringList({"ColorA=000000", "ColorB=FF00FF", "Broken", "A=B=C", "123456"}));

    ASSERT_TRUE(store.Write(ini));
    const TIniFile written(path());
    // Writing renumbers from 1 and lists entry 2 before entry 1: dog.jsm becomes File2 with an
    // empty title, and cat.jsm becomes File1.
    EXPECT_EQ(written.ReadSectionValues("History").mid(0, 4),
              QStringList({"File2=/lib/dog.jsm", "Title2=", "File1=/lib/cat.jsm", "Title1=Cat"}));
    for (const char* gone : {"File5", "Title5", "Title7"})
        EXPECT_FALSE(written.ValueExists("History", gone)) << gone;
    EXPECT_FALSE(fileBytes().contains("123456"));

    // Reading the written file gives the four raw colour lines plus 123456 again, and dog.jsm's
    // caption now carries its position, &2.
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
    // Developer mode is on for BDOption spelled exactly as in the second case, or for the BDOption
    // and BDOptionCode pair of the fourth; the lowercase spelling stays off. Only the fourth case
    // takes its scramble key from the file, read as hex, so FFFF is 0xFFFF. Two fields, or a field
    // over 0xFFFF without developer mode, give DefaultScrambleKey.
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
        // The news variable is set only when the mailbox variable is non-empty; an empty value
        // leaves the choice to the file or the default.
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
    // The password goes to the secret store under the user name, not into the store's text.
    store.SetMailboxIdentity(ann);
    EXPECT_EQ(secrets.Passwords.value("ann"), "s3cret-pw");
    ASSERT_TRUE(store.Write(ini));

    const QByteArray bytes = fileBytes();
    EXPECT_FALSE(bytes.contains("s3cret-pw"));
    const TOptionsStore back = readStore();
    // Decoded with ParseIdentHex, the stored identity has an empty Pass field.
    const QString stored = ParseIdentHex(back.Text(S::MBoxIdent)).IdentString();
    EXPECT_EQ(stored, "User:ann,Name:Ann Lee,Email:ann@example.org,Pass:");
    // This is called on a non-const copy: MailboxIdentity can change the store, as in the next
    // test, where it moves a password out of MBoxIdent.
    TOptionsStore reader = back;
    EXPECT_EQ(reader.MailboxIdentity(), ann);
    EXPECT_TRUE(window.statusText.isEmpty());

    // Another account takes the place of the first in the secret store.
    reader.SetMailboxIdentity({"bob", "", "", "pw2"});
    // Setting bob's identity removed ann's password from the secret store.
    EXPECT_FALSE(secrets.Passwords.contains("ann"));
    EXPECT_EQ(secrets.Passwords.value("bob"), "pw2");
}

TEST_F(SettingsTest, WithoutASecretStoreThePasswordStaysScrambledAndTheStatusLineSaysSoOnce)
{
    // With no secret store available, the password stays in the file, but not as plain text.
    secrets.Available = false;
    TIniFile ini(path());
    TOptionsStore store;
    store.Read(ini);
    const TMailBoxIdentity ann{"ann", "Ann", "a@b.c", "pw-kept"};
    store.SetMailboxIdentity(ann);
    EXPECT_TRUE(window.statusText.contains("password"));
    window.statusText.clear();
    // The status message comes only on the first failure; setting the same identity again adds
    // nothing.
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

// A file with every ranged number at one end of its range, or one step
// beyond it, read and written back: the ends survive, a step beyond never.
TEST_F(SettingsTest, EveryRangedNumberAtItsEndsSurvivesTheFile)
{
    enum class TEnd { Minimum, Maximum, BelowMinimum, AboveMaximum };
    for (const TEnd end : {TEnd::Minimum, TEnd::Maximum, TEnd::BelowMinimum, TEnd::AboveMaximum}) {
        // Values go into ini, the store reads them from it, and Write saves the file that a fresh
        // TIniFile reads below.
        TIniFile ini(path());
        for (const TRangeCase& c : documentedRanges) {
            const TSettingDef& def = SettingDef(c.id);
            const int value = end == TEnd::Minimum        ? c.minimum
                              : end == TEnd::Maximum      ? c.maximum
                              : end == TEnd::BelowMinimum ? c.minimum - 1
                                                          : c.maximum + 1;
            ini.WriteInteger(sectionOf(def), def.key, value);
        }
        TOptionsStore store;
        store.Read(ini);
        ASSERT_TRUE(store.Write(ini));
        const TIniFile written(path());
        for (const TRangeCase& c : documentedRanges) {
            const TSettingDef& def = SettingDef(c.id);
            SCOPED_TRACE(testing::Message() << def.key << " end " << int(end));
            // -12345 lies outside every range, so a key missing from the written file fails the
            // range checks.
            const int back = written.ReadInteger(sectionOf(def), def.key, -12345);
            // The written value equals what the store holds. A value one step beyond an end only
            // has to land inside the range, as BoxCreate 100 earlier read as its default 1.
            EXPECT_EQ(store.Int(c.id), back);
            if (end == TEnd::Minimum) {
                EXPECT_EQ(back, c.minimum);
            } else if (end == TEnd::Maximum) {
                EXPECT_EQ(back, c.maximum);
            }
            EXPECT_GE(back, c.minimum);
            EXPECT_LE(back, c.maximum);
        }
    }
}
