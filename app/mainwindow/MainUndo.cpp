// The Edit menu's Undo and Redo items: the board's history steps back and
// forth while its mouse is idle; during an animation the step waits for its end.
#include "app/mainwindow/Main.h"
#include "engine/Jigsaw.h"

#include <QAction>

void TMainForm::ConnectUndoItems()
{
    for (const bool undo : {true, false}) {
        QAction* item = Action(undo ? TUndo::UndoItemName : TUndo::RedoItemName);
        connect(item, &QAction::triggered, this, [this, undo] {
            WhenBoardFree([this, undo] {
                if (!JigsawObj || !JigsawObj->UndoRedo(undo))
                    return;
                if (!JigsawObj->UndoMessage.isEmpty())
                    showMessage(JigsawObj->UndoMessage);
            });
        });
    }
}
