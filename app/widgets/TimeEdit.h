#pragma once

#include <QLineEdit>
#include <QWidget>

// An edit for a time as "hh:mm:ss": eight characters, six digit places and
// two fixed separators; an empty place shows "_" and stays in the text. A
// typed digit overwrites the place under the cursor and the cursor skips the
// separators; Backspace and Delete empty a place; anything else typed is
// refused, so the text always keeps its form.
class TTimeEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TTimeEdit(QWidget* parent = nullptr);

    static constexpr int TextLength = 8;
    static constexpr QChar Blank = u'_';
    // The text for seconds, within 0 .. 99:59:59 (what the edit can show).
    static QString TextOfSeconds(int seconds);
    static constexpr int MaxSeconds = 99 * 3600 + 59 * 60 + 59;
    // Shows the seconds, held within what the edit can show.
    void SetSeconds(int seconds);

signals:
    // After each key the player typed (the text may be unchanged).
    void keyReleased();
    // The player clicked into the edit.
    void clicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    static bool isSeparatorPlace(int position) { return position == 2 || position == 5; }
    void putAt(int position, QChar c);
    void typeDigit(QChar digit);
};

// Two small arrow buttons, one over the other, that step a value up or down.
class TUpDown : public QWidget {
    Q_OBJECT
public:
    explicit TUpDown(QWidget* parent = nullptr);

signals:
    void stepped(bool up);
};
