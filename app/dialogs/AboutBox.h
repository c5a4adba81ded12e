#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TAboutBox;
}

class QLabel;

// "About": the game's picture, its version and a link to its web site.
// Made for one showing and freed; closed with its close box.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);
    ~TAboutBox() override;

    QLabel* Label(const QString& name) const;
    void FormCreate();
    void FormShow();
    void WebLabClick();
    // Opens "https://" + host; false (nothing opened) unless that makes an
    // https address with a host and nothing else.
    static bool OpenWebSite(const QString& host);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<Ui::TAboutBox> ui;
};
