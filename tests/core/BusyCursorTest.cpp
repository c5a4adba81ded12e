/*
 * Tests TBusyCursor against a RecordingMainWindow that keeps the status text. The first test nests
 * guards and checks that the wait cursor stays while any guard that asked for it lives, and that
 * the application's override cursor is gone after the outermost ends. The second runs a table of
 * cases to check when the status line is emptied, including an exception leaving the guard's
 * scope.
 */
#include "common/RecordingMainWindow.h"

#include "core/BusyCursor.h"

#include <QCursor>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {
bool waitCursorShown()
{
    // overrideCursor() is null when no override is set, so this is false once every guard has
    // ended.
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}
} // namespace

TEST(BusyCursor, NestedGuardsGiveTheCursorBackWhenTheOutermostEnds)
{
    RecordingMainWindow window;
    {
        // The first argument true shows the wait cursor; the guard named noHourglass below passes
        // false, and it must not disturb the cursor the outer guard set.
        const TBusyCursor outer(true, false);
        {
            const TBusyCursor inner(true, false);
            EXPECT_TRUE(waitCursorShown());
        }
        EXPECT_TRUE(waitCursorShown());
        const TBusyCursor noHourglass(false, false);
    }
    // A guard that restored the cursor twice, or not at all, would leave this non-null.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(BusyCursor, StatusLineIsEmptiedAlwaysOrOnlyWhenAnExceptionPasses)
{
    const struct {
        bool clearStatus;
        bool raise;
        bool emptied;
    } cases[] = {{true, false, true}, {false, false, false}, {false, true, true}, {true, true, true}};
    for (const auto& c : cases) {
        RecordingMainWindow window;
        window.statusText = QStringLiteral("Generating: ");
        try {
            const TBusyCursor busy(true, c.clearStatus);
            if (c.raise)
                throw std::runtime_error("failed");
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(window.statusText.isEmpty(), c.emptied) << c.clearStatus << c.raise;
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
}
