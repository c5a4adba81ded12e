#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

struct TJigHeader;

namespace Ui {
class TNewDlg;
}

// "Information about jigsaw": title, creator, description and board colour
// of the jigsaw being made, and the file it is saved to. Shown modally by
// the Make-a-Jigsaw window's OK button; its result says what happened.
class TNewDlg : public QDialog {
    Q_OBJECT
public:
    // Results: nothing saved (0 or 2), a new file written (1), a file replaced (4).
    enum TResult : int { mrNone = 0, mrSaved = 1, mrCancelled = 2, mrReplaced = 4, mrYes = 6 };
    // Board colour choices, in the order of the radio group.
    enum TColourChoice : int { ccCurrent = 0, ccMatching, ccContrasting, ccOther };

    explicit TNewDlg(QWidget* parent = nullptr);
    ~TNewDlg() override;

    // The save dialog's folder when Save was pressed.
    QString SaveFolder;
    // The file name named an existing file when the dialog was shown (an edit).
    bool ExistingFile = false;
    // The board colour when the dialog was shown.
    uint32_t SavedColour = 0;
    // The save dialog's initial folder and file name.
    QString InitialDir;
    QString FileName;
    // The file written by the last successful save.
    QString SavedPath;

    // A new jigsaw's details: its proposed title, the folder it goes to and
    // the last creator name; no file name and no description yet.
    void Prepare(const QString& title, const QString& folder, const QString& creator);
    void OKBtnClick();
    // The details of an existing jigsaw (its header gives the figures shown):
    // OK answers mrYes without saving anything and the background choice is
    // hidden; true when the player confirms.
    bool AskDetails(const TJigHeader& header, QString& title, QString& creator, QString& description);
    void ColorRadioClick();
    void HelpBtnClick();
    TColourChoice ColourChoice() const;
    void SetColourChoice(TColourChoice choice);

    // The jigsaw file name a title gives: without "/", ":", control
    // characters and leading dots, followed by ".jsm"; empty when nothing is left.
    static QString JigsawFileNameFromTitle(const QString& title);
    // The path chosen in the save dialog, empty when cancelled. Tests answer
    // instead of a person.
    using TSaveDialog =
        std::function<QString(QWidget* parent, const QString& folder, const QString& fileName)>;
    static void SetSaveDialog(TSaveDialog dialog);

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void FormCreate();
    void FormShow();
    // Sets the board colour and lays the main window out again.
    static void ApplyBoardColour(uint32_t colour);
    QString RunSaveDialog();

    std::unique_ptr<Ui::TNewDlg> ui;
    // The header whose details AskDetails edits, while it runs.
    const TJigHeader* detailsHeader = nullptr;
};

extern TNewDlg* NewDlg;
