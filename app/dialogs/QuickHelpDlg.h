#pragma once

#include <QDialog>
#include <QHash>

#include <memory>

namespace Ui {
class TQuickHelpDlg;
}

class QLabel;

// "Quick help - shortcuts": the mouse and keyboard controls of play. The
// mouse labels name the action key and the band's chunk rule the player has
// chosen; the keyboard labels name the keys of the main window's menu items.
// Made for one showing and freed.
class TQuickHelpDlg : public QDialog {
    Q_OBJECT
public:
    // The keyboard labels take the short-cuts of the parent's menu items.
    explicit TQuickHelpDlg(QWidget* parent = nullptr);
    ~TQuickHelpDlg() override;

    QLabel* Label(const QString& name) const;
    void FormShow();
    void HelpBtnClick();

    // The help page "More..." opens.
    static constexpr int MoreHelpContext = 103;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TQuickHelpDlg> ui;
    // The format texts of the labels that name the action key.
    QHash<QLabel*, QString> formats;
    void setKeyboardLabels();
};
