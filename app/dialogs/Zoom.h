#pragma once

#include <QDialog>
#include <QString>

// The jigsaw's picture on the whole monitor nearest the main window, black
// around it, until a click or a key. It is made for one modal showing and
// freed by its creator.
class TZoomForm : public QDialog {
    Q_OBJECT
public:
    explicit TZoomForm(QWidget* parent = nullptr);
    ~TZoomForm() override;

    // The monitor's bounds nearest the main window, stay on top, in front.
    void FormShow();
    void FormPaint(QPainter& canvas);
    void FormClick();
    void FormKeyDown(int key);

    // Why the picture could not be shown ("Jigsaw %s could not be zoomed.
    // %s"); empty while it could. The window has closed itself by then, and
    // its creator shows the message once it has gone.
    QString FailureMessage() const { return failure; }

    // The bounds of the monitor nearest the window (the one holding most of
    // it, else the closest).
    static QRect MonitorBoundsNearest(const QWidget* window);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString failure;
};

extern TZoomForm* ZoomForm;
