/*
 * Keeps the hh:mm:ss text in its form by handling keys itself: a digit overwrites one place,
 * Backspace and Delete blank one, and only moving keys and Ctrl+C reach QLineEdit's key handling.
 * putAt is the one writer of places, and it rebuilds a blank form when the text has another
 * length. TUpDown reports only which arrow was clicked.
 */
#include "app/widgets/TimeEdit.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString emptyTime = QStringLiteral("__:__:__");

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

TTimeEdit::TTimeEdit(QWidget* parent) : QLineEdit(parent)
{
    setMaxLength(TextLength);
    setText(QStringLiteral("00:10:00"));
    // Room for the eight characters and the frame.
    setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("00:00:00")) + 16);
    setContextMenuPolicy(Qt::NoContextMenu);
    setAcceptDrops(false);
}

QString TTimeEdit::TextOfSeconds(int seconds)
{
    // 3725 gives 01:02:05, and 400000 is held at MaxSeconds, 99:59:59.
    const int s = std::clamp(seconds, 0, MaxSeconds);
    return twoDigits(s / 3600) + u':' + twoDigits((s % 3600) / 60) + u':' + twoDigits(s % 60);
}

void TTimeEdit::SetSeconds(int seconds)
{
    setText(TextOfSeconds(seconds));
}

void TTimeEdit::putAt(int position, QChar c)
{
    QString t = text();
    // A text of another length is first replaced by the blank form, so the write lands in a place
    // of the form.
    if (t.size() != TextLength)
        t = emptyTime;
    t[position] = c;
    setText(t);
}

void TTimeEdit::typeDigit(QChar digit)
{
    int position = cursorPosition();
    // On a separator the digit goes to the next place; at the end of the text nothing is typed.
    if (position < TextLength && isSeparatorPlace(position))
        ++position;
    if (position >= TextLength)
        return;
    putAt(position, digit);
    ++position;
    // Skips the separator after the written place: typing at position 1 leaves the cursor at 3.
    if (position < TextLength && isSeparatorPlace(position))
        ++position;
    setCursorPosition(position);
}

void TTimeEdit::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const QString typed = event->text();
    // Only ASCII digits are taken; other Unicode digits are refused with the rest.
    if (typed.size() == 1 && typed[0].isDigit() && typed[0].unicode() < 128) {
        typeDigit(typed[0]);
        // Emitted by hand, since the key never reaches QLineEdit's own handling, which would
        // otherwise emit it.
        emit textEdited(text());
        return;
    }
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
        int position = cursorPosition();
        if (key == Qt::Key_Backspace) {
            // Backspace at 3 blanks place 1, skipping the separator at 2, and leaves the cursor at
            // 1.
            --position;
            if (position >= 0 && isSeparatorPlace(position))
                --position;
        } else if (position < TextLength && isSeparatorPlace(position)) {
            ++position;
        }
        if (position >= 0 && position < TextLength) {
            putAt(position, Blank);
            // Delete moves the cursor past the blanked place, and Backspace stays on it.
            setCursorPosition(key == Qt::Key_Backspace ? position : position + 1);
            emit textEdited(text());
        }
        return;
    }
    const bool moves = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Home ||
                       key == Qt::Key_End || key == Qt::Key_Tab || key == Qt::Key_Backtab ||
                       key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
    if (moves || (event->modifiers() & Qt::ControlModifier && key == Qt::Key_C)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // Anything else (letters, pasting, cutting) would break the form.
    event->accept();
}

void TTimeEdit::keyReleaseEvent(QKeyEvent* event)
{
    QLineEdit::keyReleaseEvent(event);
    emit keyReleased();
}

void TTimeEdit::mouseReleaseEvent(QMouseEvent* event)
{
    QLineEdit::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        emit clicked();
}

TUpDown::TUpDown(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const bool up : {true, false}) {
        auto* button = new QToolButton(this);
        button->setObjectName(up ? QStringLiteral("UpBtn") : QStringLiteral("DownBtn"));
        button->setArrowType(up ? Qt::UpArrow : Qt::DownArrow);
        button->setAutoRepeat(true);
        button->setFixedWidth(18);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        column->addWidget(button);
        // Auto-repeat makes a held arrow emit stepped again and again.
        connect(button, &QToolButton::clicked, this, [this, up] { emit stepped(up); });
    }
}
