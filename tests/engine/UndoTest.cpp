// Undo and redo: the ten-slot ring with its menu items, and snapshots of a
// game restoring pieces, trays and board but never the clock.
#include "engine/Undo.h"
#include "common/PackedField.h"
#include "common/RecordingMainWindow.h"
#include "core/Config.h"
#include "engine/JigFileSample.h"
#include "engine/JigHeader.h"
#include "engine/Jigsaw.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A board whose whole state is one number.
class CounterBoard : public TUndoBoard {
public:
    // The whole board state; its four bytes are all that SaveUndo stores, so an event restores
    // exactly the value it was taken at.
    int32_t state = 0;
    void SaveUndo(TUndoEvent& event) override
    {
        event.Stream = QByteArray(reinterpret_cast<const char*>(&state), sizeof state);
    }
    void LoadUndo(const TUndoEvent& event) override
    {
        // Reads back exactly sizeof state bytes, so it relies on every event it gets having been
        // filled by SaveUndo above.
        std::memcpy(&state, event.Stream.constData(), sizeof state);
    }
};

class UndoRing : public ::testing::Test {
protected:
    RecordingMainWindow window;
    CounterBoard board;
    // Declared after board, so the lambda's target exists before the ring; the ring calls the
    // lambda for the board when it saves or loads a snapshot.
    TUndo ring{[this] { return &board; }};

    // An action of that type taking the board to the next state.
    void act(TUndoType type = UMove)
    {
        // Add comes before the increment so the snapshot holds the state before the action: after
        // acts taking 0 to 3, one Undo gives back 2.
        ring.Add(type);
        ++board.state;
    }
    QString hint(const QString& item) const { return window.controls.value(item).hint; }
    bool enabled(const QString& item) const { return window.isEnabled(item); }
};

TEST_F(UndoRing, TenMostRecentActionsUndoThenNothing)
{
    // Twelve actions into ten slots: the snapshots of states 0 and 1 are overwritten, and Head
    // wraps to 12 mod 10 = 2.
    for (int i = 0; i < 12; ++i)
        act();
    EXPECT_EQ(ring.Count, 10);
    EXPECT_EQ(ring.Head, 2);
    // Each undo restores the snapshot taken before an action, so from 12 the states run 11 down to
    // 2, the oldest one kept.
    for (int expected = 11; expected >= 2; --expected) {
        ring.Undo();
        EXPECT_EQ(board.state, expected);
    }
    EXPECT_FALSE(enabled(TUndo::UndoItemName));
    EXPECT_TRUE(hint(TUndo::UndoItemName).isEmpty());
    // Undo past the oldest slot changes nothing: the state stays 2 and Undone stops at 10.
    ring.Undo();
    ring.Undo();
    EXPECT_EQ(board.state, 2);
    EXPECT_EQ(ring.Undone, 10);
    // Redo runs forward to the state before the first undo, taken into Present.
    for (int expected = 3; expected <= 12; ++expected) {
        ring.Redo();
        EXPECT_EQ(board.state, expected);
    }
    EXPECT_FALSE(enabled(TUndo::RedoItemName));
    ring.Redo();
    EXPECT_EQ(board.state, 12);
}

TEST_F(UndoRing, NewActionAfterUndosDropsRedo)
{
    act();
    act();
    act();
    ring.Undo();
    ring.Undo();
    EXPECT_EQ(board.state, 1);
    // Adding after two undos drops both undone entries, leaving the snapshot of state 0 and the
    // new one of state 1, so Count is 2.
    act(URotate);
    EXPECT_EQ(ring.Count, 2);
    EXPECT_EQ(ring.Undone, 0);
    EXPECT_EQ(ring.Cursor, ring.Head);
    EXPECT_FALSE(ring.CanRedo());
    EXPECT_FALSE(enabled(TUndo::RedoItemName));
    EXPECT_EQ(hint(TUndo::UndoItemName), QStringLiteral("Undo rotate pieces"));
    ring.Undo();
    EXPECT_EQ(board.state, 1);
    ring.Undo();
    EXPECT_EQ(board.state, 0);
    EXPECT_FALSE(ring.CanUndo());
}

TEST_F(UndoRing, HintsNameTheActionUndoneOrRedone)
{
    act(UTray);
    act(UMove);
    EXPECT_TRUE(enabled(TUndo::UndoItemName));
    // The Undo hint names the type of the last action, here UMove; after one Undo the Redo hint
    // takes that name and the Undo hint moves to the UTray before it.
    EXPECT_EQ(hint(TUndo::UndoItemName), QStringLiteral("Undo move pieces"));
    ring.Undo();
    EXPECT_EQ(hint(TUndo::RedoItemName), QStringLiteral("Redo move pieces"));
    EXPECT_EQ(hint(TUndo::UndoItemName), QStringLiteral("Undo tray operation"));
    ring.Undo();
    EXPECT_EQ(hint(TUndo::RedoItemName), QStringLiteral("Redo tray operation"));
    ring.Redo();
    EXPECT_EQ(hint(TUndo::RedoItemName), QStringLiteral("Redo move pieces"));
    EXPECT_EQ(hint(TUndo::UndoItemName), QStringLiteral("Undo tray operation"));
    ring.Clear();
    EXPECT_FALSE(enabled(TUndo::UndoItemName));
    EXPECT_FALSE(enabled(TUndo::RedoItemName));
    EXPECT_TRUE(hint(TUndo::RedoItemName).isEmpty());
    EXPECT_FALSE(ring.CanUndo());
}

TEST(UndoCaptions, EveryActionHasItsWord)
{
    const std::pair<TUndoType, const char*> table[] = {
        {UShape, "size/shape"},
        {UArrange, "arrange"},
        {UArrangeT, "arrange tray"},
        {UDisarrange, "disarrange"},
        {UDisarrangeT, "disarrange tray"},
        {UTray, "tray operation"},
        {USolve, "auto-solve"},
        {UGhost, "move ghost"},
        {UMove, "move pieces"},
        {URotate, "rotate pieces"},
        {URight, "right way up"},
        {UCheat, "cheat"},
    };
    for (const auto& [type, caption] : table)
        EXPECT_EQ(UndoTypeCaption(type), QString::fromLatin1(caption)) << int(type);
}

constexpr int32_t deskWidth = 800;
constexpr int32_t deskHeight = 600;

// A saved game of 12 pieces in two trays, opened for play.
class UndoGame : public ::testing::Test {
protected:
    RecordingMainWindow window;
    // Copies of the global records are taken at construction, before the constructor body and the
    // tests change them, and are put back in the destructor.
    const TJigHeader savedHeader = JigHeader;
    const TJigPlayRecord savedPlay = JigPlayRecord;
    const TJigConfig savedConfig = JigConfig;
    QTemporaryDir folder;
    std::unique_ptr<TJigsaw> jigsaw;
    TUndo ring{[this] { return jigsaw.get(); }};

    UndoGame()
    {
        // The config's desk size and the paint box's size are set before the jigsaw is made, so it
        // is built for an 800 x 600 desk.
        JigConfig.DeskWidth = deskWidth;
        JigConfig.DeskHeight = deskHeight;
        window.controls[QStringLiteral("PaintBox1")].size = QSize(deskWidth, deskHeight);
        jigsaw = std::make_unique<TJigsaw>();
        jigsaw->TrayOptions.Exploding = false;
    }
    ~UndoGame() override
    {
        // The jigsaw is destroyed first, so its teardown still sees the values the test ran with;
        // only then are the saved records restored.
        jigsaw.reset();
        JigHeader = savedHeader;
        JigPlayRecord = savedPlay;
        JigConfig = savedConfig;
    }
    void open()
    {
        const QString jss = folder.filePath(QStringLiteral("undo.jss"));
        QFile out(jss);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(JigFileSample::writeSample(JigFileSample::makeSample(true)));
        out.close();
        // Play mode is set before Load; the last test shows UndoRedo refused in jmChoose.
        jigsaw->SetMode(jmPlay);
        ASSERT_TRUE(jigsaw->Load(jss, false, 0, 0, 0, 0, -1))
            << window.messages.join(QLatin1Char('\n')).toStdString();
        // Cleared so the tests can see that UndoRedo itself sets Modified.
        jigsaw->Modified = false;
    }
    // Every piece's state and every tray, as the board saves them.
    QByteArray state() const
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        // SaveState writes every piece and tray into the buffer, so comparing these bytes compares
        // whole game states.
        jigsaw->SaveState(buffer);
        return buffer.data();
    }
    // Three pieces into a new tray, one piece moved on the board.
    void rearrange()
    {
        TBox* tray = jigsaw->AddTray(nullptr);
        std::vector<TFormPiece*> moved;
        for (TFormPiece* piece : jigsaw->Board()->Pieces)
            if (moved.size() < 3)
                moved.push_back(piece);
        jigsaw->MovePiecesToBox(moved, tray);
        // Which piece is at the front depends on what MovePiecesToBox left in the board's list;
        // the shift of 17 only needs to change the saved state.
        jigsaw->Board()->Pieces.front()->StoredX += 17;
    }
};

TEST_F(UndoGame, UndoAndRedoRestoreTheExactStateButNotTheClock)
{
    open();
    const QByteArray before = state();
    const size_t traysBefore = jigsaw->Trays.size();
    // The snapshot is taken before rearrange, as act() does in the ring tests.
    ring.Add(UTray);
    rearrange();
    const QByteArray after = state();
    // Without a difference here the equality checks below would pass even if undo did nothing.
    ASSERT_NE(before, after);
    // Clock, cheat, auto-solve and alarm values change after the snapshot; the checks below show
    // undo leaves them at these new values.
    JigHeader.SecondsPlayed = 777;
    JigHeader.CheatCount = 3;
    JigHeader.AutoSolved = 1;
    JigPlayRecord.AlarmOn = 1;
    JigPlayRecord.AlarmTime = 600;

    // true undoes and false redoes.
    ASSERT_TRUE(jigsaw->UndoRedo(true, ring));
    EXPECT_EQ(state(), before);
    EXPECT_EQ(jigsaw->Trays.size(), traysBefore);
    EXPECT_TRUE(jigsaw->Modified);
    EXPECT_EQ(packed(JigHeader.SecondsPlayed), 777u);
    EXPECT_EQ(packed(JigHeader.CheatCount), 3);
    EXPECT_EQ(packed(JigHeader.AutoSolved), 1);
    EXPECT_EQ(packed(JigPlayRecord.AlarmOn), 1);
    EXPECT_EQ(packed(JigPlayRecord.AlarmTime), 600u);

    // Reset so the redo below must set Modified again.
    jigsaw->Modified = false;
    ASSERT_TRUE(jigsaw->UndoRedo(false, ring));
    EXPECT_EQ(state(), after);
    EXPECT_EQ(jigsaw->Trays.size(), traysBefore + 1);
    EXPECT_TRUE(jigsaw->Modified);
    EXPECT_EQ(packed(JigHeader.SecondsPlayed), 777u);
}

TEST_F(UndoGame, RefusedUnlessTheMouseIsIdleInPlay)
{
    open();
    ring.Add(UMove);
    rearrange();
    const QByteArray after = state();
    // Each busy drag state must refuse without touching the board or the ring's Undone count.
    for (const TDragState busy : {dsDragPieces, dsBand, dsDragBox, dsResizing, dsModal}) {
        jigsaw->DragState = busy;
        EXPECT_FALSE(jigsaw->UndoRedo(true, ring)) << int(busy);
        EXPECT_EQ(state(), after) << int(busy);
        EXPECT_EQ(ring.Undone, 0) << int(busy);
    }
    jigsaw->DragState = dsIdle;
    // An idle mouse alone is not enough: outside play mode the call is refused too.
    jigsaw->SetMode(jmChoose);
    EXPECT_FALSE(jigsaw->UndoRedo(true, ring));
    EXPECT_EQ(ring.Undone, 0);
}

} // namespace
