#pragma once

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class TAboutJigDlg;
}

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
struct TJigHeader;

// "About this jigsaw": the title, creator, size, making, progress and
// description of the jigsaw in play, with a small pop-up menu on the
// description to copy it, select it or edit the details. Made for one
// showing and freed.
class TAboutJigDlg : public QDialog {
    Q_OBJECT
public:
    explicit TAboutJigDlg(QWidget* parent = nullptr);
    ~TAboutJigDlg() override;

    QLabel* Label(const QString& name) const;
    QPlainTextEdit* Memo1() const;
    QMenu* ABoutJigPopup() const { return popup; }
    QAction* Copy1 = nullptr;
    QAction* Edit1 = nullptr;
    QAction* Selectall1 = nullptr;

    // Edits the details of the jigsaw in play; the dialog is filled again afterwards.
    std::function<void()> OnEditDetails;

    // Fills the labels and the memo from a header (the board's information texts).
    void FillAboutJigsaw(const TJigHeader& header);
    void FormShow();
    void ABoutJigPopupPopup();
    void Copy1Click();
    void Selectall1Click();
    void Edit1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TAboutJigDlg> ui;
    QMenu* popup = nullptr;
    void createPopup();
};
