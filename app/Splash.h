#pragma once

#include <QPoint>
#include <QWidget>

class QLabel;
class QTimer;
class TPanel;

// Where the version and the maker's first notice sit on the splash picture:
// inside the frame the picture draws for them, after its word "version".
inline constexpr QPoint SplashVersionAt{85, 94};
inline constexpr QPoint SplashNoticeAt{109, 124};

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
