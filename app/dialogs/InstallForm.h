#pragma once

#include "library/InstallJigsaws.h"

#include <QDialog>
#include <QImage>

#include <functional>
#include <memory>

namespace Ui {
class TInstallForm;
}

// "Installing the jigsaws...": makes a jigsaw in the library for every
// picture the game supplies, showing each picture as it goes. The work
// starts once the window is shown and the window closes itself at its end.
class TInstallForm : public QDialog {
    Q_OBJECT
public:
    explicit TInstallForm(QWidget* parent = nullptr);
    ~TInstallForm() override;

    // The supplied picture being installed.
    QImage Picture;
    bool Cancelled = false;
    // Set while jigsaws are written: the preview is painted only then.
    bool Installing = false;
    // How the last installation went.
    TInstallResult Result;
    // Called as soon as the jigsaws are written, before the library is read
    // again and the closing message shows.
    std::function<void(const TInstallResult&)> OnInstalled;

    void FormCreate();
    void FormShow();
    // Installs, then closes the window.
    void StartInstall();
    void InstallJigsaws();
    void PaintBox1Paint();
    void BitBtn1Click();

    // Where the supplied list and the library are; tests point them elsewhere.
    QString ListPath;
    QString LibraryRoot;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Escape while installing stops after the jigsaw being written, as Cancel does.
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showing(const QImage& picture, const QString& title, int32_t n, int32_t count);
    void pause(int64_t startMs);
    std::unique_ptr<Ui::TInstallForm> ui;
    bool Started = false;
};

// The rectangle the preview fills: the picture fitted and centred, a side
// whose gap would be under a tenth of the box filling the box.
QRect InstallPreviewRect(QSize picture, QSize box);
