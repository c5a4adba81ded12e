// The main window's side of the board's play commands: arranging, turning,
// sending to the back, unlocking, the rotation and display switches, and
// opening the library's selected jigsaw to play. The questions and messages
// of these commands are shown here, once the board's work is over.
#include "BuildInfo.h"
#include "app/Startup.h"
#include "app/mainwindow/JigsawCommands.h"
#include "app/mainwindow/Main.h"
#include "app/widgets/MsgBox.h"
#include "app/widgets/MyPanel.h"
#include "core/Config.h"
#include "core/OptionsStore.h"
#include "engine/JigHeader.h"
#include "engine/Jigsaw.h"
#include "library/Library.h"

#include <QAction>
#include <QFileInfo>

namespace {

using TSender = TJigsaw::TCommandSender;

// The arranging items: the tray menu's own items act on the tray pressed,
// the others on the board.
struct TArrangeItem {
    const char* name;
    TSender sender;
    bool atEdge;
};
constexpr TArrangeItem arrangeItems[] = {
    {"ArrangeAtEdge", TSender::Board, true},   {"ArrangeAtEdge2", TSender::Board, true},
    {"ArrangeAtEdgeT", TSender::Tray, true},   {"ArrangeInGrid", TSender::Board, false},
    {"ArrangeInGrid2", TSender::Board, false}, {"ArrangeInGridT", TSender::Tray, false},
};

struct TDisarrangeItem {
    const char* name;
    TSender sender;
};
constexpr TDisarrangeItem disarrangeItems[] = {
    {"Disarrange", TSender::Board}, {"Disarrange2", TSender::Board}, {"DisarrangeTray", TSender::Tray}};

// The player answers a board question in a message box.
TJigsaw::TPlayAnswer askPlayer(const QString& question, bool withCancel)
{
    QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
    if (withCancel)
        buttons |= QMessageBox::Cancel;
    switch (MessageDlg(question, QMessageBox::Question, buttons)) {
    case QMessageBox::Yes:
        return TJigsaw::TPlayAnswer::Yes;
    case QMessageBox::No:
        return TJigsaw::TPlayAnswer::No;
    case QMessageBox::Cancel:
        return TJigsaw::TPlayAnswer::Cancel;
    default:
        // Closing a box without Cancel means No.
        return withCancel ? TJigsaw::TPlayAnswer::Cancel : TJigsaw::TPlayAnswer::No;
    }
}

} // namespace

bool TMainForm::PlayCommandAllowed() const
{
    return BoardReady && JigsawObj && JigsawObj->IsPlaying() && !JigsawObj->Busy &&
           JigsawObj->DragState != dsModal;
}

void TMainForm::ConnectPlayCommandItems()
{
    for (const TArrangeItem& item : arrangeItems) {
        connect(Action(QString::fromLatin1(item.name)), &QAction::triggered, this, [this, item] {
            if (!PlayCommandAllowed())
                return;
            const bool byShape = isChecked(QStringLiteral("SortByShape"));
            const bool byColour = isChecked(QStringLiteral("SortByColor"));
            if (item.atEdge)
                JigsawObj->ArrangeAtEdge(item.sender, byShape, byColour);
            else
                JigsawObj->ArrangeInGrid(item.sender, byShape, byColour);
        });
    }
    for (const TDisarrangeItem& item : disarrangeItems) {
        connect(Action(QString::fromLatin1(item.name)), &QAction::triggered, this, [this, item] {
            if (PlayCommandAllowed())
                ReportJigsawResult(JigsawObj->Disarrange(item.sender, false));
        });
    }
    const auto onPlayItem = [this](const char* name, auto command) {
        connect(Action(QString::fromLatin1(name)), &QAction::triggered, this, [this, command] {
            if (PlayCommandAllowed())
                command(*JigsawObj);
        });
    };
    onPlayItem("RotateRight", [](TJigsaw& board) { board.RotatePiece(1); });
    onPlayItem("RotateLeft", [](TJigsaw& board) { board.RotatePiece(3); });
    onPlayItem("RightWayUp2", [](TJigsaw& board) { board.RightWayUp(); });
    onPlayItem("RightWayUp1", [](TJigsaw& board) { board.AllRightWayUp(); });
    onPlayItem("SendToBack", [](TJigsaw& board) { board.SendToBack(); });
    onPlayItem("Unlock", [](TJigsaw& board) { board.Unlock(); });

    // The check items have toggled themselves when their handler runs.
    QAction* rotation = Action(QStringLiteral("Rotation"));
    connect(rotation, &QAction::triggered, this, [this, rotation] {
        if (!BoardReady || !JigsawObj || JigsawObj->Busy) {
            // Refused: the item takes back its own toggle.
            rotation->setChecked(!rotation->isChecked());
            return;
        }
        rotation->setChecked(
            JigsawObj->SetRotation(rotation->isChecked(), TJigsaw::RotationItemQuestion, askPlayer));
    });
    const auto onSwitch = [this](const char* name, void (TJigsaw::*set)(bool)) {
        QAction* item = Action(QString::fromLatin1(name));
        connect(item, &QAction::triggered, this, [this, item, set] {
            if (BoardReady && JigsawObj)
                (JigsawObj.get()->*set)(item->isChecked());
        });
    };
    QAction* cheating = Action(QStringLiteral("AllowCheating"));
    connect(cheating, &QAction::triggered, this, [cheating] {
        JigConfig.AllowCheating = cheating->isChecked();
        if (JigsawObj && JigsawObj->IsPlaying())
            JigsawObj->EnableCheats(cheating->isChecked());
    });
    onSwitch("Shadows", &TJigsaw::SetShadows);
    onSwitch("AutoOutline", &TJigsaw::SetAutoOutline);
    onSwitch("AntiAlias", &TJigsaw::SetAntiAlias);
}

void TMainForm::SettleRotationQuestion()
{
    if (JigsawObj)
        JigsawObj->SettleRotationQuestion(askPlayer);
}
