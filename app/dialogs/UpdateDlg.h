#pragma once

#include <QDialog>
#include <QHash>
#include <QPixmap>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <cstdint>
#include <memory>

namespace Ui {
class TUpdateDlg;
}

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TSimpleIpHtml;

// "News about <title>": whether a newer version exists, the news messages
// meant for this build with their read marks, the chosen message's text,
// "Check now" and the check schedule. In the developer mode the "V" button
// opens a small composer for the masks of a news message. Made on demand by
// ShowUpdateDlg and freed when closed; the news check (WebUpdate) fills it.
class TUpdateDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int HelpContext = 5200;
    // How much the mask composer adds to the dialog's height.
    static constexpr int ExtrasHeight = 180;
    // "Check now" keeps the dialog busy at least this long, so the check is seen.
    static constexpr int CheckShowMs = 1500;
    // Pictures bigger than this are not served to the message panel.
    static constexpr qint64 MaxImageBytes = 4 * 1024 * 1024;
    // The pictures of one message: at most this many pixels a side, and
    // this many pixels in all (64 MB at 32 bits).
    static constexpr int32_t MaxPictureSide = 4096;
    static constexpr int64_t MaxPicturePixels = int64_t{1} << 24;

    explicit TUpdateDlg(QWidget* parent = nullptr);
    ~TUpdateDlg() override;

    QLabel* VerLab() const;
    QLabel* UpdLab() const;
    QLabel* MsgLab() const;
    QLabel* HereLab() const;
    QTreeWidget* MsgListView() const;
    TSimpleIpHtml* Body() const;
    QLineEdit* DaysEdit() const;
    QCheckBox* ChkHide() const;
    QToolButton* CheckBtn() const;
    QLabel* CheckLab() const;
    QLabel* NoNewsPanel() const;
    QToolButton* ExtrasBtn() const;
    QCheckBox* LatestChk() const;
    QGroupBox* ProdChk() const;
    QGroupBox* PlatformChk() const;
    QLabel* ThisBuildLab() const;
    QLabel* ThisMsgLab() const;
    QLineEdit* Edit1() const;

    // The chosen item of "Check for news": 0 never, 1 at start, 2 every so many days.
    int ChkRadioIndex() const;
    void SetChkRadioIndex(int index);
    // The remembered address of the link under the mouse.
    QString HotUrl() const { return hotUrl; }

    void FormShow();
    void FormClose();
    void ChkRadioClick();
    void ChkHideClick();
    void MsgListViewSelectItem(QTreeWidgetItem* item);
    void FitColumns();
    void BodyHotURL(const QUrl& address);
    void BodyHotClick();
    void HereLabClick();
    void CheckBtnClick();
    QVariant HtmlGetImage(const QUrl& address) const;
    // A new message: its pictures are decoded afresh.
    void ForgetPictures();
    void ExtrasBtnClick();
    void LatestChkChange();

    // Opens "https://" and the address in the browser when that makes a
    // valid address with a host; an address already carrying "http://" or
    // "https://" is not prefixed twice, any other scheme opens nothing.
    // True when something was opened.
    static bool OpenNewsLink(const QString& address);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    std::unique_ptr<Ui::TUpdateDlg> ui;
    QString hotUrl;
    int firstHeight = 0;
    bool closed = false;
    // The message's pictures by file (null: refused), and their pixels. They
    // are kept as pixmaps: the panel lays a picture out and paints it as one,
    // and would otherwise copy a whole picture at every layout.
    mutable QHash<QString, QPixmap> pictures;
    mutable int64_t picturePixels = 0;
    void addMaskItems();
    // Shows the schedule of the news check in the dialog.
    void showSchedule();
};

extern TUpdateDlg* UpdateDlg;

// The dialog's side of the news check (the news check itself has no widgets).
// Each works on WebUpdate and UpdateDlg and does nothing without them.

// The list's check boxes into ReadFlags and IdsRead, and the unread count.
void SaveReadMarks();
// Makes the dialog, shows it modally and frees it.
void ShowUpdateDlg(QWidget* owner);
// Shows a message body, its "http://" addresses made links, in the dialog's panel.
void ShowBody(const QString& body);
// Fills the dialog from "Version.txt" and the read marks.
void FillDialog();
// The body ShowBody loads for a message body.
QString NewsBodyDocument(const QString& body);
