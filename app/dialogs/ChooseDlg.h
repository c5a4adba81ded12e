#pragma once

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QPainter;

namespace Ui {
class TChooseDlg;
}

// "Choose jigsaw settings": the stay-on-top tool window of the opening
// screen with the play options of the next jigsaw opened. It keeps no choice
// of its own: each list edits the Tag of one submenu of the main window's
// Choose pop-up menu.
class TChooseDlg : public QDialog {
    Q_OBJECT
public:
    explicit TChooseDlg(QWidget* parent = nullptr);
    ~TChooseDlg() override;

    // The height of a list item, in pixels.
    static constexpr int ItemHeightPixels = 26;
    // The index of "Custom..." in the number and size lists.
    static constexpr int CustomItem = 4;

    QComboBox* NumCombo() const;
    QComboBox* StyleCombo() const;
    QComboBox* FunCombo() const;
    QComboBox* SizeCombo() const;
    QCheckBox* MysteryChk() const;

    // Mirrors the Mystery Mode item's check mark without running its command.
    void SetMystery(bool value);
    // "Custom (n pieces)..." with the custom piece count.
    void UpdateCustomCaption();

    void FormShow();
    // The player's choices (not the program's own changes of the lists).
    void NumComboChange(int index);
    void StyleComboChange(int index);
    void FunComboChange(int index);
    void SizeComboChange(int index);
    void MysteryChkClick();
    void DemoBtnClick();
    // One item of the style list: styles 1..6 with their glyph at the right.
    // On the closed list's face (onFace) the face shows through and the text
    // is centred in height like the other lists' texts.
    void StyleComboDrawItem(QPainter& canvas, int index, const QRect& rect, bool selected,
                            bool onFace = false) const;

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;
    void changeEvent(QEvent* event) override;

private:
    void FormDeactivate();
    void FormClose();
    // The index of a list from its submenu's Tag.
    void ShowTag(QComboBox* combo, const char* submenu);

    std::unique_ptr<Ui::TChooseDlg> ui;
    // Set while the program itself changes MysteryChk.
    bool MysterySync = false;
};

extern TChooseDlg* ChooseDlg;
