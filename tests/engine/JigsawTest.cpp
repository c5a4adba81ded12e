/*
 * Checks the board object against a recording main window: which menu items, buttons, bars and
 * panels each mode enables, shows or parks, what construction reads from the settings, and which
 * shared buffers, clock and sprites it creates and frees. It also covers clearing, the piece list,
 * loading the wood texture, and LoadPictureToBitmap with icons, other formats and unreadable
 * files. The settings and the jigsaw header are globals, so the fixture snapshots them and puts
 * them back after each test. Most tests build a TJigsaw inside the test body, and the window
 * records each call as a string such as "enable Loupe 1", which the tests search.
 */
#include "engine/Jigsaw.h"

#include "common/RecordingMainWindow.h"
#include "common/TestEnvironment.h"
#include "core/Config.h"
#include "core/Mmtimer.h"
#include "engine/JigHeader.h"
#include "engine/Sprites.h"

#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

namespace {

// Every menu item and button that only play mode enables.
const QStringList playOnlyControls = {
    "Toolbar",     "Statusbar",   "Traybar",      "Loupe",     "SpeedLoupe",       "SpeedZoom",
    "SpeedColor",  "SpeedGhost",  "Ghostpicture", "NewTray",   "ShowTrays",        "HideTrays",
    "DeleteTrays", "SpeedNewBox", "SpeedSave",    "Timelimit", "FileSaveGiftItem", "FileSaveSaverItem",
    "Wallpaper",   "UndoItem",    "RedoItem",     "PieceSize", "ArrangeAtEdge",    "ArrangeInGrid",
    "Disarrange",  "SpeedSize",   "SpeedEdge",    "SpeedGrid", "SpeedPicture",     "Picture",
    "Zoompicture"};
// These are enabled in play only when AllowCheating is set or EnableCheats(true) is called, so
// tests that expect them enabled set AllowCheating first.
const QStringList cheatControls = {"SpeedHint",   "Hint1",  "Hint2", "RightWayUp1",
                                   "RightWayUp2", "Solve1", "Solve2"};
// Outside play these are hidden and parked; in play each one shows only while its View item is
// checked.
const QStringList bars = {"SpeedBar", "StatusLine", "BoxBar"};
// These are shown, not enabled, in play only.
const QStringList playOnlyShown = {"OpenItem", "FileBreak", "N20", "HelpAboutJigItem"};

// A main window as the player first sees it (the View menu's bars and the
// Options menu's displays checked), and the settings snapshot put back after
// each test.
class JigsawTest : public ::testing::Test {
protected:
    // With all five items checked, entering play shows every bar and panel, which is the baseline
    // that PlayFollowsEachViewSwitch unchecks one item at a time.
    JigsawTest()
    {
        for (const char* item : {"Toolbar", "Statusbar", "Traybar", "ShowTimer", "ShowNum"})
            window.controls[item].checked = true;
    }
    // Tests and TJigsaw both write JigConfig and JigHeader, so without this restore one test's
    // changes would leak into the next.
    ~JigsawTest() override
    {
        JigConfig = savedConfig;
        JigHeader = savedHeader;
    }

    // Member initialisers run before any test body, so the snapshot is the state before the test
    // touched anything.
    const TJigConfig savedConfig = JigConfig;
    const TJigHeader savedHeader = JigHeader;
    RecordingMainWindow window;

    // Play enables and shows its controls; the other modes disable and hide
    // them and park the bars.
    void expectModeControls(bool playing, bool demoEnabled) const
    {
        // Cheat controls count as play-only here, which holds only because every caller passing
        // playing=true has cheating allowed.
        for (const QString& name : playOnlyControls + cheatControls)
            EXPECT_EQ(window.isEnabled(name), playing) << name.toStdString();
        for (const QString& bar : bars) {
            EXPECT_EQ(window.isVisible(bar), playing) << bar.toStdString();
            EXPECT_EQ(window.controls.value(bar).parked, !playing) << bar.toStdString();
        }
        for (const QString& name : playOnlyShown + QStringList{"SolvedStatus", "TimerStatus"})
            EXPECT_EQ(window.isVisible(name), playing) << name.toStdString();
        // The demo item is checked apart from play: it is enabled on the opening screen but
        // disabled in create mode.
        EXPECT_EQ(window.isEnabled("DemoItem"), demoEnabled);
    }
};

TEST_F(JigsawTest, StartsOnTheOpeningScreenWithPlayControlsOffAndBarsParked)
{
    TJigsaw jigsaw;
    EXPECT_EQ(jigsaw.Mode, jmChoose);
    EXPECT_TRUE(jigsaw.IsChoosing());
    EXPECT_FALSE(jigsaw.IsPlaying() || jigsaw.IsCreating());
    expectModeControls(false, true);
}

TEST_F(JigsawTest, ConstructionSetsRotationItemsAndSoundButtonFromTheSettings)
{
    struct Case {
        bool rotation;
        bool sound;
    };
    // Clearing the controls and building a fresh object each time means a value left by the
    // previous iteration cannot make a check pass.
    for (const Case c : {Case{false, false}, Case{true, true}, Case{true, false}}) {
        window.controls.clear();
        JigConfig.Rotation = c.rotation;
        JigConfig.Sound = c.sound;
        TJigsaw jigsaw;
        EXPECT_EQ(window.isEnabled("RotateRight"), c.rotation);
        EXPECT_EQ(window.isEnabled("RotateLeft"), c.rotation);
        EXPECT_EQ(window.isChecked("SpeedSound"), c.sound);
    }
}

TEST_F(JigsawTest, SwitchingSoundOnPlaysTheJoinSoundWithoutInterrupting)
{
    TJigsaw jigsaw;
    // Clearing drops anything recorded during construction, so the one "sound 1" shows that
    // switching off plays nothing and switching on plays exactly once.
    window.calls.clear();
    jigsaw.SetSound(false);
    EXPECT_FALSE(JigConfig.Sound);
    jigsaw.SetSound(true);
    EXPECT_TRUE(JigConfig.Sound);
    EXPECT_EQ(window.calls.filter("sound"), QStringList{"sound 1"});
}

// The inner block makes the jigsaw's destructor run before the checks that the shared globals are
// null again.
TEST_F(JigsawTest, CreatesItsBuffersAndClockAndFreesThemWhenDestroyed)
{
    {
        TJigsaw jigsaw;
        EXPECT_TRUE(jigsaw.CellBuffer[0] && jigsaw.CellBuffer[1]);
        EXPECT_TRUE(BoardBitmap && PieceSheet && HRTimer && PieceSprite && EdgeTexture);
        EXPECT_EQ(PieceSprite->Key, 0);
    }
    EXPECT_FALSE(BoardBitmap || PieceSheet || HRTimer || PieceSprite || EdgeTexture);
}

// Blend is taken from AntiAlias when the object is built, so each setting needs a new object.
TEST_F(JigsawTest, SpriteBlendFollowsTheAntiAliasSetting)
{
    for (const bool antiAlias : {false, true}) {
        JigConfig.AntiAlias = antiAlias;
        TJigsaw jigsaw;
        EXPECT_EQ(PieceSprite->Blend, antiAlias);
    }
}

TEST_F(JigsawTest, PlayEnablesItsControlsAndShowsTheCheckedBarsAndPanels)
{
    JigConfig.AllowCheating = true;
    TJigsaw jigsaw;
    jigsaw.SetMode(jmPlay);
    EXPECT_TRUE(jigsaw.IsPlaying());
    expectModeControls(true, true);
}

TEST_F(JigsawTest, PlayFollowsEachViewSwitch)
{
    // Each bar or panel with the item that switches it; only that item is unchecked.
    const QList<QPair<QString, QString>> switches = {{"SpeedBar", "Toolbar"},
                                                     {"StatusLine", "Statusbar"},
                                                     {"BoxBar", "Traybar"},
                                                     {"TimerStatus", "ShowTimer"},
                                                     {"SolvedStatus", "ShowNum"}};
    TJigsaw jigsaw;
    for (const auto& [control, item] : switches) {
        // Only this one item is unchecked before entering play, so only its control may be hidden.
        window.controls[item].checked = false;
        jigsaw.SetMode(jmPlay);
        EXPECT_FALSE(window.isVisible(control)) << control.toStdString();
        if (bars.contains(control)) {
            EXPECT_TRUE(window.controls.value(control).parked) << control.toStdString();
            // A hidden bar's own item stays enabled so the player can switch the bar back on.
            EXPECT_TRUE(window.isEnabled(item)) << item.toStdString();
        }
        for (const auto& [other, otherItem] : switches) {
            if (other != control) {
                EXPECT_TRUE(window.isVisible(other))
                    << control.toStdString() << " hid " << other.toStdString();
            }
        }
        window.controls[item].checked = true;
        // The item is checked again and play is left so the next pair starts from the all-checked
        // baseline and re-enters play.
        jigsaw.SetMode(jmChoose);
    }
}

TEST_F(JigsawTest, CheatsInPlayFollowTheSetting)
{
    TJigsaw jigsaw;
    // The second pass calls SetMode(jmPlay) while already playing, so play must read AllowCheating
    // again and turn the cheats off.
    for (const bool allowed : {true, false}) {
        JigConfig.AllowCheating = allowed;
        jigsaw.SetMode(jmPlay);
        for (const QString& name : cheatControls)
            EXPECT_EQ(window.isEnabled(name), allowed) << name.toStdString();
    }
    // EnableCheats(true) overrides AllowCheating, which is false after the loop.
    jigsaw.EnableCheats(true);
    for (const QString& name : cheatControls)
        EXPECT_TRUE(window.isEnabled(name)) << name.toStdString();
}

TEST_F(JigsawTest, LeavingPlayUndoesEverythingPlayEnabledExceptTheDemo)
{
    JigConfig.AllowCheating = true;
    TJigsaw jigsaw;
    // The second pass leaves create mode for play before going to the opening screen, so both
    // paths out of play are covered.
    for (const TJigsawMode mode : {jmCreate, jmChoose}) {
        jigsaw.SetMode(jmPlay);
        // Whatever play switched on, whether or not the lists above name it.
        QStringList enabledByPlay;
        // section(' ', 1, 1) takes the second word: "enable Loupe 1" gives "Loupe". This catches
        // controls that the lists above do not name.
        for (const QString& call : window.calls)
            if (call.startsWith("enable ") && call.endsWith(" 1"))
                enabledByPlay << call.section(' ', 1, 1);
        window.calls.clear();
        jigsaw.SetMode(mode);
        for (const QString& name : enabledByPlay) {
            // The demo is skipped because the opening screen enables it again.
            if (name != "DemoItem") {
                EXPECT_FALSE(window.isEnabled(name)) << name.toStdString();
            }
        }
        expectModeControls(false, mode == jmChoose);
    }
}

TEST_F(JigsawTest, CreateModeDisablesTheDemoAndTheOpeningScreenEnablesIt)
{
    TJigsaw jigsaw;
    jigsaw.SetMode(jmCreate);
    EXPECT_TRUE(jigsaw.IsCreating());
    EXPECT_FALSE(window.isEnabled("DemoItem"));
    jigsaw.SetMode(jmChoose);
    EXPECT_TRUE(window.isEnabled("DemoItem"));
}

TEST_F(JigsawTest, SetModeAlwaysLeavesTheMouseIdle)
{
    TJigsaw jigsaw;
    for (const TJigsawMode mode : {jmChoose, jmCreate, jmPlay}) {
        // Every mode is combined with every non-idle drag state and a moving crop, so none of them
        // survives SetMode.
        for (const TDragState during : {dsDragPieces, dsBand, dsModal}) {
            jigsaw.DragState = during;
            jigsaw.CropState = csMoving;
            jigsaw.SetMode(mode);
            EXPECT_EQ(jigsaw.Mode, mode);
            EXPECT_EQ(jigsaw.DragState, dsIdle);
            EXPECT_EQ(jigsaw.CropState, csNone);
        }
    }
}

TEST_F(JigsawTest, ClearOnAnEmptyObjectMayBeRepeated)
{
    TJigsaw jigsaw;
    jigsaw.Clear();
    jigsaw.Clear();
    EXPECT_TRUE(jigsaw.Pieces.empty());
    EXPECT_TRUE(jigsaw.CutMap.empty());
    // Clear keeps the shared board bitmap and piece sheet, so they still exist after two calls.
    EXPECT_TRUE(BoardBitmap && PieceSheet);
}

TEST_F(JigsawTest, ClearEmptiesTheJigsawInHand)
{
    TJigsaw jigsaw;
    JigHeader.PieceCount = 6;
    jigsaw.CreatePieceList();
    jigsaw.CutMap.assign(64, 17);
    jigsaw.MaskSheetData.assign(32, 0xFF);
    jigsaw.SeedPoints.assign(6, TPoint{3, 4});
    jigsaw.Corners.assign(4, std::vector<TCornerRec>(3));
    // CurrentCorner points into Corners, so Clear must reset it or it would be left dangling once
    // Corners is freed.
    jigsaw.CurrentCorner = &jigsaw.Corners[1][1];
    jigsaw.Clear();
    EXPECT_TRUE(jigsaw.Pieces.empty());
    // Capacity 0 shows that the memory is released, not only that the vector is emptied.
    EXPECT_EQ(jigsaw.CutMap.capacity(), 0u);
    EXPECT_EQ(jigsaw.MaskSheetData.capacity(), 0u);
    EXPECT_TRUE(jigsaw.SeedPoints.empty());
    EXPECT_TRUE(jigsaw.Corners.empty());
    EXPECT_EQ(jigsaw.CurrentCorner, nullptr);
    jigsaw.Clear();
    EXPECT_TRUE(jigsaw.Pieces.empty());
}

TEST_F(JigsawTest, PieceListHoldsOnePiecePerGridIndexInOrder)
{
    TJigsaw jigsaw;
    // Counts 0, 1 and 12 cover an empty list, a single piece and a grid.
    for (const uint16_t count : {uint16_t(0), uint16_t(1), uint16_t(12)}) {
        JigHeader.PieceCount = count;
        jigsaw.CreatePieceList();
        ASSERT_EQ(jigsaw.Pieces.size(), size_t(count));
        for (size_t i = 0; i < jigsaw.Pieces.size(); ++i)
            EXPECT_EQ(jigsaw.Pieces[i]->Index, int32_t(i));
        jigsaw.FreePieces();
        EXPECT_TRUE(jigsaw.Pieces.empty());
    }
}

TEST_F(JigsawTest, ReadsTheWoodTextureOfTheResourcesAsEightBitWithItsPalette)
{
    TJigsaw jigsaw;
    EXPECT_TRUE(window.messages.isEmpty()) << window.messages.join('\n').toStdString();
    ASSERT_TRUE(EdgeTexture);
    EXPECT_EQ(EdgeTexture->PixelFormat, pf8bit);
    EXPECT_GT(EdgeTexture->Width, 0);
    EXPECT_GT(EdgeTexture->Height, 0);
    // More than one entry means the palette has colours besides the transparent key.
    EXPECT_GT(PieceSprite->Palette.palNumEntries, 1);
    // Index 0 is the sprites' transparent key, so the wood never uses it.
    for (int32_t y = 0; y < EdgeTexture->Height; ++y) {
        const uint8_t* row = EdgeTexture->ScanLine(y);
        for (int32_t x = 0; x < EdgeTexture->Width; ++x)
            ASSERT_NE(row[x], 0) << x << "," << y;
    }
}

// Builds the board object with a resources folder that has no "Gui" folder and
// exits with the number of failed checks. Run in a fresh process, since the
// resources folder is looked up once a run.
void buildWithoutWoodAndExit()
{
    const QString resources = TestEnvironment::dataFolder() + QStringLiteral("/resources");
    QDir().mkpath(resources);
    // This points the resources lookup at a folder that holds no Gui folder, so Wood.bmp cannot be
    // found.
    qputenv("TESSELLORA_RESOURCES", resources.toUtf8());
    int failures = 0;
    {
        RecordingMainWindow window;
        TJigsaw jigsaw;
        for (const QString& message : window.messages)
            std::fprintf(stderr, "message: %s\n", qPrintable(message));
        // Each failed check adds 1, since a bool converts to 0 or 1, so the exit code is 0 only
        // when every check holds.
        failures += window.messages !=
                    QStringList{QStringLiteral("File %1/Gui/Wood.bmp could not be found.").arg(resources)};
        failures += !EdgeTexture || EdgeTexture->Width != 0 || EdgeTexture->Height != 0;
        failures += jigsaw.Mode != jmChoose || !BoardBitmap || !HRTimer || !PieceSprite;
    }
    // _exit skips stdio flushing, and the death test matches its pattern against stderr, so the
    // messages must be flushed first.
    std::fflush(stderr);
    TestEnvironment::cleanUp();
    _exit(failures);
}

TEST(JigsawDeathTest, MissingWoodTextureIsReportedAndConstructionGoesOn)
{
    // The threadsafe style runs the death test in a freshly executed child, which gives the
    // once-a-run resources lookup a clean start.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(buildWithoutWoodAndExit(), ::testing::ExitedWithCode(0),
                "message: File .*/resources/Gui/Wood\\.bmp could not be found\\.");
}

QImage patternImage(int width, int height)
{
    // A uniform colour with a red top-left and a green bottom-right pixel reveals any flip or
    // offset.
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(qRgba(40, 80, 120, 255));
    image.setPixel(0, 0, qRgba(255, 0, 0, 255));
    image.setPixel(width - 1, height - 1, qRgba(0, 255, 0, 255));
    return image;
}

// Little-endian fields into a byte array.
struct ByteWriter {
    QByteArray bytes;
    void put8(int v) { bytes.append(char(v & 0xFF)); }
    // Low byte first: put16(0x1234) appends 0x34, then 0x12.
    void put16(int v) { put8(v), put8(v >> 8); }
    void put32(uint32_t v) { put16(int(v & 0xFFFF)), put16(int(v >> 16)); }
};

// A one-image 32-bit .ico.
QByteArray icoBytes(const QImage& image)
{
    // The 6-byte icon directory and its single 16-byte entry put the image data at byte 22.
    constexpr int directoryBytes = 6 + 16;
    constexpr int infoHeaderBytes = 40;
    const int w = image.width();
    const int h = image.height();
    // Mask rows are padded to 32 bits: a width of 24 gives (24+31)/32*4 = 4 bytes a row.
    const int maskStride = (w + 31) / 32 * 4;
    ByteWriter out;
    out.put16(0), out.put16(1), out.put16(1); // reserved, type icon, one image
    // Width and height are written as one byte each, followed by colour count 0, reserved 0, one
    // plane and 32 bits a pixel.
    out.put8(w), out.put8(h), out.put8(0), out.put8(0), out.put16(1), out.put16(32);
    // The image's byte count: for 24 x 16 this is 40 + 1536 + 64 = 1640. Its offset is 22.
    out.put32(uint32_t(infoHeaderBytes + w * h * 4 + maskStride * h)), out.put32(directoryBytes);
    // The image's header counts the colour rows and the mask rows together.
    out.put32(infoHeaderBytes), out.put32(uint32_t(w)), out.put32(uint32_t(h * 2)), out.put16(1),
        out.put16(32);
    // Compression, image size, both resolutions and both colour counts are all zero.
    for (int i = 0; i < 6; ++i)
        out.put32(0);
    // Rows run bottom-up, as in a BMP, and each ARGB value is written low byte first, giving blue,
    // green, red, alpha.
    for (int y = h - 1; y >= 0; --y)
        for (int x = 0; x < w; ++x)
            out.put32(image.pixel(x, y));
    out.bytes.append(QByteArray(maskStride * h, '\0')); // every pixel opaque
    return out.bytes;
}

TEST(LoadPictureToBitmap, IconIsDrawnAtTheOriginOfABitmapOfItsSize)
{
    QTemporaryDir folder;
    const QImage icon = patternImage(24, 16);
    // The toolkit's own icon writer when it has one, and an icon made byte by byte.
    QStringList paths{folder.filePath("handmade.ico")};
    QFile handmade(paths.front());
    ASSERT_TRUE(handmade.open(QIODevice::WriteOnly));
    handmade.write(icoBytes(icon));
    handmade.close();
    // The toolkit can write icons only when an icon plugin is present, so this second file is
    // optional.
    if (QImageWriter writer(folder.filePath("written.ico"), "ico"); writer.canWrite() && writer.write(icon))
        paths << writer.fileName();
    for (const QString& path : paths) {
        // Starting at 3 x 3 shows that the call replaces the bitmap's size rather than drawing
        // into it.
        QImage bitmap(3, 3, QImage::Format_ARGB32);
        LoadPictureToBitmap(path, bitmap);
        ASSERT_EQ(bitmap.size(), QSize(24, 16)) << path.toStdString();
        EXPECT_EQ(bitmap.format(), QImage::Format_ARGB32);
        EXPECT_EQ(bitmap.pixel(0, 0), qRgba(255, 0, 0, 255)) << path.toStdString();
        EXPECT_EQ(bitmap.pixel(23, 15), qRgba(0, 255, 0, 255)) << path.toStdString();
        EXPECT_EQ(bitmap.pixel(5, 5), qRgba(40, 80, 120, 255)) << path.toStdString();
    }
}

TEST(LoadPictureToBitmap, OtherPicturesArriveAsThirtyTwoBitBitmaps)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("rgb.png");
    // Saving as 24-bit RGB checks the conversion to ARGB32, with opaque alpha filled in.
    ASSERT_TRUE(patternImage(7, 5).convertToFormat(QImage::Format_RGB888).save(path));
    QImage bitmap;
    LoadPictureToBitmap(path, bitmap);
    ASSERT_EQ(bitmap.size(), QSize(7, 5));
    EXPECT_EQ(bitmap.format(), QImage::Format_ARGB32);
    EXPECT_EQ(bitmap.pixel(6, 4), qRgba(0, 255, 0, 255));
}

TEST(LoadPictureToBitmap, UnreadableFileRaisesAndLeavesTheBitmapAlone)
{
    QTemporaryDir folder;
    const QString broken = folder.filePath("broken.png");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A real PNG signature followed by junk makes decoding fail even though the format is
    // recognised.
    file.write("\x89PNG\r\n\x1a\n not really");
    file.close();
    for (const QString& path : {broken, folder.filePath("missing.jpg")}) {
        QImage bitmap = patternImage(2, 2);
        EXPECT_THROW(LoadPictureToBitmap(path, bitmap), ExceptPicture) << path.toStdString();
        // After the throw the bitmap keeps its 2 x 2 size, so a failed load leaves it untouched.
        EXPECT_EQ(bitmap.size(), QSize(2, 2));
    }
}

} // namespace

// The ghost-strength buttons follow the ghost button, so they are updated
// right after it changes, in every mode.
TEST_F(JigsawTest, GhostStrengthButtonsAreUpdatedAfterTheGhostButton)
{
    TJigsaw jigsaw;
    for (const TJigsawMode mode : {jmPlay, jmCreate, jmChoose}) {
        window.calls.clear();
        jigsaw.SetMode(mode);
        // The bool argument formats as 1 in play and 0 otherwise, matching the recorded "enable
        // SpeedGhost <0|1>" call.
        const qsizetype ghost =
            window.calls.indexOf(QStringLiteral("enable SpeedGhost %1").arg(mode == jmPlay));
        const qsizetype update = window.calls.indexOf(QStringLiteral("updateGhostButtons"));
        ASSERT_GE(ghost, 0);
        // indexOf finds the first occurrence, so the strength buttons' update must come after the
        // ghost button's enable call.
        EXPECT_GT(update, ghost);
    }
}
