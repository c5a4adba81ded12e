#pragma once

#include <QWidget>

class QLabel;
class QTimer;
class TPanel;

// The splash window: the built-in picture with the version and the maker's
// notices, borderless and on top, centred on the screen; it closes itself
// SplashShowMs after it is shown.
class TSplashForm : public QWidget {
    Q_OBJECT
public:
    explicit TSplashForm(QWidget* owner);
    ~TSplashForm() override;

    TPanel* Panel1 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Version = nullptr;
    QLabel* Copyrite = nullptr;
    QLabel* Comment = nullptr;
    QLabel* Distrib = nullptr;
    QTimer* Timer1 = nullptr;

    static constexpr int SplashShowMs = 2000;

    void FormCreate();
    void FormShow();
    void Timer1Timer();

protected:
    void showEvent(QShowEvent* event) override;
};

extern TSplashForm* SplashForm;
