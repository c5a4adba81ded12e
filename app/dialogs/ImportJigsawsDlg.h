#pragma once

#include "library/ImportJigsaws.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

namespace Ui {
class TImportJigsawsDlg;
}

class TCopyJigsawsDlg;

// "Import jigsaws from other games": the player picks a folder; Search
// finds the jigsaw files below it and the copy dialog lists and copies them.
class TImportJigsawsDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int HelpContext = 3610;

    explicit TImportJigsawsDlg(QWidget* parent = nullptr);
    ~TImportJigsawsDlg() override;

    // The folder of an older installation; none is looked for, so empty.
    QString OlderGamePath;
    // The chosen folder with a trailing "/".
    QString SearchPath;

    // The folder dialog; tests answer in its place (empty: cancelled).
    static inline std::function<QString(QWidget* parent, const QString& folder)> SelectDirectoryDialog1;

    void FormCreate();
    void HelpBtnClick();
    void FolderBtn1Click();
    void OKBtnClick();
    // Adds a planned copy for every jigsaw below root to the copy dialog.
    void Search(const QString& root);

private:
    std::unique_ptr<Ui::TImportJigsawsDlg> ui;
    TCopyJigsawsDlg* copyDlg = nullptr;
};
