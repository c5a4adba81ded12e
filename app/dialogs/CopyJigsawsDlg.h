#pragma once

#include "library/ImportJigsaws.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <memory>

namespace Ui {
class TCopyJigsawsDlg;
}

// "Importing jigsaws...": shows the planned copies and carries them out with
// a progress bar; Cancel stops between two files. The plan is kept as pairs:
// the memo only shows it.
class TCopyJigsawsDlg : public QDialog {
    Q_OBJECT
public:
    explicit TCopyJigsawsDlg(QWidget* parent = nullptr);
    ~TCopyJigsawsDlg() override;

    uint8_t Stopped = 0;

    const TImportPlan& Plan() const { return plan; }
    TImportPlan& Plan() { return plan; }
    // Shows the plan in the memo (after the search has filled it).
    void ShowPlan();

    void FormShow();
    void StartBtnClick();
    void StopBtnClick();
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The folder made or found for a destination folder; empty when it
    // cannot be made (one level only).
    static bool ensureFolder(const QString& folder);

    std::unique_ptr<Ui::TCopyJigsawsDlg> ui;
    TImportPlan plan;
    QString label1Caption;
};
