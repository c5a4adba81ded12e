// The board object's life cycle, emptying between jigsaws, the sound switch
// and the picture loader.
#include "engine/Jigsaw.h"

#include "core/Config.h"
#include "core/MainWindowLink.h"
#include "core/Mmtimer.h"
#include "core/PictureDecoder.h"
#include "engine/SaveQueue.h"

#include <utility>

std::unique_ptr<TJigsaw> JigsawObj;

namespace {

// The clock accepts a resolution but does not use it.
constexpr int32_t hrTimerResolutionMs = 10;

// Empties a buffer and gives its memory back.
template <typename T> void freeBuffer(std::vector<T>& buffer)
{
    std::vector<T>().swap(buffer);
}

} // namespace

TJigsaw::TJigsaw()
{
    try {
        Saves = std::make_unique<TSaveQueue>();
        PieceSheet = std::make_unique<TMyBitmap>();
        CellBuffer[0] = std::make_unique<TMyBitmap>();
        BoardBitmap = std::make_unique<TMyBitmap>();
        CellBuffer[1] = std::make_unique<TMyBitmap>();
        // The rubber band follows the clock, then the cheat queue; the board
        // paint box's colour is the window's.
        HRTimer = std::make_unique<THRTimer>(hrTimerResolutionMs);
        CtrlBox = std::make_unique<TCtrlBox>();
        SetMode(jmChoose);
        MainWindowLink& window = mainWindow();
        window.setEnabled(QStringLiteral("RotateRight"), JigConfig.Rotation);
        window.setEnabled(QStringLiteral("RotateLeft"), JigConfig.Rotation);
        if (JigConfig.Sound)
            window.setChecked(QStringLiteral("SpeedSound"), true);
    } catch (...) {
        FreeOwnedObjects();
        throw;
    }
}

TJigsaw::~TJigsaw()
{
    // Every save started is written before the board goes.
    Saves.reset();
    Clear();
    FreeOwnedObjects();
}

void TJigsaw::FreeOwnedObjects()
{
    Picture = QImage();
    PieceSheet.reset();
    CellBuffer[0].reset();
    BoardBitmap.reset();
    CellBuffer[1].reset();
    ZoomPicture = QImage();
    // The rubber band and the control-panel box go before the clock; the
    // library and the cheat queue after it.
    CtrlBox.reset();
    HRTimer.reset();
}

void TJigsaw::Clear()
{
    freeBuffer(CutMap);
    freeBuffer(MaskSheetData);
    // The drag set's list and the pieces a press or a menu found point at the pieces.
    DragList.clear();
    HitPiece = nullptr;
    HitNeighbour = nullptr;
    FreeTrays();
    freeBuffer(SeedPoints);
    freeBuffer(Corners);
    // It pointed into the corner grid.
    CurrentCorner = nullptr;
}

void TJigsaw::SetSound(bool on)
{
    JigConfig.Sound = on;
    if (on)
        PlayEventSound(soundJoin);
}

void LoadPictureToBitmap(const QString& path, QImage& bitmap)
{
    TDecodedPicture decoded = DecodePictureFile(path);
    if (!decoded.ok())
        throw ExceptPicture(QStringLiteral("%1: %2").arg(path, decoded.Reason).toStdString());
    bitmap = std::move(decoded.Picture);
}
