/*
 * Keeps a ring of ten snapshots. Add saves the board into the Head slot before each action. Undo
 * steps Cursor back and restores that slot, and Redo steps it forward again. Before the first of a
 * run of undos the current state goes into Present, so the last redo can return to it. Each step
 * refreshes the Edit menu's Undo and Redo items, whose hints join a verb to the action's caption.
 */
#include "engine/Undo.h"

#include "core/MainWindowLink.h"

#include <algorithm>
#include <utility>

QString UndoTypeCaption(TUndoType type)
{
    // The captions follow the enum's values from 0 to 11; a type past UCheat gets an empty
    // caption.
    static const std::array<QString, UCheat + 1> captions = {
        QStringLiteral("size/shape"),    QStringLiteral("arrange"),         QStringLiteral("arrange tray"),
        QStringLiteral("disarrange"),    QStringLiteral("disarrange tray"), QStringLiteral("tray operation"),
        QStringLiteral("auto-solve"),    QStringLiteral("move ghost"),      QStringLiteral("move pieces"),
        QStringLiteral("rotate pieces"), QStringLiteral("right way up"),    QStringLiteral("cheat"),
    };
    return type <= UCheat ? captions[type] : QString();
}

TUndo::TUndo(std::function<TUndoBoard*()> boardOf) : BoardOf(std::move(boardOf)) {}

void TUndo::Clear()
{
    Head = Cursor = Count = Undone = 0;
    for (TUndoEvent& event : Events)
        event.Stream = QByteArray();
    Present.Stream = QByteArray();
    SetItem(UndoItemName, {}, nullptr);
    SetItem(RedoItemName, {}, nullptr);
}

// The item enabled with the hint "<verb> <caption>", or disabled without a hint.
void TUndo::SetItem(const QString& name, const QString& verb, const TUndoEvent* event)
{
    mainWindow().setHint(name, event ? verb + UndoTypeCaption(event->UndoType) : QString());
    mainWindow().setEnabled(name, event != nullptr);
}

void TUndo::Add(TUndoType type)
{
    TUndoBoard* board = BoardOf ? BoardOf() : nullptr;
    if (!board)
        return;
    if (Undone > 0) {
        // A new action after undos: what was undone can no longer be redone.
        Head = Cursor;
        Count -= Undone;
        Undone = 0;
        SetItem(RedoItemName, {}, nullptr);
    }
    TUndoEvent& event = Events[size_t(Head)];
    event.UndoType = type;
    board->SaveUndo(event);
    // Count stops at ten; once the ring is full, Head's slot is the oldest snapshot and is
    // overwritten.
    Count = std::min(Count + 1, SlotCount);
    Head = NextIndex(Head);
    Cursor = Head;
    SetItem(UndoItemName, QStringLiteral("Undo "), &event);
}

void TUndo::Undo()
{
    TUndoBoard* board = BoardOf ? BoardOf() : nullptr;
    if (!board || !CanUndo())
        return;
    if (Undone == 0)
        board->SaveUndo(Present); // the state now, for the last redo
    Cursor = PrevIndex(Cursor);
    ++Undone;
    const TUndoEvent& event = Events[size_t(Cursor)];
    board->LoadUndo(event);
    SetItem(RedoItemName, QStringLiteral("Redo "), &event);
    SetItem(UndoItemName, QStringLiteral("Undo "), CanUndo() ? &Events[size_t(PrevIndex(Cursor))] : nullptr);
}

void TUndo::Redo()
{
    TUndoBoard* board = BoardOf ? BoardOf() : nullptr;
    if (!board || !CanRedo())
        return;
    Cursor = NextIndex(Cursor);
    --Undone;
    // When Undone reaches 0 the state saved before the undos is restored from Present, not from a
    // slot.
    board->LoadUndo(Undone > 0 ? Events[size_t(Cursor)] : Present);
    SetItem(RedoItemName, QStringLiteral("Redo "), CanRedo() ? &Events[size_t(Cursor)] : nullptr);
    // After a redo at least one undo stands behind Cursor, so the Undo item always names that
    // slot.
    SetItem(UndoItemName, QStringLiteral("Undo "), &Events[size_t(PrevIndex(Cursor))]);
}
