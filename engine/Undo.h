#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>

// The actions that can be undone; each names itself after "Undo " or "Redo "
// in the Edit menu's hints.
enum TUndoType : uint8_t {
    UShape = 0,
    UArrange = 1,
    UArrangeT = 2,
    UDisarrange = 3,
    UDisarrangeT = 4,
    UTray = 5,
    USolve = 6,
    UGhost = 7,
    UMove = 8,
    URotate = 9,
    URight = 10,
    UCheat = 11,
};

// The word the Edit menu shows for an action ("move pieces").
QString UndoTypeCaption(TUndoType type);

// One snapshot of the game: the action that followed it, the state itself
// and what the state was cut and shown with.
class TUndoEvent {
public:
    TUndoType UndoType = UMove;
    QByteArray Stream;
    bool RotationChecked = false;
    int32_t CutScale = 0;
    int32_t CutIrregularity = 0;
    int32_t CutStyle = 0;
    int32_t CutFunAmount = 0;
};

// What the history asks of the board: taking a snapshot and restoring one.
class TUndoBoard {
public:
    virtual ~TUndoBoard() = default;
    virtual void SaveUndo(TUndoEvent& event) = 0;
    virtual void LoadUndo(const TUndoEvent& event) = 0;
};

// The last ten actions as a ring of snapshots taken before each of them.
// Between actions Cursor equals Head; after k undos Cursor is k slots behind
// Head and Present holds the state from before the first of those undos.
// The Edit menu's Undo and Redo items follow the ring through the window link.
class TUndo {
public:
    static constexpr int32_t SlotCount = 10;
    static inline const QString UndoItemName = QStringLiteral("UndoItem");
    static inline const QString RedoItemName = QStringLiteral("RedoItem");

    // boardOf gives the board whose state is recorded (none: nothing is recorded).
    explicit TUndo(std::function<TUndoBoard*()> boardOf);

    int32_t Head = 0;
    int32_t Cursor = 0;
    int32_t Count = 0;
    int32_t Undone = 0;
    std::array<TUndoEvent, SlotCount> Events;
    TUndoEvent Present;

    // Forgets every action and disables both menu items (a jigsaw was loaded).
    void Clear();
    static int32_t NextIndex(int32_t i) { return i == SlotCount - 1 ? 0 : i + 1; }
    static int32_t PrevIndex(int32_t i) { return i == 0 ? SlotCount - 1 : i - 1; }
    // Records the state before an action of that type; drops what could be redone.
    void Add(TUndoType type);
    // Nothing when nothing is left to undo or redo.
    void Undo();
    void Redo();
    bool CanUndo() const { return Undone < Count; }
    bool CanRedo() const { return Undone > 0; }

private:
    std::function<TUndoBoard*()> BoardOf;
    void SetItem(const QString& name, const QString& verb, const TUndoEvent* event);
};

// The one history of the program, recording the board object.
extern TUndo UndoHistory;
