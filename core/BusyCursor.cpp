/*
 * A scope guard: the constructor records whether it runs on the game thread and how many
 * exceptions are in flight, and the destructor uses both to undo the cursor and clear the status.
 */
#include "core/BusyCursor.h"

#include "core/Util.h"

#include <QCursor>
#include <QGuiApplication>

#include <exception>

TBusyCursor::TBusyCursor(bool hourglass, bool clearStatus)
    : FOnGameThread(OnGameThread()), FClearStatus(clearStatus), FExceptions(std::uncaught_exceptions())
{
    if (hourglass && qGuiApp && FOnGameThread) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        FCursorSet = true;
    }
}

TBusyCursor::~TBusyCursor()
{
    if (FCursorSet && qGuiApp)
        QGuiApplication::restoreOverrideCursor();
    // A higher uncaught-exception count than at construction means this scope is being left by a
    // throw.
    if (FOnGameThread && (FClearStatus || std::uncaught_exceptions() > FExceptions))
        ClearStatus();
}
