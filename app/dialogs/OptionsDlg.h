#pragma once

#include "core/SettingsTable.h"

#include <QDialog>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

namespace Ui {
class TOptionsDlg;
}

class QAbstractButton;
class QComboBox;
class QPainter;
class QTableWidget;
class QSpinBox;
class TMainForm;
class TRadioGroup;

// "Preferences": the game's preferences on five pages. Every control is bound
// to its setting of the settings store through one table; a change goes to
// the store at once, so the game follows it while the dialog is still open.
// The sound assignment, the two main-window flags and the snap distance wait
// for Save; Cancel puts back what the dialog found when it opened.
class TOptionsDlg : public QDialog {
    Q_OBJECT
public:
    explicit TOptionsDlg(TMainForm* mainForm, QWidget* parent = nullptr);
    ~TOptionsDlg() override;

    // A control of the dialog by its name.
    QWidget* Control(const QString& name) const;
    QAbstractButton* Button(const QString& name) const;
    QComboBox* Combo(const QString& name) const;
    QSpinBox* Spin(const QString& name) const;
    TRadioGroup* RadioGroup(const QString& name) const;

    // The values Cancel puts back.
    struct TSnapshot {
        std::vector<std::pair<TSetting, int>> Values;
        uint32_t TrayColor = 0;
    };

    QStringList WorkSounds;
    TSnapshot Snapshot;
    uint32_t HighlightColour = 0xFF0000;
    // The working copy of the templates' switches, and whether it was touched.
    std::vector<uint8_t> FunSelection;
    bool FunChanged = false;
    // Why Save could not cut the jigsaw in play again; the main window says
    // so once the dialog has closed.
    QString RecutFailure;
    // Why Save could not write the choice of fun pieces; told the same way.
    QString FunSaveFailure;

    // The board colour an opened jigsaw should get.
    uint32_t BackgroundColor() const;

    void FormShow();
    void OKBtnClick();
    void CancelBtnClick();

    // Sounds page.
    void SndEventListClick();
    void SoundListChange();
    void SndBrowseClick();
    void SndDefaultsClick();
    void PreviewSoundClick();
    // Fun pieces page.
    void TrackBar1Change();
    void DrawGrid1DrawCell(QPainter& canvas, int column, int row, const QRect& rect) const;
    void DrawGrid1MouseDown(int column, int row);
    void DrawGrid1MouseMove(int column, int row);
    void SelectAllClick();
    void SelectNoneClick();
    // Display page.
    void BKGChooseClick();
    void BKGLoadClick();
    void BKGJigsawClick();
    void BKGMethodClick();
    void TrayChooseClick();
    void BoxOptionClick();
    void SkinChkClick();
    void SkinBrowseClick();
    void TextureBrowseClick();
    void DisplayDefaultsClick();
    // Mouse page.
    // The player's own choice of the right button's meaning.
    void MouseActionClick(int index);
    // Misc page.
    void MagComboChange();
    void MagChange();

    // The file the browse buttons take (tests answer in place of the player);
    // empty when cancelled.
    static inline std::function<QString(const QString& title, const QString& start, const QString& filter)>
        ChooseFile;

    // Cancel, the Escape key and the close box.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildPages();
    QTableWidget* grid() const;
    int templateAt(int column, int row) const;
    void connectHandlers();
    void storeControl(const QString& name);
    void setButton(const QString& name, bool on);
    void loadControls();
    void applyBoardColour(uint32_t colour);
    void refreshGame();
    void enableDependents();
    QString askFile(const QString& title, const QString& start, const QString& filter) const;
    void browsePicture(TSetting setting, const QString& checkName, const QString& what);
    // The chosen item of a choice: a radio group or a drop-down list.
    int itemIndex(const QString& name) const;
    void setItemIndex(const QString& name, int index);

    std::unique_ptr<Ui::TOptionsDlg> ui;
    TMainForm* mainForm = nullptr;
    // Set while the dialog fills its controls, so their handlers do not write back.
    bool loading = false;
};

extern TOptionsDlg* OptionsDlg;

struct TTrayOptions;
// The board keeps its own copy of the tray and rubber-band preferences; this
// fills it from the settings store (when the board is made, and at every
// change in the dialog).
void TrayOptionsFromStore(TTrayOptions& trays);
