#pragma once

#include <QString>

#include <cstdint>
#include <span>

// Every setting of "Config.ini" but the recent files and the custom colours,
// in the order the file is written: section by section (History, Options,
// Advanced options, Picture Folders), key by key. TSettingDef of each is in
// SettingsTable.cpp; a test checks that the two stay in step.
enum class TSetting : int {
    // History
    NewUpgrade,
    NewInstall,
    ChkDays,
    ChkIndex,
    LastChk,
    IdsRead,
    ChkDaysJBox,
    ChkIndexJBox,
    LastChkJBox,
    NumJigsJBox,
    // Options: the check marks of the main window's menu items
    Toolbar,
    Statusbar,
    Traybar,
    Picture,
    Loupe,
    Ghost,
    Shadows,
    AutoOutline,
    AntiAlias,
    SortByShape,
    SortByColor,
    Rotation,
    ShowNum,
    ShowTimer,
    AllowCheating,
    Sound,
    Music,
    // Options: other keys
    AltRight,
    UseRecycleBin,
    TipBeginner,
    EmailGift,
    MysteryMode,
    JigPanelOpen,
    Left,
    Top,
    Width,
    Height,
    WindowState,
    GhostValue,
    LoupeRatio,
    BackgroundColor,
    ToolBarAlign,
    BoxBarAlign,
    SolveX,
    SolveY,
    SolveSpeed,
    OverlayX,
    OverlayY,
    OverlayWidth,
    OverlayHeight,
    LoupeX,
    LoupeY,
    LoupeWidth,
    LoupeHeight,
    LensX,
    LensY,
    NodeSizerPos,
    FolderSizerPos,
    PieceStyle,
    OutlinesIndex,
    CreatorName,
    LastSendTo,
    MBoxIdent,
    OpenDifficulty,
    OpenSize,
    OpenStyle,
    OpenFunPieces,
    CustomNumber,
    CustomSize,
    CustomSizeArea,
    CustomOriginalScaling,
    CtrlPanelX,
    CtrlPanelY,
    ChooseToolbarOn,
    ChooseToolbarX,
    ChooseToolbarY,
    BDOption,
    // Values that were built into the program, read but never written.
    DeveloperCode,
    ScrambleKeyText,
    MailboxAddress,
    NewsAddress,
    // Advanced options: the Preferences dialog's controls
    BKGJigsaw,
    TimerSeconds,
    PriGradient,
    BoxExplode,
    BoxGradient,
    BoxMatchBG,
    BoxHidden,
    ZoomDone,
    ZoomStretch,
    ScaleBoard,
    ScaleTray,
    BandEnclose,
    BandHighlight,
    BandInclude,
    LeftHold,
    WheelHold,
    WheelRotate,
    WheelClockwise,
    ActionKeyIsCtrl,
    TipDisplay,
    PrintClear,
    BoxCreate,
    SnapDistance,
    BKGMethod,
    TrayColor,
    TipNumber,
    AutoSave,
    AutoSaveMinutes,
    SkinsEnabled,
    TexturesEnabled,
    SkinFile,
    DarkSkinFile,
    TextureFile,
    BigMenuIcons,
    BigPopupIcons,
    ChooseBar,
    MagLens,
    SuppressTrails,
    // Picture Folders
    PicFolder1,
    PicFolder2,
    PicFolder3,
    PicFolder4,
    PicFolder5,
    PicFolder6,
    PicFolder7,
    PicFolder8,
    Count
};

inline constexpr int SettingCount = static_cast<int>(TSetting::Count);
inline constexpr int PicFolderCount = 8;

enum class TSettingType { Bool, Integer, Colour, Text };

// How a value outside its range reads: as the default, or capped at the nearer end.
enum class TOutOfRange { Default, Clamp };

// When the writer writes the key.
enum class TWriteRule { Always, Never, AlwaysFalse };

struct TSettingDef {
    TSetting id;
    const char* section;
    const char* key;
    TSettingType type;
    int defaultNumber = 0;             // Bool, Integer and Colour
    const char* defaultText = nullptr; // Text
    int minimum = 0;
    int maximum = 0;
    TOutOfRange outOfRange = TOutOfRange::Default;
    TWriteRule write = TWriteRule::Always;
    // A default that depends on the machine (the screen, the resources
    // folder); null for the fixed default above. Returns a number or a text
    // by the type.
    int (*numberDefault)() = nullptr;
    QString (*textDefault)() = nullptr;
};

// The whole table, in TSetting order.
std::span<const TSettingDef> SettingsTable();
const TSettingDef& SettingDef(TSetting id);

// A setting's default on this machine.
int DefaultNumber(const TSettingDef& def);
QString DefaultText(const TSettingDef& def);

// The value a stored text reads as, by the table's rules: booleans false for a
// first character "0", true for any other non-empty text; integers and
// colours decimal (or "$" hexadecimal) within the range, else the default
// (or the nearer end for a capped setting); a missing or empty text is the
// default.
int ReadNumber(const TSettingDef& def, const QString& stored, bool present);

// The snap divisor of each snap distance, from the coarsest to the finest.
inline constexpr int32_t SnapDivisors[] = {2, 3, 4, 6, 10};
// The loupe ratios of the Preferences' magnification choices.
inline constexpr int LoupeRatios[] = {150, 200, 300, 400};

// The section names of the file.
inline constexpr char SectionHistory[] = "History";
inline constexpr char SectionOptions[] = "Options";
inline constexpr char SectionAdvanced[] = "Advanced options";
inline constexpr char SectionPictureFolders[] = "Picture Folders";
inline constexpr char SectionCustomColors[] = "CustomColors";
