// The one declaration of every setting in "Config.ini": section, key, type,
// default and the range a stored value must lie in.
#include "core/SettingsTable.h"

#include "BuildInfo.h"
#include "core/Skin.h"
#include "core/UtilFiles.h"

#include <QGuiApplication>
#include <QScreen>

#include <array>
#include <limits>
#include <stdexcept>

namespace {

using enum TSettingType;
using S = TSetting;

// The upper bound for counters and stamps that may hold any non-negative int. Parsing is done in
// 64 bits, so a stored 3000000000 lies above this bound and reads as the default rather than
// wrapping.
constexpr int AnyInt = std::numeric_limits<int>::max();
// Window and tool-window positions: any point of a large desktop of several monitors.
constexpr int MinPosition = -32768;
constexpr int MaxPosition = 32767;
// Sizes run from 1, the minimum that size() sets, up to this value. A stored width or height of 0
// is therefore out of range.
constexpr int MaxSize = 32767;
// Colours are 24-bit, so a value with any bit set above the low three bytes is out of range and
// reads as the default.
constexpr int MaxColour = 0xFFFFFF;
// Upper bound for the day counts between checks (ChkDays, ChkDaysJBox).
constexpr int MaxDays = 3650;

// Uses the primary screen's full geometry. When the application has no screen, primaryScreen() is
// null and a fixed 1024×768 is used, so the machine defaults below still yield numbers.
QSize primaryScreenSize()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize(1024, 768);
}

// A first start: 90 % of the screen, 5 % from its left and top.
int defaultTop()
{
    // Multiplies before dividing, so a 1080-row screen gives 54 and a 768-row one gives 38.
    return primaryScreenSize().height() * 5 / 100;
}
int defaultWidth()
{
    // A 1920-pixel-wide screen gives 1728.
    return primaryScreenSize().width() * 90 / 100;
}
int defaultHeight()
{
    // A 1080-row screen gives 972, so with Top at 54 the window ends at row 1026, inside the
    // screen.
    return primaryScreenSize().height() * 90 / 100;
}
int defaultSuppressTrails()
{
    // Returns only 0 or 1, which fits the flag's 0..1 range.
    return OnMacOS14OrLater() ? 1 : 0;
}

QString resourceFile(const QString& name)
{
    // If ProgramFolder throws a std::exception, the caller gets an empty name instead of the
    // exception.
    try {
        return ProgramFolder() + name;
    } catch (const std::exception&) {
        return QString();
    }
}
QString defaultSkinFile()
{
    // TSkin's resource names are relative, for example "Skins/misty.jpg", and are joined to the
    // program folder.
    return resourceFile(TSkin::DefaultSkinFile);
}
QString defaultDarkSkinFile()
{
    return resourceFile(TSkin::DefaultDarkSkinFile);
}
QString defaultTextureFile()
{
    return resourceFile(TSkin::DefaultTextureFile);
}
QString defaultMailboxAddress()
{
    // Built at call time from the build's web host with an https scheme. Its row is wrapped in
    // never(), so it is read but never written.
    return QStringLiteral("https://%1").arg(QString::fromUtf8(BuildInfo::WebHost));
}
QString defaultNewsAddress()
{
    return QStringLiteral("https://%1").arg(QString::fromUtf8(BuildInfo::WebHost));
}

constexpr TSettingDef flag(S id, const char* section, const char* key, bool byDefault)
{
    // The 0..1 range plays no part in reading. ReadNumber decides a Bool from its first character
    // before any parsing or range test.
    return {id, section, key, Bool, byDefault ? 1 : 0, nullptr, 0, 1};
}
constexpr TSettingDef number(S id, const char* section, const char* key, int byDefault, int minimum,
                             int maximum)
{
    // A stored value outside [minimum, maximum] reads as the default unless the row is wrapped in
    // capped().
    return {id, section, key, Integer, byDefault, nullptr, minimum, maximum};
}
constexpr TSettingDef colour(S id, const char* section, const char* key, int byDefault)
{
    // Colours follow the integer rules, so "$AA9877" and "11180151" read as the same value.
    return {id, section, key, Colour, byDefault, nullptr, 0, MaxColour};
}
constexpr TSettingDef text(S id, const char* section, const char* key, const char* byDefault = "")
{
    // Text rows leave the default number, minimum and maximum at their zero initialisers. Only the
    // text default matters for them.
    return {id, section, key, Text, 0, byDefault};
}
constexpr TSettingDef position(S id, const char* key, int byDefault)
{
    // All positions belong to the Options section.
    return number(id, SectionOptions, key, byDefault, MinPosition, MaxPosition);
}
constexpr TSettingDef size(S id, const char* key, int byDefault)
{
    return number(id, SectionOptions, key, byDefault, 1, MaxSize);
}
constexpr TSettingDef never(TSettingDef def)
{
    // Each modifier takes a row by value and returns a changed copy, so they nest, as in
    // never(machineText(text(...))).
    def.write = TWriteRule::Never;
    return def;
}
constexpr TSettingDef capped(TSettingDef def)
{
    // For example, GhostValue (1..10) reads a stored "15" as 10 and "0" as 1 instead of falling
    // back to 5.
    def.outOfRange = TOutOfRange::Clamp;
    return def;
}
constexpr TSettingDef machineNumber(TSettingDef def, int (*byDefault)())
{
    // DefaultNumber prefers this function over the fixed default. The fixed 0 given for Width and
    // Height is therefore never what they default to.
    def.numberDefault = byDefault;
    return def;
}
constexpr TSettingDef machineText(TSettingDef def, QString (*byDefault)())
{
    def.textDefault = byDefault;
    return def;
}

// One-letter aliases keep each row on one line.
constexpr const char* H = SectionHistory;
constexpr const char* O = SectionOptions;
constexpr const char* A = SectionAdvanced;
constexpr const char* P = SectionPictureFolders;

// SettingDef indexes this array by the TSetting value, so each row must sit at its setting's
// position. The NewUpgrade row is spelled out because no helper sets the AlwaysFalse write rule.
const TSettingDef Table[] = {
    {S::NewUpgrade, H, "NewUpgrade", Bool, 0, nullptr, 0, 1, TOutOfRange::Default, TWriteRule::AlwaysFalse},
    flag(S::NewInstall, H, "NewInstallv722", true),
    number(S::ChkDays, H, "ChkDays", 10, 0, MaxDays),
    number(S::ChkIndex, H, "ChkIndex", 2, 0, 2),
    number(S::LastChk, H, "LastChk", 0, 0, AnyInt),
    text(S::IdsRead, H, "IdsRead"),
    number(S::ChkDaysJBox, H, "ChkDaysJBox", 2, 0, MaxDays),
    number(S::ChkIndexJBox, H, "ChkIndexJBox", 1, 0, 2),
    number(S::LastChkJBox, H, "LastChkJBox", 0, 0, AnyInt),
    number(S::NumJigsJBox, H, "NumJigsJBox", 0, 0, AnyInt),

    flag(S::Toolbar, O, "Toolbar", true),
    flag(S::Statusbar, O, "Statusbar", true),
    flag(S::Traybar, O, "Traybar", true),
    flag(S::Picture, O, "Picture", false),
    flag(S::Loupe, O, "Loupe", false),
    flag(S::Ghost, O, "Ghost", true),
    flag(S::Shadows, O, "Shadows", true),
    flag(S::AutoOutline, O, "AutoOutline", false),
    flag(S::AntiAlias, O, "AntiAlias", true),
    flag(S::SortByShape, O, "SortByShape", true),
    flag(S::SortByColor, O, "SortByColor", true),
    flag(S::Rotation, O, "Rotation", false),
    flag(S::ShowNum, O, "ShowNum", true),
    flag(S::ShowTimer, O, "ShowTimer", true),
    flag(S::AllowCheating, O, "AllowCheating", true),
    flag(S::Sound, O, "Sound", true),
    flag(S::Music, O, "Music", false),

    flag(S::AltRight, O, "AltRight", false),
    flag(S::UseRecycleBin, O, "Use Recycle Bin", true),
    flag(S::TipBeginner, O, "TipBeginner", true),
    flag(S::EmailGift, O, "EmailGift", false),
    flag(S::MysteryMode, O, "Mystery Mode", false),
    flag(S::JigPanelOpen, O, "JigPanel description visible", false),
    // -1 means "never stored": the window is centred.
    position(S::Left, "Left", -1),
    machineNumber(position(S::Top, "Top", 0), defaultTop),
    machineNumber(size(S::Width, "Width", 0), defaultWidth),
    machineNumber(size(S::Height, "Height", 0), defaultHeight),
    number(S::WindowState, O, "WindowState", 2, 0, 3),
    capped(number(S::GhostValue, O, "Ghost value", 5, 1, 10)),
    // The lens divides by the ratio; other ratios than the four choices are kept.
    number(S::LoupeRatio, O, "LoupeRatio", 200, 100, 1000),
    colour(S::BackgroundColor, O, "BackgroundColor", 0xAA9877),
    number(S::ToolBarAlign, O, "ToolBarAlign", 1, 0, 4),
    number(S::BoxBarAlign, O, "BoxBarAlign", 2, 0, 4),
    position(S::SolveX, "SolveX", 67),
    position(S::SolveY, "SolveY", 237),
    number(S::SolveSpeed, O, "Solve Speed", 5, 1, 10),
    position(S::OverlayX, "OverlayX", 16),
    position(S::OverlayY, "OverlayY", 200),
    size(S::OverlayWidth, "Overlay width", 168),
    size(S::OverlayHeight, "Overlay height", 127),
    position(S::LoupeX, "LoupeX", 269),
    position(S::LoupeY, "LoupeY", 204),
    size(S::LoupeWidth, "Loupe width", 239),
    size(S::LoupeHeight, "Loupe height", 203),
    position(S::LensX, "LensX", 50),
    position(S::LensY, "LensY", 50),
    number(S::NodeSizerPos, O, "NodeSizerPos", 5, 0, 10),
    number(S::FolderSizerPos, O, "FolderSizerPos", 6, 2, 10),
    capped(number(S::PieceStyle, O, "Piece style", 1, 1, 6)),
    number(S::OutlinesIndex, O, "OutlinesIndex", 2, 0, 4),
    text(S::CreatorName, O, "Creator name", "Anonymous"),
    text(S::LastSendTo, O, "Last send to"),
    text(S::MBoxIdent, O, "MBoxIdent"),
    number(S::OpenDifficulty, O, "Open Difficulty", 0, 0, 4),
    number(S::OpenSize, O, "Open Size", 0, 0, 4),
    number(S::OpenStyle, O, "Open Style", 0, 0, 7),
    number(S::OpenFunPieces, O, "Open Fun pieces", 2, 0, 5),
    number(S::CustomNumber, O, "Custom Number", 50, 0, 65535),
    number(S::CustomSize, O, "Custom Size", 100, 20, 300),
    // 0 (also what an out-of-range value reads as) stands for "not chosen yet".
    number(S::CustomSizeArea, O, "Custom Size (Area)", 0, 0, 120),
    flag(S::CustomOriginalScaling, O, "Custom Original Scaling", false),
    position(S::CtrlPanelX, "Control panel X", -1),
    position(S::CtrlPanelY, "Control panel Y", -1),
    flag(S::ChooseToolbarOn, O, "Choose toolbar On", false),
    position(S::ChooseToolbarX, "Choose toolbar X", 100),
    position(S::ChooseToolbarY, "Choose toolbar Y", 100),
    never(text(S::BDOption, O, "BDOption")),
    never(text(S::DeveloperCode, O, "BDOptionCode", "ZQwerlint")),
    never(text(S::ScrambleKeyText, O, "ScrambleKey", "6A5D,3C6F,9E37")),
    never(machineText(text(S::MailboxAddress, O, "MailboxAddress"), defaultMailboxAddress)),
    never(machineText(text(S::NewsAddress, O, "NewsAddress"), defaultNewsAddress)),

    flag(S::BKGJigsaw, A, "BKGJigsaw", true),
    flag(S::TimerSeconds, A, "TimerSeconds", true),
    flag(S::PriGradient, A, "PriGradient", true),
    flag(S::BoxExplode, A, "BoxExplode", true),
    flag(S::BoxGradient, A, "BoxGradient", true),
    flag(S::BoxMatchBG, A, "BoxMatchBG", true),
    flag(S::BoxHidden, A, "BoxHidden", false),
    flag(S::ZoomDone, A, "ZoomDone", true),
    flag(S::ZoomStretch, A, "ZoomStretch", true),
    flag(S::ScaleBoard, A, "ScaleBoard", true),
    flag(S::ScaleTray, A, "ScaleTray", false),
    flag(S::BandEnclose, A, "BandEnclose", false),
    flag(S::BandHighlight, A, "BandHighlight", true),
    flag(S::BandInclude, A, "BandInclude", true),
    flag(S::LeftHold, A, "Left Click to hold", true),
    flag(S::WheelHold, A, "Wheel Click to hold", true),
    flag(S::WheelRotate, A, "Wheel Rotate pieces", true),
    flag(S::WheelClockwise, A, "Wheel Clockwise", true),
    flag(S::ActionKeyIsCtrl, A, "Action key is Ctrl", false),
    flag(S::TipDisplay, A, "TipDisplay", true),
    flag(S::PrintClear, A, "PrintClear", true),
    number(S::BoxCreate, A, "BoxCreate", 1, 0, 99),
    number(S::SnapDistance, A, "SnapDistance", 2, 0, 4),
    number(S::BKGMethod, A, "BKGMethod", 0, 0, 2),
    colour(S::TrayColor, A, "TrayColor", 0xC080FF),
    number(S::TipNumber, A, "TipNumber", 0, 0, AnyInt),
    flag(S::AutoSave, A, "Auto save files", true),
    number(S::AutoSaveMinutes, A, "Auto save minutes", 5, 1, 99),
    flag(S::SkinsEnabled, A, "Skins Enabled", true),
    flag(S::TexturesEnabled, A, "Textures Enabled", true),
    machineText(text(S::SkinFile, A, "Skin file V5"), defaultSkinFile),
    machineText(text(S::DarkSkinFile, A, "Skin file dark"), defaultDarkSkinFile),
    machineText(text(S::TextureFile, A, "Texture file"), defaultTextureFile),
    flag(S::BigMenuIcons, A, "Big menu icons", true),
    flag(S::BigPopupIcons, A, "Big popup icons", false),
    flag(S::ChooseBar, A, "Use toolbar for Choose button", false),
    flag(S::MagLens, A, "MagLens", true),
    machineNumber(flag(S::SuppressTrails, A, "Suppress motion trails", false), defaultSuppressTrails),

    text(S::PicFolder1, P, "PicFolder1"),
    text(S::PicFolder2, P, "PicFolder2"),
    text(S::PicFolder3, P, "PicFolder3"),
    text(S::PicFolder4, P, "PicFolder4"),
    text(S::PicFolder5, P, "PicFolder5"),
    text(S::PicFolder6, P, "PicFolder6"),
    text(S::PicFolder7, P, "PicFolder7"),
    text(S::PicFolder8, P, "PicFolder8"),
};
// This checks only that the row count matches. Row order is not checked here.
static_assert(std::size(Table) == SettingCount, "one row per setting");

// A decimal or "$" hexadecimal integer, as the runtime writes and reads them.
bool parseInteger(const QString& stored, qlonglong& value)
{
    // Surrounding spaces are dropped, so " 42 " reads 42. "$FF" parses in base 16 as 255, while
    // "FF" without the "$" fails.
    const QString trimmed = stored.trimmed();
    bool ok = false;
    value = trimmed.startsWith(QLatin1Char('$')) ? trimmed.mid(1).toLongLong(&ok, 16)
                                                 : trimmed.toLongLong(&ok, 10);
    // Text that is not a number, or a number beyond the range of qlonglong, returns false.
    return ok;
}

} // namespace

std::span<const TSettingDef> SettingsTable()
{
    // The span views a static array, so it stays valid for the whole program.
    return Table;
}

const TSettingDef& SettingDef(TSetting id)
{
    // Looks the row up by position with no search or check, so id must name a real setting and not
    // Count.
    return Table[static_cast<int>(id)];
}

int DefaultNumber(const TSettingDef& def)
{
    // The machine function, when set, is called on every request, so a screen-based default
    // follows the current primary screen.
    return def.numberDefault ? def.numberDefault() : def.defaultNumber;
}

QString DefaultText(const TSettingDef& def)
{
    if (def.textDefault)
        return def.textDefault();
    // A row with no machine function and a null default text gets an empty QString.
    return def.defaultText ? QString::fromUtf8(def.defaultText) : QString();
}

int ReadNumber(const TSettingDef& def, const QString& stored, bool present)
{
    // Computed up front because every failing path below returns it, including a machine default
    // such as the screen-based Width.
    const int fallback = DefaultNumber(def);
    // A key that is present but empty reads the same as a missing key.
    if (!present || stored.isEmpty())
        return fallback;
    if (def.type == TSettingType::Bool)
        return stored.front() == QLatin1Char('0') ? 0 : 1;
    qlonglong value = 0;
    if (!parseInteger(stored, value))
        return fallback;
    // The comparison is made on the 64-bit value before narrowing to int, so an out-of-range
    // number cannot wrap into range.
    if (value >= def.minimum && value <= def.maximum)
        return static_cast<int>(value);
    if (def.outOfRange == TOutOfRange::Clamp)
        return value < def.minimum ? def.minimum : def.maximum;
    // For example, LoupeRatio (100..1000) reads a stored "50" as its default 200.
    return fallback;
}
