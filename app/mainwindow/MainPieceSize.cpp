// The piece-size command of play: the board's piece-size command with its
// dialog, which rescales at once and is undone as a whole by Cancel.
#include "app/dialogs/PieceSizeDlg.h"
#include "app/mainwindow/Main.h"
#include "app/widgets/ModalRun.h"
#include "app/widgets/MsgBox.h"
#include "engine/Jigsaw.h"

#include <QAction>

#include <new>

void TMainForm::ConnectPieceSizeItems()
{
    for (const char* name : {"PieceSize", "PieceSize1", "PieceSize2"})
        if (QAction* item = Action(QString::fromLatin1(name)))
            connect(item, &QAction::triggered, this, &TMainForm::PieceSizeClick);
}

void TMainForm::PieceSizeClick()
{
    // Not while an animation runs or another board dialog is open.
    if (!PlayCommandAllowed() || !PieceSizeDlg)
        return;
    TJigsaw& jigsaw = *JigsawObj;
    QString failure;
    jigsaw.DragState = dsModal;
    try {
        jigsaw.PieceSizeCommand([] { return RunModal(*PieceSizeDlg) != QDialog::Rejected; },
                                [this, &jigsaw, &failure](int32_t scale) {
                                    const TJigResult result = jigsaw.Rescale(scale, OpenJigsawPath);
                                    if (result)
                                        return;
                                    // The board's own handling: the message and 100 %.
                                    if (result.message() == TJigsaw::PieceSizeMemoryMessage)
                                        throw std::bad_alloc();
                                    failure = result.message();
                                });
    } catch (const std::bad_alloc&) {
        // Not even 100 % could be made: the game stays as the failed rescale left it, whole.
        failure = TJigsaw::PieceSizeMemoryMessage;
    }
    if (JigsawObj)
        JigsawObj->DragState = dsIdle;
    invalidateRect(QStringLiteral("PaintBox1"), QRect());
    if (!failure.isEmpty())
        ShowMessage(failure);
}
