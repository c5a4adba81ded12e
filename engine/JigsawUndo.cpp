// The board's side of undo and redo: snapshots of the game in memory and
// their restoring.
#include "core/Config.h"
#include "core/MainWindowLink.h"
#include "engine/JigHeader.h"
#include "engine/JigLimits.h"
#include "engine/Jigsaw.h"

#include <QBuffer>

#include <vector>

TUndo UndoHistory([]() -> TUndoBoard* { return JigsawObj.get(); });

namespace {

const QString rotationItemName = QStringLiteral("Rotation");

template <typename T> bool writeRecord(QIODevice& stream, const T& record)
{
    return stream.write(reinterpret_cast<const char*>(&record), qint64(sizeof(T))) == qint64(sizeof(T));
}

template <typename T> bool readRecord(QIODevice& stream, T& record)
{
    return stream.read(reinterpret_cast<char*>(&record), qint64(sizeof(T))) == qint64(sizeof(T));
}

bool sameCut(const TUndoEvent& event, const TJigHeader& header)
{
    return event.CutScale == header.Scale && event.CutIrregularity == header.Irregularity &&
           event.CutStyle == int32_t(header.Style) && event.CutFunAmount == header.FunAmount;
}

// What a restored state takes from the state it replaces: where the files
// hold their parts, and the clock and record of play, which undo never turns back.
void keepFileAndPlayRecord(const TJigHeader& keptHeader, const TJigPlayRecord& keptPlay)
{
    TJigHeader& header = JigHeader;
    header.ThumbPos = keptHeader.ThumbPos;
    header.PiecesPos = keptHeader.PiecesPos;
    header.PlayPos = keptHeader.PlayPos;
    header.MaskPos = keptHeader.MaskPos;
    header.MaskSize = keptHeader.MaskSize;
    header.PicturePos = keptHeader.PicturePos;
    header.SecondsPlayed = keptHeader.SecondsPlayed;
    header.CheatCount = keptHeader.CheatCount;
    header.AutoSolved = keptHeader.AutoSolved;
    header.Completed = keptHeader.Completed;
    TJigPlayRecord& play = JigPlayRecord;
    play.TraysPos = keptPlay.TraysPos;
    play.BoxNumbersPos = keptPlay.BoxNumbersPos;
    play.AlarmOn = keptPlay.AlarmOn;
    play.CountDown = keptPlay.CountDown;
    play.AlarmRung = keptPlay.AlarmRung;
    play.AlarmTime = keptPlay.AlarmTime;
}

} // namespace

void TJigsaw::SaveUndo(TUndoEvent& event)
{
    event.RotationChecked = mainWindow().isChecked(rotationItemName);
    event.CutScale = JigHeader.Scale;
    event.CutIrregularity = JigHeader.Irregularity;
    event.CutStyle = int32_t(JigHeader.Style);
    event.CutFunAmount = JigHeader.FunAmount;
    JigPlayRecord.TrayCount = uint16_t(Trays.size());
    // The slot's buffer is reused: truncating keeps its capacity.
    event.Stream.resize(0);
    event.Stream.reserve(qsizetype(SaveSize()));
    QBuffer buffer(&event.Stream);
    buffer.open(QIODevice::WriteOnly);
    writeRecord(buffer, JigHeader);
    writeRecord(buffer, JigPlayRecord);
    SaveState(buffer);
}

void TJigsaw::LoadUndo(const TUndoEvent& event)
{
    UndoMessage.clear();
    const bool cutKept = sameCut(event, JigHeader);
    const TJigHeader keptHeader = JigHeader;
    const TJigPlayRecord keptPlay = JigPlayRecord;
    QBuffer buffer;
    buffer.setData(event.Stream);
    buffer.open(QIODevice::ReadOnly);
    TJigHeader header;
    TJigPlayRecord play;
    if (!readRecord(buffer, header) || !readRecord(buffer, play))
        return;
    JigHeader = header;
    JigPlayRecord = play;
    if (!LoadState(buffer)) {
        // A snapshot of another game: its tray records are refused before anything changes.
        JigHeader = keptHeader;
        JigPlayRecord = keptPlay;
        return;
    }
    SortAllPieces(0);
    UpdateAllJoinedSides();
    keepFileAndPlayRecord(keptHeader, keptPlay);
    // Snapshots do not hold which pieces lie home: the flags of the state
    // replaced would keep a piece undone off the ghost picture on it.
    for (const auto& piece : Pieces)
        piece->AtHome = false;

    mainWindow().setChecked(rotationItemName, event.RotationChecked);
    mainWindow().setEnabled(QStringLiteral("RotateRight"), event.RotationChecked);
    mainWindow().setEnabled(QStringLiteral("RotateLeft"), event.RotationChecked);
    JigConfig.Rotation = event.RotationChecked;

    std::vector<TFormPiece*> turned;
    ListPendingTurns(turned);
    if (!turned.empty()) {
        ApplyTurns(turned, 0, true, true);
        MakePieceShapes(turned, false);
    }
    if (cutKept) {
        const QSize size = mainWindow().controlSize(BoardControlName);
        SetBoardSize(size.width(), size.height());
    } else {
        RestoreCut(event.CutScale, keptHeader);
    }
    MarkPiecesAtHome();
    Modified = true;
}

void TJigsaw::RestoreCut(int32_t scale, const TJigHeader& keptHeader)
{
    // The snapshot's shape with the board of the picture in hand: a failing
    // re-cut then falls back to the pieces that match that picture.
    JigHeader.Scale = keptHeader.Scale;
    JigHeader.BoardWidth = keptHeader.BoardWidth;
    JigHeader.BoardHeight = keptHeader.BoardHeight;
    const QString path = mainWindow().openJigsawPath();
    if (path.isEmpty()) {
        // No file to read the picture from: the pieces alone are cut again.
        if (!MakePieces())
            UndoMessage = PieceSizeMemoryMessage;
        const QSize size = mainWindow().controlSize(BoardControlName);
        SetBoardSize(size.width(), size.height());
        return;
    }
    // Rescale cuts again even at the same scale, with the snapshot's shape.
    if (Rescale(scale, path))
        return;
    UndoMessage = PieceSizeMemoryMessage;
    if (Rescale(unscaledPercent, path))
        return;
    // Nothing could be cut (most likely the picture cannot be read, which
    // Rescale finds before it changes anything): the pieces in hand stay, and
    // the header says how they were cut.
    JigHeader.Irregularity = keptHeader.Irregularity;
    JigHeader.Style = keptHeader.Style;
    JigHeader.FunAmount = keptHeader.FunAmount;
    const QSize size = mainWindow().controlSize(BoardControlName);
    SetBoardSize(size.width(), size.height());
}

bool TJigsaw::UndoRedo(bool undo, TUndo& history)
{
    // A snapshot is never taken or restored under a drag or an animation.
    if (!CanUndoRedo())
        return false;
    if (undo)
        history.Undo();
    else
        history.Redo();
    return true;
}
