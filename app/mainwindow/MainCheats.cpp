// The player's help from the menus and the tool bar: the hint, the cheats of
// the board's and the piece's pop-up menus, and the auto-solve with its
// solve gauge. Commands that would free what an animation holds wait for it.
#include "app/dialogs/SolveDlg.h"
#include "app/mainwindow/Main.h"
#include "core/OptionsStore.h"
#include "core/SettingsTable.h"
#include "core/Util.h"
#include "engine/Jigsaw.h"

#include <QAbstractButton>
#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QTimer>

#include <utility>

namespace {

// Closing the main window under an animation would save and free what the
// animation holds: the close is put off until it ends (an auto-solve stops).
class TCloseWatcher : public QObject {
public:
    explicit TCloseWatcher(TMainForm* form) : QObject(form), Form(form) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == Form && event->type() == QEvent::Close &&
            Form->LeaveAfterAnimation([form = Form] { form->close(); })) {
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TMainForm* Form;
};

} // namespace

void TMainForm::ConnectCheatItems()
{
    SolveDlg = new TSolveDlg(this);
    SolveDlg->OnClose = [] {
        if (JigsawObj)
            JigsawObj->StopAutoSolve();
    };
    installEventFilter(new TCloseWatcher(this));

    // The cheats of the menus act on what the pointer was on when the menu opened.
    const std::pair<const char*, TCheatKind> cheatItems[] = {
        {"SolvePiece", ckSolvePiece},  {"FetchPiece", ckSolvePiece},        {"ShowSolution", ckShowSolution},
        {"FindPiece", ckShowSolution}, {"FetchNeighbor", ckFetchNeighbour}, {"ShowNeighbor", ckShowNeighbour},
    };
    for (const auto& [name, kind] : cheatItems)
        if (QAction* item = Action(QString::fromLatin1(name)))
            connect(item, &QAction::triggered, this, [this, kind = kind] {
                if (BoardReady && JigsawObj && JigsawObj->IsPlaying())
                    JigsawObj->CheatCommand(kind);
            });
    for (const char* name : {"Hint1", "Hint2"})
        if (QAction* item = Action(QString::fromLatin1(name)))
            connect(item, &QAction::triggered, this, &TMainForm::Hint1Click);
    for (const char* name : {"Solve1", "Solve2"})
        if (QAction* item = Action(QString::fromLatin1(name)))
            connect(item, &QAction::triggered, this, &TMainForm::SolveClick);
    if (QMenu* popup = Menu(QStringLiteral("PopupPlay")))
        connect(popup, &QMenu::aboutToShow, this, [this] {
            if (BoardReady && JigsawObj)
                JigsawObj->PreparePlayPopup();
        });
    if (QMenu* popup = Menu(QStringLiteral("PopupPiece")))
        connect(popup, &QMenu::aboutToShow, this, [this] {
            if (BoardReady && JigsawObj)
                JigsawObj->PreparePiecePopup();
        });
}

void TMainForm::ReadSolveSettings()
{
    if (!SolveDlg)
        return;
    SolveDlg->move(OptionsStore.Int(TSetting::SolveX), OptionsStore.Int(TSetting::SolveY));
    KeepFormOnScreen(SolveDlg);
    SolveDlg->SetSpeed(OptionsStore.Int(TSetting::SolveSpeed));
}

void TMainForm::StoreSolveSettings()
{
    if (!SolveDlg)
        return;
    OptionsStore.SetInt(TSetting::SolveX, SolveDlg->x());
    OptionsStore.SetInt(TSetting::SolveY, SolveDlg->y());
    OptionsStore.SetInt(TSetting::SolveSpeed, SolveDlg->Speed());
}

void TMainForm::Hint1Click()
{
    if (HintRunning || !BoardReady || !JigsawObj || !JigsawObj->IsPlaying() || JigsawObj->Busy)
        return;
    HintRunning = true;
    struct TClearHint {
        bool& flag;
        ~TClearHint() { flag = false; }
    } clearHint{HintRunning};
    JigsawObj->GiveHint();
    processMessages();
}

void TMainForm::SolveClick()
{
    // One auto-solve at a time, and never inside another animation.
    if (!BoardReady || !JigsawObj || !JigsawObj->IsPlaying() || JigsawObj->Busy || !SolveDlg)
        return;
    // Progress shown while the board solves itself goes with the solve, on every way out.
    const TProgressScope progress;
    SolveDlg->SetPosition(0);
    SolveDlg->show();
    JigsawObj->SolveGauge = SolveDlg;
    struct TCloseGauge {
        ~TCloseGauge()
        {
            if (JigsawObj)
                JigsawObj->SolveGauge = nullptr;
            SolveDlg->close();
        }
    } closeGauge;
    JigsawObj->AutoSolve(SolveDlg->Speed());
    // The jigsaw may be solved: the play tick says so at once.
    if (JigsawObj && JigsawObj->AllJoined)
        SolveDlg->SetPosition(100);
}

void TMainForm::WhenBoardFree(std::function<void()> command)
{
    if (!JigsawObj || !JigsawObj->Busy) {
        command();
        return;
    }
    boardFreeWaiters.push_back(std::move(command));
    JigsawObj->BusyEnded = [this] {
        // After the animation's own code has returned to the event loop.
        QTimer::singleShot(0, this, &TMainForm::RunBoardFreeWaiters);
    };
}

bool TMainForm::LeaveAfterAnimation(std::function<void()> command)
{
    if (!JigsawObj || !JigsawObj->Busy)
        return false;
    JigsawObj->StopAutoSolve();
    WhenBoardFree(std::move(command));
    return true;
}

void TMainForm::RunBoardFreeWaiters()
{
    if (JigsawObj && JigsawObj->Busy)
        return; // another animation began meanwhile; its end runs them
    std::vector<std::function<void()>> waiting;
    waiting.swap(boardFreeWaiters);
    for (const auto& command : waiting)
        command();
}
