#pragma once

#include "core/MyBitmaps.h"

#include <QWidget>

#include <memory>

namespace Ui {
class TLoupeForm;
}

class QTimer;
class TPaintBox;

// The loupe window: the board under the pointer, magnified by the main
// window's LoupeRatio and drawn again 40 times a second while the window is
// shown, wherever the pointer is. It lives for the whole run; the View
// menu's Loupe item shows it when the preferences choose the window over the
// lens.
class TLoupeForm : public QWidget {
    Q_OBJECT
public:
    explicit TLoupeForm(QWidget* parent = nullptr);
    ~TLoupeForm() override;

    // The magnified board, its picture centred.
    TPaintBox* Image1 = nullptr;
    QTimer* Timer1 = nullptr;
    // The timer's interval while the window is shown, in milliseconds.
    int TimerInterval = 0;

    // The picture Image1 shows: empty until the first tick after a resize.
    const TMyBitmap& Picture() const { return picture; }

    void FormCreate();
    void FormShow();
    void FormHide();
    void FormDestroy();
    // Closed by the player: the View menu's item follows.
    void FormClose();
    void FormResize();
    void Timer1Timer();
    // The tick's drawing: the board around pointer (board coordinates)
    // magnified by ratio percent, into the picture and onto the screen.
    // Nothing without room in the window.
    void DrawMagnified(const TMyBitmap& board, QPoint pointer, int ratio);

    // "Loupe: " and the magnification's text for a ratio of the
    // preferences' list (150, 200, 300, 400); empty for any other ratio.
    static QString CaptionFor(int ratio);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Image1Paint(QPainter& canvas);

    std::unique_ptr<Ui::TLoupeForm> ui;
    TMyBitmap picture;
};

extern TLoupeForm* LoupeForm;
