#pragma once

#include <QWidget>

#include <functional>
#include <memory>

namespace Ui {
class TOverlayForm;
}

class TPaintBox;

// "Picture": the floating window with the whole picture of the jigsaw in
// play, above the main window. Resizing it keeps the picture's proportions.
// It lives for the whole run; the View menu shows and hides it.
class TOverlayForm : public QWidget {
    Q_OBJECT
public:
    explicit TOverlayForm(QWidget* parent = nullptr);
    ~TOverlayForm() override;

    TPaintBox* PaintBox1 = nullptr;

    void FormCreate();
    void PaintBox1Paint(QPainter& canvas);
    void FormResize();
    // Closed by the player: the View menu's item follows.
    void FormClose();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<Ui::TOverlayForm> ui;
    // Set while the window takes the size that keeps the picture's
    // proportions, so that its own resize does not start another.
    bool keepingAspect = false;
};

extern TOverlayForm* OverlayForm;
