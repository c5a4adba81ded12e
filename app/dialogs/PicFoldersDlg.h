#pragma once

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class TPicFoldersDlg;
}

class QLineEdit;

// "Places to look for pictures": eight folders the Create menu offers to
// look for pictures in. Made for one showing and freed.
class TPicFoldersDlg : public QDialog {
    Q_OBJECT
public:
    explicit TPicFoldersDlg(QWidget* parent = nullptr);
    ~TPicFoldersDlg() override;

    static constexpr int EditCount = 8;
    static constexpr int HelpContext = 2020;
    // PicEdit1 .. PicEdit8.
    QLineEdit* PicEdit(int number) const;
    // The folder of an edit as the game keeps it: empty, or with a trailing separator.
    QString Folder(int number) const;

    // The picture dialog: asks for a picture starting in a folder (empty:
    // where it likes); empty when the player cancels. Tests answer in its place.
    static inline std::function<QString(QWidget* parent, const QString& folder)> OpenPictureDialog1;

    // The button of the edit with this number was clicked.
    void PicBtnClick(int number);

private:
    std::unique_ptr<Ui::TPicFoldersDlg> ui;
};
