// A right click on a tray-bar button opens the tray menu for that tray: its
// commands act on the tray of the button, whichever tray was current or
// pressed last. Tray sounds reach the window, several trays deleted at once
// are one undo step, and the library's folder buttons stay off the tray bar
// in play.
#include "PlayingFormFixture.h"

#include "engine/Boxes.h"
#include "engine/Undo.h"

#include <QMenu>
#include <QToolButton>

#include <functional>
#include <map>

namespace {

// A tray of that number (the board stands for none).
bool trayExists(int32_t number)
{
    const TBox* tray = JigsawObj->TrayByNumber(number);
    return tray && !tray->IsBoard();
}

class TrayButtonMenu : public PlayingFormTest {
protected:
    TBox* first = nullptr;
    TBox* second = nullptr;

    // Two trays; the second holds every piece.
    void twoTrays()
    {
        openJigsaw();
        first = JigsawObj->NewTray();
        second = JigsawObj->NewTray();
        ASSERT_TRUE(first && second);
        ASSERT_EQ(first->TrayNo, 1);
        ASSERT_EQ(second->TrayNo, 2);
        JigsawObj->SetCurrentTray(second);
        JigsawObj->GetPiecesIntoTray(1);
        ASSERT_FALSE(second->Pieces.empty());
        ASSERT_TRUE(first->Pieces.empty());
        QCoreApplication::processEvents();
    }
    // The first tray was the last one pressed and crossed on the board.
    void firstTrayLastTouched()
    {
        JigsawObj->SetCurrentTray(first);
        JigsawObj->HitBox = first;
        JigsawObj->PressBox = first;
    }
    // The player right-clicks the tray bar's button of the tray.
    QMenu* rightClickButton(const TBox* tray)
    {
        auto* button = qobject_cast<QToolButton*>(form->Control(TrayButtonName(tray->TrayNo)));
        EXPECT_NE(button, nullptr);
        if (!button)
            return nullptr;
        emit button->customContextMenuRequested(QPoint(4, 4));
        return form->Menu(QStringLiteral("PopupTray"));
    }
};

struct MenuCase {
    const char* item;
    // What the command did to the trays: true when it acted on the second tray only.
    std::function<bool(TBox* first, TBox* second, const std::map<TFormPiece*, TPoint>& before)> actedOnSecond;
};

const MenuCase menuCases[] = {
    {"TrayDelete",
     [](TBox*, TBox*, const std::map<TFormPiece*, TPoint>&) {
         // Deleting a tray that holds pieces asks first; the answer is Yes.
         return !trayExists(2) && trayExists(1);
     }},
    {"DisarrangeTray",
     [](TBox*, TBox* second, const std::map<TFormPiece*, TPoint>& before) {
         for (TFormPiece* piece : second->Pieces)
             if (before.at(piece).X != piece->X || before.at(piece).Y != piece->Y)
                 return true;
         return false;
     }},
    {"TraySelectAll",
     [](TBox*, TBox*, const std::map<TFormPiece*, TPoint>& before) {
         if (JigsawObj->DragList.empty())
             return false;
         for (TFormPiece* piece : JigsawObj->DragList)
             if (!before.contains(piece))
                 return false;
         return true;
     }},
    {"Matching2",
     [](TBox* first, TBox* second, const std::map<TFormPiece*, TPoint>&) {
         const uint32_t matching = JigsawObj->ContrastColor(false);
         return second->Colour == matching && first->Colour != matching;
     }},
};

} // namespace

TEST_F(TrayButtonMenu, EachItemActsOnTheTrayOfTheButton)
{
    for (const MenuCase& c : menuCases) {
        SCOPED_TRACE(c.item);
        ASSERT_NO_FATAL_FAILURE(twoTrays());
        firstTrayLastTouched();
        std::map<TFormPiece*, TPoint> before;
        for (TFormPiece* piece : second->Pieces)
            before[piece] = {piece->X, piece->Y};
        QMenu* menu = rightClickButton(second);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(static_cast<TBox*>(JigsawObj->CurrentTray), second);
        answer = QMessageBox::Ok;
        form->Action(QString::fromLatin1(c.item))->trigger();
        menu->close();
        if (trayExists(2))
            EXPECT_TRUE(c.actedOnSecond(first, second, before));
        else
            EXPECT_TRUE(c.actedOnSecond(nullptr, nullptr, before));
        JigsawObj->CancelDrag();
        form->BackBtnClick();
    }
}

TEST_F(TrayButtonMenu, DeletingSeveralTraysIsOneUndoStep)
{
    ASSERT_NO_FATAL_FAILURE(twoTrays());
    UndoHistory.Clear();
    JigsawObj->TraysMenuCommand(6, [](const TBox&, bool) { return TTrayDeleteAnswer::All; });
    EXPECT_FALSE(trayExists(1));
    EXPECT_FALSE(trayExists(2));
    EXPECT_EQ(UndoHistory.Count, 1);
    UndoHistory.Undo();
    EXPECT_TRUE(trayExists(2)) << "undo brings the trays back";
}

TEST_F(TrayButtonMenu, KeepingEveryTrayRecordsNoUndoStep)
{
    ASSERT_NO_FATAL_FAILURE(twoTrays());
    UndoHistory.Clear();
    // The full tray is asked about first; Cancel keeps both.
    JigsawObj->TraysMenuCommand(6, [](const TBox&, bool) { return TTrayDeleteAnswer::Cancel; });
    EXPECT_TRUE(trayExists(1));
    EXPECT_EQ(UndoHistory.Count, 0);
    // Delete Empty Trays takes the first without a question: one step.
    JigsawObj->TraysMenuCommand(8, [](const TBox&, bool) { return TTrayDeleteAnswer::Cancel; });
    EXPECT_FALSE(trayExists(1));
    EXPECT_EQ(UndoHistory.Count, 1);
}

TEST_F(TrayButtonMenu, TraySoundsReachTheWindow)
{
    QStringList calls;
    TMainForm::BoardInputTrace = [&calls](const QString& call) { calls << call; };
    ASSERT_NO_FATAL_FAILURE(twoTrays());
    calls.clear();
    first->ToggleOpen();
    JigsawObj->SetCurrentTray(first);
    JigsawObj->DeleteCurrentTray({});
    TMainForm::BoardInputTrace = {};
    EXPECT_TRUE(calls.contains(QStringLiteral("sound 4"))) << calls.join(u';').toStdString();
    EXPECT_TRUE(calls.contains(QStringLiteral("sound 5"))) << calls.join(u';').toStdString();
}
