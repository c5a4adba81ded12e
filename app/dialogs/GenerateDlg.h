#pragma once

#include <QDialog>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QRadioButton;
class QToolButton;
struct TJigHeader;

namespace Ui {
class TGenerateDlg;
}

// "Make a Jigsaw": the tool window beside the board while a picture is being
// cut. Every change cuts the preview again at once; OK saves the jigsaw
// through the information dialog (NewDlg) into the library.
class TGenerateDlg : public QDialog {
    Q_OBJECT
public:
    explicit TGenerateDlg(QWidget* parent = nullptr);
    ~TGenerateDlg() override;

    // The generator's seed the preview is cut from.
    uint32_t Seed = 0;
    // The requested piece count, at least 4.
    int32_t PieceCount = minPieces;
    // The entry of PieceCounts the number scroll bar shows.
    int32_t CountIndex = 0;
    // The piece counts the picture allows, strictly increasing.
    std::vector<int32_t> PieceCounts;
    // 1 classic, 2 blip, 3 squares, 4 stars, 5 bubbles, 6 mixture.
    int32_t Style = 1;

    static constexpr int32_t minPieces = 4;

    // The table of piece counts for a w x h picture: one entry for every
    // cell size from 512 down to 8 pixels that gives a new count of 4 or more.
    void BuildPieceCounts(uint16_t w, uint16_t h);
    // A new header from the dialog's state and the preview cut again from it.
    void GenerateClick();
    // The typed count applied, the nearest table entry shown, a new random cut.
    void SpinEditPiecesChange();
    void NumScrollBarChange();
    void OddScrollBarChange();
    void CustScrollBarChange();
    // Style button or radio button `style` (1..6) chosen.
    void BtnPieceClick(int32_t style);
    void StyleLedClick(int32_t style);
    void OptionsBtnClick();
    void CropItemClick();
    void RotateItemClick();
    void SizeItemClick(QAction* item);
    // Shows the information dialog; once it has written the jigsaw, closes
    // and hands the file to the library.
    void OKBtnClick();
    void HelpBtnClick();
    // "List!" (developer mode): makes, refreshes or merges the list of
    // supplied jigsaws, or stores this jigsaw's numbers in its entry; every
    // run closes the window.
    void JigListBtnClick();

    // The picture file being made into a jigsaw; empty when the picture came
    // from elsewhere (a capture, a jigsaw being redesigned).
    QString PicturePath;

    // The list file chosen in the open dialog (the proposed path given),
    // empty when cancelled. Tests answer instead of a person.
    using TListDialog = std::function<QString(QWidget* parent, const QString& proposed)>;
    static void SetListDialog(TListDialog dialog);

    // Sets the window from a jigsaw's header to redesign it: the table of
    // counts for its board size, no crop, its piece count, oddness, style
    // and fun amount, and its seed, which the next showing keeps.
    void SetFromHeader(const TJigHeader& header);

    // Style clamped to 1..6 (and stored clamped).
    int32_t GetStyle();
    void SetStyle(int32_t value);

    // The size the preview is cut at: the picture as placed by the Options
    // menu's choices on a board of boardWidth x boardHeight, cropped when asked.
    static QSize PreviewSize(QSize picture, QSize board, bool original, bool stretch, bool crop,
                             const QRect& cropBox);

    QMenu* GeneratePopup = nullptr;
    QAction* CropItem = nullptr;
    QAction* RotateItem = nullptr;
    QAction* OriginalItem = nullptr;
    QAction* ScaleItem = nullptr;
    QAction* StretchItem = nullptr;

    // Runs when the window closes (the board goes back to the opening screen).
    std::function<void()> OnFormClose;
    // Runs once a jigsaw has been written: its path and whether it replaced a file.
    std::function<void(const QString& path, bool replaced)> OnJigsawSaved;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void FormCreate();
    void FormShow();
    void FormClose();
    // The Options menu's choices into the board object's dialog values.
    void StoreOptionChoices();
    // The preview cut at once from the header just made, and its size shown.
    void RecutPreview();
    void ShowPieceCount();

    std::unique_ptr<Ui::TGenerateDlg> ui;
    std::array<QToolButton*, 7> StyleButtons{};
    std::array<QRadioButton*, 7> StyleLeds{};
    int LastOddness = 0;
    int LastFunAmount = 0;
    bool closing = false;
    // The next showing keeps Seed (a jigsaw being redesigned).
    bool keepSeed = false;
};

extern TGenerateDlg* GenerateDlg;
// The list "List!" works on: chosen once while the game runs, forgotten after
// a refresh or a merge.
extern QString JigListPath;
